// A chart filed under folders whose names end in the byte of a backslash: the row's Linux
// path and the save-log line with forward slashes name the very file that was written.
#include "util/Sjis.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pendlar {
namespace {

// A white 8 x 8 BMP page.
std::string WhitePage() {
    // Writes the low `bytes` bytes of v, least significant first; e.g. le(54, 4) gives hex 36 00
    // 00 00.
    const auto le = [](std::uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    const std::string pixels(8 * 8 * 3, '\xFF');
    // The size field is 54 + 192 = 246: the 54 header bytes plus 8 x 8 pixels of three bytes each.
    return "BM" + le(54 + static_cast<std::uint32_t>(pixels.size()), 4) + le(0, 4) + le(54, 4) +
           le(40, 4) + le(8, 4) + le(8, 4) + le(1, 2) + le(24, 2) + le(0, 4) +
           le(static_cast<std::uint32_t>(pixels.size()), 4) + le(2835, 4) + le(2835, 4) + le(0, 4) +
           le(0, 4) + pixels;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
        out += {digits[c >> 4], digits[c & 15]};
    return out;
}

TEST(ChartPath, FoldersNamedWithBackslashTailBytesKeepTheirNamesInEveryPath) {
    // sqlite3 reads the stored row back below.
    ASSERT_TRUE(test::HaveProgram("sqlite3"));
    test::TempDir dir;
    const std::string tool = PENDLAR_TOOL;
    const std::string root = dir.Path().string();
    // The profile folder keeps the settings inside the temporary folder.
    const std::string profile = " --profile '" + root + "/profile'";
    test::WriteFile(dir.Path() / "scan" / "p1.bmp", WhitePage());
    ASSERT_EQ(test::RunCommand(tool + " db-create '" + root + "' >/dev/null"), 0);
    // 表, ソ, 能, 予 and 十 each end in 0x5C.
    ASSERT_EQ(test::RunCommand(tool + " settings" + profile + " --set 'DatabasePath=" + root +
                               "/QuilmoCaruteDb.sqb' --set 'ScannerDir=" + root +
                               "/scan' --set 'Target=" + root +
                               "/charts/' --set L1Front=表 --set L2Back=ソ --set L3Front=能"
                               " --set L4Back=予十 --set HPCode=1234 --set UseIryoData=0"
                               " --set UseLinuxPath=1 --set FirstPage=1"),
              0);
    std::string line;
    // SOURCE_DATE_EPOCH fixes the time the run sees, which the expected file name below depends
    // on. The tool's output line lands in `line`.
    ASSERT_EQ(test::RunCommand("SOURCE_DATE_EPOCH=1714727107 " + tool + " file-chart" + profile +
                                   " --patient 1234567 --sub 0",
                               &line),
              0);

    // Patient 1234567 is padded to 01234567 and split into 01/23/45/67. L1Front and L3Front go
    // before their folder name, L2Back and L4Back after it, and HPCode 1234 gives the HP1234
    // prefix.
    const std::string path = root + "/charts/表01/23ソ/能45/67予十/HP1234_1234567_0_2024_5_3_0.pdf";
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(line, "7," + path + "\n");
    std::string row;
    ASSERT_EQ(test::RunCommand("sqlite3 '" + root +
                                   "/QuilmoCaruteDb.sqb' 'SELECT hex(FILEPATH), hex(INETPATH) "
                                   "FROM PDF_PATH'",
                               &row),
              0);
    const std::string sjis = Hex(SjisOf(path));
    // Hex shows every stored byte, so each 0x5C tail byte must sit in FILEPATH and INETPATH
    // exactly where it sits in the Shift-JIS form of the written path.
    EXPECT_EQ(row, sjis + "|" + sjis + "\n");
}

} // namespace
} // namespace pendlar
