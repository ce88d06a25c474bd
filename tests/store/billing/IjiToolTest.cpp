// iji-put writes what a billing system would; iji-show reads it back through the same
// decryption and checks as the patient confirmation.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace pendlar {
namespace {

class IjiToolTest : public ::testing::Test {
protected:
    // Each test gets a fresh database and a key file readable only by its owner.
    void SetUp() override {
        std::filesystem::create_directories(dir.Path() / "db");
        ASSERT_EQ(Tool("db-create '" + Db() + "'"), 0);
        test::WriteFile(dir.Path() / "iji.key", "AbcdefghijKlmnopqrstUvwxyzAbcdefghijKlmn\n");
        std::filesystem::permissions(dir.Path() / "iji.key",
                                     std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
    }
    std::string Db() const { return (dir.Path() / "db").string(); }
    // Runs the tool against this test's profile folder, with stderr merged into the captured
    // output, and returns its exit status.
    int Tool(const std::string& args, std::string* out = nullptr) {
        return test::RunCommand(std::string(PENDLAR_TOOL) + " " + args + " --profile '" +
                                    dir.Path().string() + "' 2>&1",
                                out);
    }
    test::TempDir dir;
};

TEST_F(IjiToolTest, PutThenShowGivesBackEveryField) {
    // Every field with a value of its kind, so a misplaced offset shows as a mismatch.
    std::string missing, shown;
    // Showing a row that does not exist exits with 1.
    ASSERT_EQ(Tool("iji-show '" + Db() + "' 1", &missing), 1); // no row yet
    test::WriteFile(dir.Path() / "empty.txt", "");
    // An empty input writes a record of defaults, and its listing gives every field name in order.
    ASSERT_EQ(Tool("iji-put '" + Db() + "' 77 '" + (dir.Path() / "empty.txt").string() + "'"), 0);
    ASSERT_EQ(Tool("iji-show '" + Db() + "' 77", &shown), 0) << shown;

    std::ostringstream full;
    std::istringstream lines(shown);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        std::string name = line.substr(0, line.find('='));
        std::string value = line.substr(line.find('=') + 1);
        ++n;
        // Signature and DataVersion keep their shown values, which decoding checks. Every other
        // field gets a value that differs with the line number n.
        if (name == "Signature" || name == "DataVersion")
            full << line << "\n";
        else if (name == "CreateDate")
            full << "CreateDate=2024-05-03 09:05:07\n";
        else if (value == "-1" || name == "TargetYear")
            full << name << "=" << n % 7 << "\n";
        else if (value == "0" && name.rfind("Ftsuki", 0) == 0)
            full << name << "=" << n % 2 << "\n";
        else if (name == "NzenkaiNyuinCheck")
            full << name << "=1\n";
        else
            // 表, ソ and 十 end in the byte of a backslash in Shift-JIS; a real one is escaped.
            full << name << "=値" << n << (name == "bikou" ? "\\n二行目 表ソ十 \\\\" : "") << "\n";
    }
    test::WriteFile(dir.Path() / "full.txt", full.str());
    std::string put;
    ASSERT_EQ(Tool("iji-put '" + Db() + "' 77 '" + (dir.Path() / "full.txt").string() + "'", &put),
              0)
        << put;
    std::string again;
    ASSERT_EQ(Tool("iji-show '" + Db() + "' 77", &again), 0) << again;
    // The second listing must match the written text byte for byte, including order, escapes and
    // the date format.
    EXPECT_EQ(again, full.str());
}

TEST_F(IjiToolTest, RefusesWhatDoesNotFitAndWritesNothing) {
    struct Case {
        // Each line overflows a field, names no field, has the wrong kind of value, gives an
        // impossible date or a flag other than 0 or 1, or uses a character with no Shift-JIS form.
        // Twenty-one kanji take 42 bytes in Shift-JIS, two past the 40 allowed.
        const char* line;
    } cases[] = {{"PName=12345678901234567890123456789012345678901"},
                 {"PName=山田太郎山田太郎山田太郎山田太郎山田太郎山"},
                 {"Nosuch=1"},
                 {"Psex=one"},
                 {"CreateDate=2024-02-30 00:00:00"},
                 {"Ftsuki1_1=2"},
                 {"PName=😀"}};
    for (const auto& c : cases) {
        test::WriteFile(dir.Path() / "bad.txt", std::string(c.line) + "\n");
        std::string out;
        EXPECT_EQ(
            Tool("iji-put '" + Db() + "' 5 '" + (dir.Path() / "bad.txt").string() + "'", &out), 1)
            << c.line;
        // The failing show proves the refused put wrote no row.
        EXPECT_EQ(Tool("iji-show '" + Db() + "' 5", &out), 1) << c.line;
    }
}

TEST_F(IjiToolTest, MissingKeyRefusesToWrite) {
    std::filesystem::remove(dir.Path() / "iji.key");
    test::WriteFile(dir.Path() / "r.txt", "PName=a\n");
    std::string out;
    // Without the key file, put exits with 1 and names the file it looked for.
    EXPECT_EQ(Tool("iji-put '" + Db() + "' 5 '" + (dir.Path() / "r.txt").string() + "'", &out), 1);
    EXPECT_NE(out.find("iji.key"), std::string::npos);
}

} // namespace
} // namespace pendlar
