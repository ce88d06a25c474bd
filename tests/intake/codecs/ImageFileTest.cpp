// Page images made by ImageMagick in every format and depth the clinic's scanners write,
// loaded by our codecs and compared pixel by pixel with the pattern they were made from;
// our saved files read back by ImageMagick; broken files refused.
#include "intake/codecs/ImageFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace pendlar {
namespace {

using test::ReadFile;
using test::RunCommand;
using test::TempDir;
using test::WriteFile;

// At 24 bits a 13-pixel row is 39 bytes, which BMP pads to 40, and at 1 bit it is 2 bytes with 3
// unused bits. A reader that gets the stride wrong shifts every later row.
constexpr int kW = 13, kH = 7; // odd sizes catch row padding mistakes

// The source patterns: few colours (fits a 16-entry palette), many colours, 16 grey
// levels, 4 grey levels, black and white, and a smooth ramp for lossy JPEG.
enum Pattern { Few, Many, Grey16, Grey4, Bilevel, Smooth };

// Colour of a pattern at (x, y). Grey patterns return R == G == B. The fixtures are made from
// these values and loaded images are compared back against them. Every value fits in a byte:
// Many's largest green is 6 * 37 + 12 = 234.
Rgb PatternAt(Pattern p, int x, int y) {
    static const Rgb kFew[8] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                {0, 0, 255}, {255, 255, 0},   {128, 64, 32}, {10, 200, 150}};
    // Builds a grey Rgb whose three channels all equal v.
    auto g = [](int v) {
        return Rgb{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                   static_cast<std::uint8_t>(v)};
    };
    switch (p) {
    case Few:
        // (3x + 5y) % 8 picks one of only 8 colours, so Few fits a 4-bit palette. For example, (1,
        // 1) gives 8 % 8 = 0, which is black.
        return kFew[(x * 3 + y * 5) % 8];
    case Many:
        return {static_cast<std::uint8_t>(x * 19), static_cast<std::uint8_t>(y * 37 + x),
                static_cast<std::uint8_t>((x * y * 11) % 256)};
    case Grey16:
        // Levels are multiples of 17 (0, 17, ..., 255), which is exactly what a 4-bit grey sample
        // scales to, so 4-bit files can hold them losslessly.
        return g(((x + 2 * y) % 16) * 17);
    case Grey4:
        // Multiples of 85 are the four values a 2-bit grey sample expands to.
        return g(((x + y) % 4) * 85);
    case Bilevel:
        // Black where x * (y + 1) is divisible by 3, that is, the whole column x = 0, every third
        // column, and rows 2 and 5. Pixel (0, 0) is therefore black.
        return g((x * y + x) % 3 == 0 ? 0 : 255);
    case Smooth:
        // Gentle ramps (red 40 to 184, green 60 to 180, blue fixed) that JPEG reproduces within a
        // few levels.
        return {static_cast<std::uint8_t>(40 + x * 12), static_cast<std::uint8_t>(60 + y * 20),
                static_cast<std::uint8_t>(128)};
    }
    // Reached only for a value outside the enum.
    return {};
}

// Grey patterns are written as PGM or PBM with one sample per pixel instead of three.
bool IsGreyPattern(Pattern p) {
    return p == Grey16 || p == Grey4 || p == Bilevel;
}

// The pattern as a binary PPM (colour), PGM (grey) or PBM (bilevel) for convert.
std::string PatternFile(Pattern p) {
    // Binary netpbm magic: P4 is bitmap, P5 is grey, P6 is colour.
    std::string head = p == Bilevel ? "P4" : IsGreyPattern(p) ? "P5" : "P6";
    std::string out = head + " " + std::to_string(kW) + " " + std::to_string(kH) + "\n";
    // PBM has no maximum-value line.
    if (p != Bilevel)
        out += "255\n";
    for (int y = 0; y < kH; ++y) {
        if (p == Bilevel) {
            // PBM packs 8 pixels per byte, first pixel in the high bit, and each row starts on a
            // new byte. Here 13 pixels take 2 bytes with the last 3 bits left 0. A set bit means
            // black, hence the test on R == 0.
            for (int x = 0; x < kW; x += 8) {
                unsigned char b = 0;
                for (int i = 0; i < 8 && x + i < kW; ++i)
                    if (PatternAt(p, x + i, y).R == 0)
                        b |= static_cast<unsigned char>(0x80 >> i);
                out.push_back(static_cast<char>(b));
            }
            // Bilevel rows are complete once packed, so the per-pixel writer below is skipped.
            continue;
        }
        for (int x = 0; x < kW; ++x) {
            Rgb c = PatternAt(p, x, y);
            out.push_back(static_cast<char>(c.R));
            // Grey patterns write one byte per pixel, and R stands for all three channels.
            if (!IsGreyPattern(p)) {
                out.push_back(static_cast<char>(c.G));
                out.push_back(static_cast<char>(c.B));
            }
        }
    }
    return out;
}

// Builds the pattern directly as a Bitmap in the given format, for the save and decode tests that
// need no ImageMagick. The indexed branch ORs bits into rows, so it needs each row to start with
// every bit clear.
Bitmap PatternBitmap(Pattern p, PixelFormat format) {
    Bitmap b(kW, kH, format);
    if (format == PixelFormat::Rgb24) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                b.SetPixel(x, y, PatternAt(p, x, y));
        return b;
    }
    // Indexed: build the palette from the colours met, in order.
    b.Palette().assign(b.Palette().size(), 0);
    // Palette indices are handed out in first-seen order. For Bilevel, pixel (0, 0) is black, so
    // index 0 is black and index 1 is white.
    std::size_t used = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Rgb c = PatternAt(p, x, y);
            // Palette entries are packed 0xRRGGBB.
            std::uint32_t v = (c.R << 16) | (c.G << 8) | c.B;
            std::size_t i = 0;
            // A linear search, fine for the at most 91 colours of a 13 x 7 picture.
            while (i < used && b.Palette()[i] != v)
                ++i;
            if (i == used)
                b.Palette()[used++] = v;
            std::uint8_t* row = b.Row(y);
            if (format == PixelFormat::Bits8)
                row[x] = static_cast<std::uint8_t>(i);
            else if (format == PixelFormat::Bits4)
                row[x / 2] |= static_cast<std::uint8_t>(i << ((x % 2) ? 0 : 4));
            else
                row[x / 8] |= static_cast<std::uint8_t>((i & 1) << (7 - x % 8));
        }
    }
    return b;
}

// Returns the largest single-channel difference over all pixels, read through Pixel, which gives
// RGB whatever the format. It walks the image's own size, so width and height are checked
// separately.
int MaxDifference(const Bitmap& image, Pattern p) {
    int worst = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            Rgb a = image.Pixel(x, y), b = PatternAt(p, x, y);
            worst =
                std::max({worst, std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
        }
    return worst;
}

// Only Rgb24 is a true format. Indexed accepts any non-Rgb24 result, including 1-bit and 8-bit, so
// loaders may choose the palette depth.
enum class Kind { Bits1, Indexed, Grey8, Rgb24 };

bool HasKind(const Bitmap& b, Kind k) {
    switch (k) {
    case Kind::Bits1:
        return b.Format() == PixelFormat::Bits1;
    case Kind::Indexed:
        return b.Format() != PixelFormat::Rgb24;
    case Kind::Grey8:
        return b.Format() == PixelFormat::Bits8;
    case Kind::Rgb24:
        return b.Format() == PixelFormat::Rgb24;
    }
    return false;
}

struct LoadCase {
    const char* File;
    Pattern Source;
    // The last word is ImageMagick's output prefix (for example "PNG24:"); everything before it is
    // passed as options.
    const char* Args; // convert options between the source and the target
    Kind Expect;
    // Largest per-channel difference accepted by MaxDifference: 0 for lossless files, more for
    // JPEG and for RGB565's 5- and 6-bit channels.
    int Tolerance;
};

// Each case converts one source pattern into one fixture file. The loader must then reproduce the
// pattern and report a pixel format of the expected kind.
const LoadCase kLoadCases[] = {
    // BMP: every depth, both header kinds, bit fields, run-length data
    {"bw1.bmp", Bilevel, "-type bilevel BMP3:", Kind::Bits1, 0},
    {"few4.bmp", Few, "-type palette BMP3:", Kind::Indexed, 0},
    {"many8.bmp", Many, "-type palette BMP3:", Kind::Indexed, 0},
    {"rle8.bmp", Many, "-type palette -compress RLE BMP3:", Kind::Indexed, 0},
    {"few24.bmp", Few, "-type truecolor BMP3:", Kind::Rgb24, 0},
    {"os2.bmp", Many, "-type truecolor BMP2:", Kind::Rgb24, 0},
    {"v5-32.bmp", Many, "-type truecoloralpha BMP:", Kind::Rgb24, 0},
    {"565.bmp", Many, "-define bmp:subtype=RGB565 BMP:", Kind::Rgb24, 8},
    // PNG: every colour type and bit depth, interlaced, alpha
    {"g1.png", Bilevel, "-define png:color-type=0 -define png:bit-depth=1 PNG:", Kind::Bits1, 0},
    {"g2.png", Grey4, "-define png:color-type=0 -define png:bit-depth=2 PNG:", Kind::Grey8, 0},
    {"g4.png", Grey16, "-define png:color-type=0 -define png:bit-depth=4 PNG:", Kind::Grey8, 0},
    {"g8.png", Grey16, "-define png:color-type=0 -define png:bit-depth=8 PNG:", Kind::Grey8, 0},
    {"g16.png", Grey16, "-define png:color-type=0 -define png:bit-depth=16 PNG:", Kind::Grey8, 0},
    {"ga.png", Grey16, "-alpha on -define png:color-type=4 PNG:", Kind::Grey8, 0},
    {"p1.png", Bilevel, "-define png:color-type=3 -define png:bit-depth=1 PNG:", Kind::Bits1, 0},
    {"p4.png", Few, "-define png:color-type=3 -define png:bit-depth=4 PNG:", Kind::Indexed, 0},
    {"p8.png", Many, "-define png:color-type=3 -define png:bit-depth=8 PNG:", Kind::Indexed, 0},
    {"rgb8.png", Many, "-define png:color-type=2 PNG24:", Kind::Rgb24, 0},
    {"rgb16.png", Many, "-depth 16 -define png:color-type=2 PNG48:", Kind::Rgb24, 0},
    {"rgba.png", Many, "-alpha on PNG32:", Kind::Rgb24, 0},
    {"interlaced.png", Many, "-interlace PNG PNG24:", Kind::Rgb24, 0},
    {"g1-interlaced.png", Bilevel,
     "-interlace PNG -define png:color-type=0 -define png:bit-depth=1 PNG:", Kind::Bits1, 0},
    {"p4-interlaced.png", Few,
     "-interlace PNG -define png:color-type=3 -define png:bit-depth=4 PNG:", Kind::Indexed, 0},
    {"ga-interlaced.png", Grey16,
     "-interlace PNG -alpha on -define png:color-type=4 PNG:", Kind::Grey8, 0},
    // TIFF: bilevel G4 and uncompressed, grey, palette, RGB, tiles, planes, JPEG inside
    {"g4.tif", Bilevel, "-compress Group4 TIFF:", Kind::Bits1, 0},
    {"bw.tif", Bilevel, "-compress none TIFF:", Kind::Bits1, 0},
    {"grey8.tif", Grey16, "-compress lzw TIFF:", Kind::Grey8, 0},
    {"grey16.tif", Grey16, "-depth 16 -compress zip TIFF:", Kind::Grey8, 0},
    {"pal.tif", Many, "-type palette TIFF:", Kind::Indexed, 0},
    {"rgb.tif", Many, "-type truecolor -compress lzw TIFF:", Kind::Rgb24, 0},
    {"rgb16.tif", Many, "-type truecolor -depth 16 TIFF:", Kind::Rgb24, 0},
    {"tiled.tif", Many, "-type truecolor -define tiff:tile-geometry=16x16 TIFF:", Kind::Rgb24, 0},
    {"planes.tif", Many, "-type truecolor -interlace plane TIFF:", Kind::Rgb24, 0},
    {"rgba.tif", Many, "-type truecoloralpha TIFF:", Kind::Rgb24, 0},
    {"jpeg.tif", Smooth, "-type truecolor -compress jpeg -quality 100 TIFF:", Kind::Rgb24, 6},
    // JPEG: grey, colour, progressive, CMYK
    {"grey.jpg", Grey16, "-quality 100 JPEG:", Kind::Grey8, 6},
    {"colour.jpg", Smooth, "-quality 100 -sampling-factor 1x1 JPEG:", Kind::Rgb24, 6},
    {"prog.jpg", Smooth, "-quality 100 -interlace JPEG JPEG:", Kind::Rgb24, 8},
    {"cmyk.jpg", Smooth, "-colorspace CMYK -quality 100 JPEG:", Kind::Rgb24, 8},
};

// The fixtures are made once for the suite, in one temporary directory shared by every test in it.
// Tests outside this fixture do not need ImageMagick.
class ImageFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without convert, dir_ stays null, and that null is what makes SetUp skip each test.
        if (!test::HaveProgram("convert"))
            return;
        dir_ = std::make_unique<TempDir>();
        for (Pattern p : {Few, Many, Grey16, Grey4, Bilevel, Smooth})
            WriteFile(Source(p), PatternFile(p));
        for (const LoadCase& c : kLoadCases) {
            std::string args = c.Args;
            // For example, "-type bilevel BMP3:" splits into options "-type bilevel" and target
            // "BMP3:". The command becomes convert 'bw.pbm' -type bilevel 'BMP3:<dir>/bw1.bmp'.
            std::size_t space = args.rfind(' ');
            std::string target = space == std::string::npos ? args : args.substr(space + 1);
            std::string options = space == std::string::npos ? "" : args.substr(0, space);
            // The exit status is not checked here. A failed conversion shows up later as a missing
            // file.
            RunCommand("convert '" + Source(c.Source).string() + "' " + options + " '" + target +
                       (dir_->Path() / c.File).string() + "'");
        }
    }
    // Drops the shared directory after the suite's last test.
    static void TearDownTestSuite() { dir_.reset(); }
    void SetUp() override {
        if (!dir_)
            GTEST_SKIP() << "ImageMagick convert is not installed";
    }
    static std::filesystem::path Source(Pattern p) {
        // Indexed by the Pattern value, so this order must match the enum's.
        const char* names[] = {"few.ppm", "many.ppm", "g16.pgm", "g4.pgm", "bw.pbm", "smooth.ppm"};
        return dir_->Path() / names[p];
    }
    static std::unique_ptr<TempDir> dir_;
};
// Definition of the static member declared in the fixture.
std::unique_ptr<TempDir> ImageFiles::dir_;

TEST_F(ImageFiles, LoadsEveryFormatAndDepth) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.File);
        std::filesystem::path file = dir_->Path() / c.File;
        // Catches a convert call that failed during setup.
        ASSERT_TRUE(std::filesystem::exists(file)) << "convert did not make it";
        std::string error;
        std::optional<Bitmap> image = LoadImageFile(file.string(), &error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->Width(), kW);
        EXPECT_EQ(image->Height(), kH);
        // Prints the numeric format on failure, since the kind check alone does not show it.
        EXPECT_TRUE(HasKind(*image, c.Expect)) << "format " << static_cast<int>(image->Format());
        EXPECT_LE(MaxDifference(*image, c.Source), c.Tolerance);
    }
}

TEST_F(ImageFiles, TopDownBmpAndTransparentPixelsOnWhite) {
    // A top-down BMP: our own bottom-up file with the height negated and the rows turned.
    Bitmap source = PatternBitmap(Many, PixelFormat::Rgb24);
    std::optional<std::string> bmp = EncodeImage(source, ImageFormat::Bmp);
    ASSERT_TRUE(bmp);
    // Keeps the 54 bytes before the pixels, assuming a 14-byte file header and a 40-byte info
    // header.
    std::string topDown = bmp->substr(0, 54);
    std::int32_t negative = -kH;
    // Offset 22 is the info header's height field. A negative height declares the rows top-down.
    std::memcpy(topDown.data() + 22, &negative, 4);
    // Rows are padded to a multiple of 4 bytes: (13 * 3 + 3) & ~3 = 40.
    const std::size_t stride = (kW * 3 + 3) & ~3u;
    // Copies the stored rows in reverse, so the file's first row is now the picture's top.
    for (int y = kH - 1; y >= 0; --y)
        topDown += bmp->substr(54 + stride * y, stride);
    std::optional<Bitmap> loaded = DecodeImage(topDown);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(MaxDifference(*loaded, Many), 0);

    // Half-transparent red over white is pink; fully transparent is white.
    std::filesystem::path png = dir_->Path() / "alpha.png";
    // Two pixels side by side: red at half opacity, and fully transparent.
    ASSERT_EQ(RunCommand("convert -size 1x1 xc:'rgba(255,0,0,0.5)' -size 1x1 xc:none +append "
                         "PNG32:'" +
                         png.string() + "'"),
              0);
    std::optional<Bitmap> alpha = LoadImageFile(png.string());
    ASSERT_TRUE(alpha);
    Rgb pink = alpha->Pixel(0, 0);
    EXPECT_EQ(pink.R, 255);
    // Half-transparent red over white gives green = 255 * 0.5, about 128. The tolerance allows for
    // how 0.5 is rounded.
    EXPECT_NEAR(pink.G, 128, 1);
    // A fully transparent pixel shows the white background.
    EXPECT_EQ(alpha->Pixel(1, 0), (Rgb{255, 255, 255}));
}

// Every kind of bitmap saved in every format, read back by us and by ImageMagick.
// Pictures that are not plain rows are read in bands of strips: a bottom-up page of two
// bands comes out the right way up, each band in its place.
TEST_F(ImageFiles, BottomUpTiffReadInBands) {
    // A red-to-blue gradient with a white rectangle near the top-left corner, so a picture flipped
    // the wrong way does not compare equal.
    const std::string picture = "convert -size 2048x1200 gradient:red-blue -depth 8 -fill white "
                                "-draw 'rectangle 10,10 200,100' ";
    const std::filesystem::path tif = dir_->Path() / "bottom-up.tif";
    const std::filesystem::path png = dir_->Path() / "bottom-up.png";
    // rows-per-strip=100 splits the image into strips, and -orient BottomLeft sets the orientation
    // tag so the first stored row belongs at the bottom.
    ASSERT_EQ(RunCommand(picture + "-define tiff:rows-per-strip=100 -orient BottomLeft 'TIFF:" +
                         tif.string() + "'"),
              0);
    // The reference is the same drawing flipped, which is how the TIFF should read once its
    // orientation is applied.
    ASSERT_EQ(RunCommand(picture + "-flip 'PNG24:" + png.string() + "'"), 0);
    std::string error;
    std::optional<Bitmap> read = LoadImageFile(tif.string(), &error);
    ASSERT_TRUE(read) << error;
    std::optional<Bitmap> expected = LoadImageFile(png.string(), &error);
    ASSERT_TRUE(expected) << error;
    // Compares the two whole bitmaps with operator==.
    EXPECT_TRUE(*read == *expected);
}

TEST_F(ImageFiles, SavedFilesReadBackByUsAndByImageMagick) {
    struct SaveCase {
        Pattern Source;
        PixelFormat Format;
    } kinds[] = {{Bilevel, PixelFormat::Bits1}, {Few, PixelFormat::Bits4},
                 {Many, PixelFormat::Bits8},    {Grey16, PixelFormat::Bits8},
                 {Many, PixelFormat::Rgb24},    {Smooth, PixelFormat::Rgb24}};
    for (const SaveCase& k : kinds) {
        Bitmap image = PatternBitmap(k.Source, k.Format);
        for (const char* ext : {"bmp", "png", "tif", "jpg"}) {
            bool lossy = std::string(ext) == "jpg";
            // Only smooth, grey and bilevel sources are saved as JPEG.
            if (lossy && k.Source != Smooth && k.Source != Grey16 && k.Source != Bilevel)
                continue; // JPEG keeps only smooth colour pictures close
            // Bilevel gets 40 because JPEG rings around hard black and white edges. Other JPEGs
            // get 10.
            int tolerance = !lossy ? 0 : k.Source == Bilevel ? 40 : 10;
            // The name uses the enum values as numbers, which keeps each file distinct.
            std::string name = "saved-" + std::to_string(k.Source) + "-" +
                               std::to_string(static_cast<int>(k.Format)) + "." + ext;
            SCOPED_TRACE(name);
            std::filesystem::path file = dir_->Path() / name;
            std::string error;
            ImageSaveOptions options;
            options.JpegQuality = 100;
            ASSERT_TRUE(SaveImageFile(image, file.string(), options, &error)) << error;
            std::optional<Bitmap> back = LoadImageFile(file.string(), &error);
            ASSERT_TRUE(back) << error;
            EXPECT_EQ(back->Width(), kW);
            EXPECT_LE(MaxDifference(*back, k.Source), tolerance);
            // A lossless format must keep a 1-bit page at 1 bit.
            if (!lossy && k.Format == PixelFormat::Bits1) {
                EXPECT_EQ(back->Format(), PixelFormat::Bits1);
            }

            // ImageMagick writes the file as raw 8-bit RGB, which checks our file from outside our
            // own loaders.
            std::filesystem::path raw = dir_->Path() / (name + ".rgb");
            ASSERT_EQ(
                RunCommand("convert '" + file.string() + "' -depth 8 'rgb:" + raw.string() + "'"),
                0);
            std::string rgb = ReadFile(raw);
            // 13 * 7 * 3 = 273 bytes.
            ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kW * kH * 3));
            Bitmap seen(kW, kH);
            // The copy relies on the default Bitmap holding kW * kH * 3 bytes in unpadded rows.
            std::memcpy(seen.Data().data(), rgb.data(), rgb.size());
            EXPECT_LE(MaxDifference(seen, k.Source), tolerance);
        }
    }
    std::string error;
    // A .gif extension is not a format the saver writes, so it must fail and say why.
    EXPECT_FALSE(SaveImageFile(PatternBitmap(Few, PixelFormat::Rgb24),
                               (dir_->Path() / "page.gif").string(), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ImageFiles, BrokenFilesFailWithAReason) {
    std::vector<std::pair<std::string, std::string>> broken = {
        {"empty", ""},
        {"text", "this is not a picture at all"},
        {"bmp header only", std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18)},
        {"png signature only", "\x89PNG\r\n\x1A\n"},
        {"tiff header only", std::string("II*\0\x08\0\0\0", 8)},
        {"jpeg markers only", "\xFF\xD8\xFF\xD9"},
    };
    // Every fixture cut in half and cut after its first 40 bytes.
    for (const LoadCase& c : kLoadCases) {
        // Each fixture is cut twice, at half its size and after 40 bytes. This needs dir_, so it
        // only runs when the fixtures exist.
        std::string bytes = ReadFile(dir_->Path() / c.File);
        broken.emplace_back(std::string(c.File) + " half", bytes.substr(0, bytes.size() / 2));
        broken.emplace_back(std::string(c.File) + " 40", bytes.substr(0, 40));
    }
    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(DecodeImage(bytes, &error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(LoadImageFile((dir_->Path() / "missing.png").string(), &error));
    // The error names the missing path.
    EXPECT_NE(error.find("missing.png"), std::string::npos);
}

TEST_F(ImageFiles, ToolConvertsAndReportsFailures) {
    // PENDLAR_TOOL is a preprocessor macro holding the command used to run the tool.
    const std::string tool = PENDLAR_TOOL;
    std::string in = (dir_->Path() / "g4.tif").string();
    std::string out = (dir_->Path() / "tool.png").string();
    // A good conversion exits 0, and the G4 fixture comes back pixel for pixel.
    EXPECT_EQ(RunCommand(tool + " image-convert '" + in + "' '" + out + "' >/dev/null"), 0);
    std::optional<Bitmap> back = LoadImageFile(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(MaxDifference(*back, Bilevel), 0);
    std::string err;
    EXPECT_EQ(
        RunCommand(tool + " image-convert '" + Source(Few).string() + "' '" + out + "' 2>&1", &err),
        1);
    EXPECT_NE(err.find("not a JPEG, TIFF, BMP or PNG file"), std::string::npos);
    // A missing output argument and a quality of 0 both give exit code 2.
    EXPECT_EQ(RunCommand(tool + " image-convert '" + in + "' 2>/dev/null"), 2);
    EXPECT_EQ(
        RunCommand(tool + " image-convert '" + in + "' '" + out + "' --quality 0 2>/dev/null"), 2);
}

TEST(ImageFormats, DetectedByContentAndExtension) {
    // Detection reads the leading bytes: JPEG FF D8 FF, the 8-byte PNG signature, MM\0* or II*\0
    // for TIFF, and "BM".
    EXPECT_EQ(DetectImageFormat("\xFF\xD8\xFF\xE0"), ImageFormat::Jpeg);
    EXPECT_EQ(DetectImageFormat("\x89PNG\r\n\x1A\n"), ImageFormat::Png);
    // The string is built with an explicit length because the TIFF magic contains a NUL.
    EXPECT_EQ(DetectImageFormat(std::string("MM\0*", 4)), ImageFormat::Tiff);
    EXPECT_EQ(DetectImageFormat(std::string("II*\0", 4)), ImageFormat::Tiff);
    EXPECT_EQ(DetectImageFormat("BM"), ImageFormat::Bmp);
    EXPECT_EQ(DetectImageFormat("GIF89a"), ImageFormat::Unknown);
    // Extensions match regardless of case, and both .JPEG and .Tif are recognised.
    EXPECT_EQ(ImageFormatFromExtension("/scan/P1.JPEG"), ImageFormat::Jpeg);
    EXPECT_EQ(ImageFormatFromExtension("a.Tif"), ImageFormat::Tiff);
    EXPECT_EQ(ImageFormatFromExtension("a.bmp"), ImageFormat::Bmp);
    EXPECT_EQ(ImageFormatFromExtension("a.png"), ImageFormat::Png);
    // Only the last path component's extension counts.
    EXPECT_EQ(ImageFormatFromExtension("/scan.png/page"), ImageFormat::Unknown);
}

// Reduced JPEG decoding halves up to three times, rounding up: 400 x 300 becomes 200 x 150, 100 x
// 75 or 50 x 38. It picks the smallest of these whose sides both reach the box. Box 50 gives 100 x
// 75, because 38 < 50. Box 151 gives the full picture. Box 37 stops at 1/8.
TEST(Thumbnails, JpegIsDecodedAtTheLargestReductionThatCoversTheBox) {
    Bitmap page(400, 300, PixelFormat::Rgb24);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            page.SetPixel(
                x, y, {static_cast<std::uint8_t>(x / 2), 100, static_cast<std::uint8_t>(y / 2)});
    std::optional<std::string> jpeg = EncodeImage(page, ImageFormat::Jpeg);
    ASSERT_TRUE(jpeg);
    struct Case {
        int Box, Width, Height;
    } cases[] = {{37, 50, 38},    {38, 50, 38},    {50, 100, 75},
                 {150, 200, 150}, {151, 400, 300}, {1000, 400, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Box);
        std::optional<ThumbnailSource> t = DecodeImageForThumbnail(*jpeg, c.Box, c.Box);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Image.Width(), c.Width);
        EXPECT_EQ(t->Image.Height(), c.Height);
        EXPECT_EQ(t->FullWidth, 400);
        EXPECT_EQ(t->FullHeight, 300);
        // What the intake's decode budget counts for it: the reduced picture.
        EXPECT_EQ(ThumbnailDecodeBytes(*jpeg, c.Box, c.Box),
                  static_cast<std::uint64_t>(c.Width * c.Height * 3));
    }
}

TEST(Thumbnails, ResizeKeepsThinLinesAndGreyness) {
    // A one-pixel black line on a white bilevel page must still show after shrinking 10:1.
    Bitmap page(300, 200, PixelFormat::Bits1);
    // Set bits read as white here, as the expected 255 at (0, 0) shows.
    std::fill(page.Data().begin(), page.Data().end(), 0xFF);
    for (int y = 0; y < 200; ++y)
        page.Row(y)[155 / 8] &= static_cast<std::uint8_t>(~(0x80 >> (155 % 8)));
    Bitmap small = ResizeImage(page, 30, 20);
    // Shrinking a bilevel page produces 8-bit grey, so thin lines survive as grey instead of
    // vanishing.
    ASSERT_EQ(small.Format(), PixelFormat::Bits8);
    // Output column 15 covers source columns 150 to 159, one of them black: 255 * 9 / 10 = 229.5,
    // about 230.
    EXPECT_NEAR(small.Pixel(15, 10).R, 230, 1); // 1 of 10 pixels black
    EXPECT_EQ(small.Pixel(0, 0).R, 255);

    // Enlarging a colour picture keeps its corners and interpolates between them.
    Bitmap two(2, 1, PixelFormat::Rgb24);
    two.SetPixel(0, 0, {0, 0, 0});
    two.SetPixel(1, 0, {200, 100, 50});
    Bitmap big = ResizeImage(two, 4, 1);
    ASSERT_EQ(big.Format(), PixelFormat::Rgb24);
    EXPECT_EQ(big.Pixel(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(big.Pixel(3, 0), (Rgb{200, 100, 50}));
    // Output pixel 1 has its centre at 1.5, which maps to source position 0.25. That gives 0.25 *
    // (200, 100, 50) = (50, 25, 12.5), rounded to 13. The end pixels map outside the source and
    // are clamped to the corners.
    EXPECT_EQ(big.Pixel(1, 0), (Rgb{50, 25, 13}));
    // A zero target size gives an empty bitmap.
    EXPECT_TRUE(ResizeImage(two, 0, 5).Empty());
}

// Halving averages each 2 x 2 block, rounding half up; an odd last row or column is
// averaged alone; only grey and colour pictures are halved.
TEST(Thumbnails, HalvingAveragesEachBlockAndKeepsAnOddEdge) {
    Bitmap grey(3, 3, PixelFormat::Bits8);
    const std::uint8_t values[3][3] = {{0, 10, 100}, {20, 31, 200}, {40, 50, 7}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            grey.Row(y)[x] = values[y][x];
    const Bitmap half = HalveImage(grey);
    ASSERT_EQ(half.Format(), PixelFormat::Bits8);
    ASSERT_EQ(half.Width(), 2);
    ASSERT_EQ(half.Height(), 2);
    EXPECT_EQ(half.Row(0)[0], 15);  // (0 + 10 + 20 + 31 + 2) / 4
    EXPECT_EQ(half.Row(0)[1], 150); // (100 + 200 + 1) / 2
    EXPECT_EQ(half.Row(1)[0], 45);  // (40 + 50 + 1) / 2
    EXPECT_EQ(half.Row(1)[1], 7);

    Bitmap colour(3, 1, PixelFormat::Rgb24);
    colour.SetPixel(0, 0, {10, 20, 30});
    colour.SetPixel(1, 0, {30, 40, 51});
    colour.SetPixel(2, 0, {255, 0, 9});
    const Bitmap halfColour = HalveImage(colour);
    ASSERT_EQ(halfColour.Width(), 2);
    ASSERT_EQ(halfColour.Height(), 1);
    // (10 + 30 + 1) / 2 = 20, (20 + 40 + 1) / 2 = 30, and (30 + 51 + 1) / 2 = 41.
    EXPECT_EQ(halfColour.Pixel(0, 0), (Rgb{20, 30, 41}));
    EXPECT_EQ(halfColour.Pixel(1, 0), (Rgb{255, 0, 9}));

    // 1-bit pages and empty bitmaps are not halved; the result is empty.
    EXPECT_TRUE(HalveImage(Bitmap(8, 8, PixelFormat::Bits1)).Empty());
    EXPECT_TRUE(HalveImage(Bitmap()).Empty());
}

} // namespace
} // namespace pendlar
