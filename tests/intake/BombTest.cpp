// Tiny files that claim a huge picture, made for real in every format the intake reads:
// each loader refuses them as it refuses a damaged file, before it allocates the picture
// (shown under an allocation cap in a child process), the intake stops at them with its
// usual message, and real large pictures whose data does fill them still load.
#include "intake/PageIntake.h"
#include "intake/codecs/ImageFile.h"
#include "intake/dicom/DicomImage.h"
#include "logs/Logs.h"
#include "qrdecode/QRDecode.h"
#include "settings/Registory.h"
#include "util/ScriptedUserInterface.h"
#include "util/Sjis.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace pendlar {
namespace {

using test::RunCommand;
using test::TempDir;
using test::WriteFile;

constexpr std::uint32_t kHuge = 20000;

std::string Le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

std::string Be32(std::uint32_t v) {
    std::string s = Le(v, 4);
    return std::string(s.rbegin(), s.rend());
}

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

Bitmap Small(PixelFormat format) {
    Bitmap b(8, 8, format);
    std::fill(b.Data().begin(), b.Data().end(), std::uint8_t{0x5A});
    return b;
}

// Our own 8 x 8 PNG with its header changed to claim w x h (and interlacing when asked).
std::string PngClaiming(std::uint32_t w, std::uint32_t h, PixelFormat format, bool adam7) {
    std::string png = *EncodeImage(Small(format), ImageFormat::Png);
    std::string ihdr = png.substr(12, 17); // "IHDR" and its 13 bytes
    ihdr.replace(4, 8, Be32(w) + Be32(h));
    ihdr[16] = adam7 ? 1 : 0;
    return png.substr(0, 12) + ihdr + Be32(Crc32(ihdr)) + png.substr(33);
}

// Our own 8 x 8 baseline JPEG, its frame header changed to claim w x h and, with `sof`, to
// say progressive (0xC2) or arithmetic coding (0xC9).
std::string JpegClaiming(std::uint32_t w, std::uint32_t h, unsigned char sof) {
    std::string jpeg = *EncodeImage(Small(PixelFormat::Rgb24), ImageFormat::Jpeg);
    const std::size_t at = jpeg.find("\xFF\xC0");
    jpeg[at + 1] = static_cast<char>(sof);
    jpeg.replace(at + 5, 4,
                 {static_cast<char>(h >> 8), static_cast<char>(h & 0xFF), static_cast<char>(w >> 8),
                  static_cast<char>(w & 0xFF)});
    return jpeg;
}

// A little-endian TIFF of one strip (or one tile) holding `data`, with these tags.
struct Tag {
    std::uint16_t Id;
    std::uint32_t Value;
    bool Long = false;
};
std::string TiffOf(std::vector<Tag> tags, const std::string& data, bool tiled = false) {
    const std::uint32_t padded = static_cast<std::uint32_t>(data.size() + data.size() % 2);
    tags.push_back({static_cast<std::uint16_t>(tiled ? 324 : 273), 8, true}); // offsets
    tags.push_back({static_cast<std::uint16_t>(tiled ? 325 : 279),
                    static_cast<std::uint32_t>(data.size()), true}); // byte counts
    std::sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.Id < b.Id; });
    std::string out =
        "II*" + Le(0, 1) + Le(8 + padded, 4) + data + std::string(padded - data.size(), '\0');
    out += Le(static_cast<std::uint32_t>(tags.size()), 2);
    for (const Tag& t : tags)
        out += Le(t.Id, 2) + Le(t.Long ? 4 : 3, 2) + Le(1, 4) + Le(t.Value, 4);
    return out + Le(0, 4);
}

std::string TiffClaiming(std::uint16_t compression, std::uint16_t bits, std::uint16_t samples,
                         const std::string& data, bool tiled = false) {
    std::vector<Tag> tags = {{256, kHuge, true},
                             {257, kHuge, true},
                             {258, bits},
                             {259, compression},
                             {262, static_cast<std::uint32_t>(samples == 3 ? 2 : 1)},
                             {277, samples}};
    if (tiled) {
        tags.push_back({322, kHuge, true});
        tags.push_back({323, kHuge, true});
    } else {
        tags.push_back({278, kHuge, true});
    }
    return TiffOf(tags, data, tiled);
}

// A Windows bitmap with a 40-byte header and a palette of 256 blacks when `bits` is 8.
std::string BmpClaiming(std::uint32_t bits, std::uint32_t compression, const std::string& data) {
    const std::string palette = bits == 8 ? std::string(1024, '\0') : std::string();
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size());
    return "BM" + Le(offset + static_cast<std::uint32_t>(data.size()), 4) + Le(0, 4) +
           Le(offset, 4) + Le(40, 4) + Le(kHuge, 4) + Le(kHuge, 4) + Le(1, 2) + Le(bits, 2) +
           Le(compression, 4) + Le(static_cast<std::uint32_t>(data.size()), 4) +
           std::string(16, '\0') + palette + data;
}

// A raw implicit little-endian DICOM data set of kHuge x kHuge 16-bit samples whose pixel
// data element claims the whole frame and holds 16 bytes.
std::string DicomClaiming() {
    auto el = [](std::uint16_t g, std::uint16_t e, const std::string& v, std::uint32_t n = 0) {
        return Le(g, 2) + Le(e, 2) + Le(n ? n : static_cast<std::uint32_t>(v.size()), 4) + v;
    };
    return el(0x0008, 0x0060, "OT") + el(0x0028, 0x0002, Le(1, 2)) +
           el(0x0028, 0x0004, "MONOCHROME2 ") + el(0x0028, 0x0010, Le(kHuge, 2)) +
           el(0x0028, 0x0011, Le(kHuge, 2)) + el(0x0028, 0x0100, Le(16, 2)) +
           el(0x0028, 0x0101, Le(16, 2)) +
           el(0x7FE0, 0x0010, std::string(16, '\x10'), kHuge * kHuge * 2);
}

struct Bomb {
    const char* Name; // the file name, whose extension routes it
    std::string Bytes;
    const char* Error;
};

std::vector<Bomb> Bombs() {
    const char* fill = "the file's data cannot fill a picture of 20000 x 20000";
    const std::string zeros(40, '\0');
    return {
        {"rgb.png", PngClaiming(kHuge, kHuge, PixelFormat::Rgb24, false), fill},
        {"bilevel-interlaced.png", PngClaiming(kHuge, kHuge, PixelFormat::Bits1, true), fill},
        {"baseline.jpg", JpegClaiming(kHuge, kHuge, 0xC0), fill},
        {"progressive.jpg", JpegClaiming(kHuge, kHuge, 0xC2), fill},
        {"arithmetic.jpg", JpegClaiming(kHuge, kHuge, 0xC9), fill},
        {"none.tif", TiffClaiming(1, 8, 3, zeros), fill},
        {"lzw.tif", TiffClaiming(5, 8, 1, std::string(40, '\x80')), fill},
        {"deflate.tif", TiffClaiming(8, 8, 3, zeros), fill},
        {"g4.tif", TiffClaiming(4, 1, 1, zeros), fill},
        {"tiled.tif", TiffClaiming(5, 8, 3, zeros, true), fill},
        {"zstd.tif", TiffClaiming(50000, 8, 3, zeros), fill},
        {"rgb.bmp", BmpClaiming(24, 0, zeros), "the pixel data is cut off"},
        {"rle-cut.bmp", BmpClaiming(8, 1, std::string(40, '\xFF')),
         "the run-length data is cut off"},
        {"rle-ends-at-once.bmp", BmpClaiming(8, 1, std::string("\0\1", 2)), fill},
    };
}

TEST(ImageBombs, RefusedWithTheLoadersOwnFailure) {
    for (const Bomb& b : Bombs()) {
        SCOPED_TRACE(b.Name);
        EXPECT_LT(b.Bytes.size(), 1200u);
        std::string error;
        EXPECT_FALSE(DecodeImage(b.Bytes, &error));
        EXPECT_NE(error.find(b.Error), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(DecodeImageForThumbnail(b.Bytes, 192, 192, &error));
        EXPECT_NE(error.find(b.Error), std::string::npos) << error;
    }
    ScriptedUserInterface ui;
    TDicomImage dicom(ui);
    TempDir dir;
    WriteFile(dir.Path() / "huge.dcm", DicomClaiming());
    ASSERT_TRUE(dicom.Read(dir.Sjis("huge.dcm")));
    EXPECT_EQ(dicom.Header().Rows, 20000);
    EXPECT_FALSE(dicom.Render(1, true, dir.Sjis("huge.dcm")));
}

// pendlar-tool in a child process that cannot allocate anything near the size claimed: under
// AddressSanitizer no single allocation above `megabytes`, otherwise an address-space limit.
int RunCapped(const std::string& args, int megabytes, std::string* out) {
#if defined(__SANITIZE_ADDRESS__)
    const std::string cap =
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:max_allocation_size_mb=" + std::to_string(megabytes) + "\" ";
#else
    const std::string cap = "ulimit -v " + std::to_string((megabytes + 400) * 1024) + " && ";
#endif
    return RunCommand(cap + PENDLAR_TOOL + (" " + args) + " 2>&1", out);
}

TEST(ImageBombs, FailCleanlyInAFewMegabytes) {
    TempDir dir;
    for (const Bomb& b : Bombs()) {
        SCOPED_TRACE(b.Name);
        const std::string in = WriteFile(dir.Path() / b.Name, b.Bytes).string();
        std::string out;
        EXPECT_EQ(RunCapped("image-convert '" + in + "' '" + in + ".png'", 32, &out), 1) << out;
        EXPECT_NE(out.find(b.Error), std::string::npos) << out;
    }
    const std::string dcm = WriteFile(dir.Path() / "huge.dcm", DicomClaiming()).string();
    std::string out;
    EXPECT_EQ(RunCapped("dicom-png '" + dcm + "' '" + dcm + ".png'", 32, &out), 1) << out;
    EXPECT_NE(out.find("cannot be shown"), std::string::npos) << out;
}

// Pictures whose few bytes really do describe a huge page: a blank 20000 x 20000 page as a
// PNG and as a G4 TIFF, and a run-length bitmap that ends at once (the rest stays entry 0).
TEST(ImageBombs, RealLargePicturesStillLoad) {
    TempDir dir;
    Bitmap blank(static_cast<int>(kHuge), static_cast<int>(kHuge), PixelFormat::Bits1);
    std::fill(blank.Data().begin(), blank.Data().end(), std::uint8_t{0xFF});
    const std::string png = *EncodeImage(blank, ImageFormat::Png);
    const std::string g4 = *EncodeImage(blank, ImageFormat::Tiff);
    blank = Bitmap();
    std::string rle = BmpClaiming(8, 1, std::string("\0\1", 2));
    rle.replace(18, 8, Le(300, 4) + Le(200, 4));
    for (const auto& [name, bytes] :
         {std::pair{"blank.png", png}, std::pair{"blank.tif", g4}, std::pair{"rle.bmp", rle}}) {
        SCOPED_TRACE(name);
        std::string error;
        std::optional<Bitmap> image = DecodeImage(bytes, &error);
        ASSERT_TRUE(image) << error;
        const bool huge = std::string(name) != "rle.bmp";
        EXPECT_EQ(image->Width(), huge ? 20000 : 300);
        EXPECT_EQ(image->Pixel(image->Width() - 1, image->Height() - 1),
                  huge ? (Rgb{255, 255, 255}) : (Rgb{0, 0, 0}));
    }
    // The PNG's 50 MB bitmap is the largest allocation of the whole conversion.
    const std::string in = WriteFile(dir.Path() / "blank.png", png).string();
    std::string out;
    EXPECT_EQ(RunCapped("image-convert '" + in + "' '" + in + ".tif'", 64, &out), 0) << out;
    std::optional<Bitmap> back = LoadImageFile(in + ".tif");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Height(), 20000);
}

// The intake stops at a page its loader refuses (a claim its data cannot fill, an empty file,
// a file cut short), on one thread or with thumbnails made ahead: the pages before it stay,
// the error dialog and log line are the usual ones, and LastFailure names the page.
TEST(ImageBombs, IntakeStopsAtTheFileWithItsUsualMessage) {
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    const std::string jpeg = JpegClaiming(kHuge, kHuge, 0xC0);
    const std::vector<Case> cases = {
        {"b.png", PngClaiming(kHuge, kHuge, PixelFormat::Rgb24, false)},
        {"b.jpg", jpeg},
        {"b.tif", TiffClaiming(1, 8, 3, std::string(40, '\0'))},
        {"b.bmp", BmpClaiming(8, 1, std::string(40, '\xFF'))},
        {"b.png", std::string()},
        {"b.jpg", jpeg.substr(0, 300)},
    };
    for (const Case& c : cases) {
        for (int threads : {1, 2}) {
            SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Bytes.size()) + " bytes, " +
                         std::to_string(threads) + " threads");
            TempDir dir;
            TRegistory reg;
            TLogs logs;
            ScriptedUserInterface ui;
            TDicomImage dicom{ui};
            TQRDecode qr;
            IntakeHost host;
            PageIntake intake{reg, logs, ui, dicom, qr, host};
            intake.SetThumbnailThreads(threads);
            reg.ScannerDir = dir.Sjis();
            for (const char* good : {"a.png", "c.png", "d.png"})
                ASSERT_TRUE(SaveImageFile(Small(PixelFormat::Rgb24), dir.Sjis(good)));
            WriteFile(dir.Path() / c.Name, c.Bytes);

            intake.ScannerReadClick(false);
            ASSERT_EQ(intake.Pages().size(), 1u);
            EXPECT_EQ(intake.TakenFiles(), std::vector<std::string>{dir.Sjis("a.png")});
            ASSERT_TRUE(intake.LastFailure());
            EXPECT_EQ(intake.LastFailure()->File, dir.Sjis(c.Name));
            EXPECT_EQ(intake.LastFailure()->Message, SjisOf("ファイル形式エラー"));
            EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{SjisOf("ファイル形式エラー")});
            EXPECT_EQ(logs.Error.Lines(), std::vector<std::string>{"** Scanner Read Error"});
        }
    }
}

} // namespace
} // namespace pendlar
