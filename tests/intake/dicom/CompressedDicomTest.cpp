// Compressed DICOM: one 8-bit grey, one 16-bit grey, one signed 12-bit and one RGB picture,
// compressed by dcmtk (dcmcjpeg, dcmcjpls, dcmcrle) and by OpenJPEG (opj_compress, wrapped
// here), each rendered by the reader and compared with dcmtk's own rendering of the same
// file (dcmj2pnm, dcml2pnm; for JPEG 2000 dcm2pnm of what opj_decompress decodes) and with
// the uncompressed picture.
#include "intake/dicom/DicomImage.h"

#include "DicomBytes.h"
#include "intake/codecs/ImageFile.h"
#include "support/TempDir.h"
#include "util/ScriptedUserInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace pendlar {
namespace {

using namespace test; // DicomBytes, TempDir and the file and command helpers

// The 61 by 45 grid gives 2745 pixels, and every rendering below is compared as a vector of
// exactly that many grey values, read row by row.
constexpr int kColumns = 61; // not a multiple of 8 or of a JPEG block
constexpr int kRows = 45;

// Bits selects one or two bytes per sample in Samples and OB or OW as the pixel data's form, while
// Stored and Signed go into the header and into opj_compress's raw format.
struct Picture {
    const char* Name;
    int Bits, Stored;
    bool Signed;
    int Samples;
    // Sample value at (x, y) of sample s.
    int (*Value)(int x, int y, int s);
};

// Alternates 0 and 1 over 8 by 8 squares, e.g. (0,0) gives 0, (8,0) gives 1 and (8,8) gives 0
// again, adding hard edges to the smooth gradients.
int Checker(int x, int y) {
    return (x / 8 + y / 8) % 2;
}

// Values stay in range for their bits: grey16 peaks at 60*900+44*180+2000 = 63920, ct12 spans
// -1000 to 1460 within signed 12 bits, and grey8 wraps through the & 0xFF mask.
const Picture kPictures[] = {
    {"grey8", 8, 8, false, 1,
     [](int x, int y, int) { return (x * 3 + y * 2 + Checker(x, y) * 40) & 0xFF; }},
    {"grey16", 16, 16, false, 1,
     [](int x, int y, int) { return x * 900 + y * 180 + Checker(x, y) * 2000; }},
    {"ct12", 16, 12, true, 1,
     [](int x, int y, int) { return -1000 + x * 25 + y * 15 + Checker(x, y) * 300; }},
    {"rgb", 8, 8, false, 3,
     [](int x, int y, int s) {
         // Red rises with x, green falls with y from 255 to 35, and blue runs diagonally with the
         // checker added, peaking at 104*2+30 = 238.
         return s == 0 ? x * 4 : s == 1 ? 255 - y * 5 : (x + y) * 2 + Checker(x, y) * 30;
     }},
};

// The samples, pixel by pixel (or plane by plane), little endian.
std::string Samples(const Picture& p, bool planar = false) {
    std::string out;
    // Negative values come out as two's-complement bytes, so -1000 is written as 0x18 then 0xFC.
    auto put = [&](int v) {
        out += static_cast<char>(v & 0xFF);
        if (p.Bits == 16)
            out += static_cast<char>((v >> 8) & 0xFF);
    };
    // Plane order, all of sample 0 before sample 1, is what opj_compress reads from a raw file;
    // the uncompressed DICOM file uses the interleaved order below.
    if (planar) {
        for (int s = 0; s < p.Samples; ++s)
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < kColumns; ++x)
                    put(p.Value(x, y, s));
    } else {
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x)
                for (int s = 0; s < p.Samples; ++s)
                    put(p.Value(x, y, s));
    }
    return out;
}

// A file of the picture's elements up to the pixel data, in `syntax`.
DicomBytes Header(const Picture& p, const std::string& syntax, const std::string& photometric,
                  int planar = 0) {
    DicomBytes d;
    d.Preamble().Meta(syntax);
    d.Str(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7").Str(0x0008, 0x0018, "UI", "1.2.3.4");
    d.Str(0x0008, 0x0060, "CS", "OT").Str(0x0010, 0x0010, "PN", "TEST");
    d.Str(0x0020, 0x000D, "UI", "1.2.3.5").Str(0x0020, 0x000E, "UI", "1.2.3.6");
    // Signed pictures get pixel representation 1; the planar configuration is only written when
    // there is more than one sample.
    d.ImageElements(kColumns, kRows, p.Bits, p.Stored, p.Signed ? 1 : 0, p.Samples, photometric,
                    planar);
    return d;
}

// The reference file in explicit little endian with interleaved samples: input to the dcmtk
// compressors and the picture that lossless renderings must match.
std::string Uncompressed(const Picture& p) {
    DicomBytes d = Header(p, kExplicitLittle, p.Samples == 3 ? "RGB" : "MONOCHROME2");
    return d.El(0x7FE0, 0x0010, p.Bits == 8 ? "OB" : "OW", Samples(p)).Out;
}

// An empty Command sends the test to MakeJpeg2000; Lossy chooses a mean-difference bound instead
// of a per-pixel one.
struct Syntax {
    const char* Name;
    const char* Command; // dcmtk's compressor and options; empty for JPEG 2000
    const char* Oracle;  // dcmtk's renderer of the compressed file
    bool Lossy;
    std::vector<const char*> Pictures;
};

const Syntax kSyntaxes[] = {
    {"JPEG baseline", "dcmcjpeg +eb", "dcmj2pnm", true, {"grey8", "rgb"}},
    {"JPEG extended", "dcmcjpeg +ee", "dcmj2pnm", true, {"grey8", "ct12", "rgb"}},
    {"JPEG lossless", "dcmcjpeg +el", "dcmj2pnm", false, {"grey8", "grey16", "ct12", "rgb"}},
    {"JPEG lossless SV1", "dcmcjpeg +e1", "dcmj2pnm", false, {"grey8", "grey16", "ct12", "rgb"}},
    {"JPEG-LS lossless", "dcmcjpls +el", "dcml2pnm", false, {"grey8", "grey16", "ct12", "rgb"}},
    {"JPEG-LS near-lossless", "dcmcjpls +en +md 2", "dcml2pnm", true, {"grey8", "grey16", "rgb"}},
    {"JPEG-LS by samples", "dcmcjpls +el +is", "dcml2pnm", false, {"rgb"}},
    {"JPEG-LS by planes", "dcmcjpls +el +in", "dcml2pnm", false, {"rgb"}},
    {"RLE", "dcmcrle", "dcmj2pnm", false, {"grey8", "grey16", "ct12", "rgb"}},
    {"JPEG 2000 lossless", "", "dcm2pnm", false, {"grey8", "grey16", "ct12", "rgb"}},
    {"JPEG 2000", "", "dcm2pnm", true, {"grey8", "ct12", "rgb"}},
};

// An unknown name in a Syntax's list aborts the whole run instead of silently testing nothing.
const Picture& PictureNamed(const std::string& name) {
    for (const Picture& p : kPictures)
        if (name == p.Name)
            return p;
    std::abort();
}

class CompressedDicom : public ::testing::Test {
protected:
    // GTEST_SKIP here skips the test body, so every test of this fixture needs all nine tools,
    // even those that use only some.
    void SetUp() override {
        for (const char* tool : {"dcmcjpeg", "dcmcjpls", "dcmcrle", "dcmj2pnm", "dcml2pnm",
                                 "dcm2pnm", "dcmodify", "opj_compress", "opj_decompress"})
            if (!test::HaveProgram(tool))
                GTEST_SKIP() << tool << " is not installed";
    }
    std::string File(const std::string& name) const { return (dir.Path() / name).string(); }
    // Output is discarded; callers treat a zero result as success.
    int Run(const std::string& command) { return RunCommand(command + " >/dev/null 2>&1"); }

    // The grey values of the reader's rendering, without the padding columns.
    std::vector<int> Rendered(const std::string& name) {
        SCOPED_TRACE(name);
        std::vector<int> g;
        // Cleared so that the check below sees only the messages from this read.
        ui.Messages.clear();
        EXPECT_TRUE(reader.Read(File(name)));
        EXPECT_TRUE(ui.Messages.empty());
        // A failed render returns an empty vector, which callers take as the file being refused;
        // the red channel stands for the grey value.
        if (!reader.Render(1, true, File(name)))
            return g;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x)
                g.push_back(reader.Image().Pixel(x, y).R);
        return g;
    }

    // dcmtk's rendering of a file, colour as its brightness, stretched from the smallest to
    // the largest sample for more than 8 bits as the reader does.
    std::vector<int> Oracle(const std::string& oracle, const std::string& name, int bits) {
        std::vector<int> g;
        const std::string png = File(name + ".png");
        // +Wm asks dcmtk for a window from the smallest to the largest value; paths are
        // single-quoted for the shell. A failed command or unreadable PNG returns an empty vector,
        // which fails the size check in the caller.
        if (Run(oracle + (bits > 8 ? " +Wm" : "") + " +on '" + File(name) + "' '" + png + "'") != 0)
            return g;
        std::optional<Bitmap> image = LoadImageFile(png);
        if (!image)
            return g;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) {
                const Rgb c = image->Pixel(x, y);
                // Weighted brightness, rounded: grey (v,v,v) stays v, while pure red 255 gives
                // (76245+500)/1000 = 76.
                g.push_back((299 * c.R + 587 * c.G + 114 * c.B + 500) / 1000);
            }
        return g;
    }

    // A JPEG 2000 file of the picture made with opj_compress, and beside it ("…-decoded")
    // the uncompressed file of what opj_decompress decodes from the same codestream.
    void MakeJpeg2000(const Picture& p, bool lossy, const std::string& name,
                      const std::string& options = "") {
        const std::string raw = File(name + ".rawl"), j2k = File(name + ".j2k");
        WriteFile(raw, Samples(p, true));
        // The raw format string, e.g. "61,45,1,12,s" for ct12: width, height, components,
        // precision and sign.
        const std::string format = std::to_string(kColumns) + "," + std::to_string(kRows) + "," +
                                   std::to_string(p.Samples) + "," + std::to_string(p.Stored) +
                                   "," + (p.Signed ? "s" : "u");
        // Lossy adds -I with -q 45; options such as tiling are appended last. An ASSERT here ends
        // only this helper, so the caller goes on and fails on the missing file.
        ASSERT_EQ(Run("opj_compress -i '" + raw + "' -o '" + j2k + "' -F " + format +
                      (lossy ? " -I -q 45" : "") + options),
                  0);
        const std::string syntax = lossy ? "1.2.840.10008.1.2.4.91" : "1.2.840.10008.1.2.4.90";
        // Colour pairs the irreversible (-I) path with YBR_ICT and the reversible one with
        // YBR_RCT.
        const std::string photometric = p.Samples == 1 ? "MONOCHROME2"
                                        : lossy        ? "YBR_ICT"
                                                       : "YBR_RCT";
        // An empty offset table and the whole codestream as one fragment.
        WriteFile(File(name), Header(p, syntax, photometric).Encapsulated({}, {ReadFile(j2k)}).Out);

        const std::string decoded = File(name + "-decoded.rawl");
        ASSERT_EQ(Run("opj_decompress -i '" + j2k + "' -o '" + decoded + "'"), 0);
        // Planar configuration 1 because opj_decompress writes raw samples plane by plane; dcm2pnm
        // renders this file, so the oracle does not depend on the reader's JPEG 2000 decoding.
        DicomBytes plain = Header(p, kExplicitLittle, p.Samples == 1 ? "MONOCHROME2" : "RGB", 1);
        WriteFile(File(name + "-decoded"),
                  plain.El(0x7FE0, 0x0010, p.Bits == 8 ? "OB" : "OW", ReadFile(decoded)).Out);
    }

    TempDir dir;
    ScriptedUserInterface ui;
    // Declared after ui, which it is bound to, so ui is constructed first and destroyed last.
    TDicomImage reader{ui};
};

// Compares only up to the shorter vector, and two empty vectors give 0, so callers check sizes
// first.
int MaxDifference(const std::vector<int>& a, const std::vector<int>& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

// Divides by a's size, e.g. {0,10} against {2,10} gives 1.0; an empty a gives 0.
double MeanDifference(const std::vector<int>& a, const std::vector<int>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

TEST_F(CompressedDicom, EverySyntaxRendersAsDcmtkShowsItAndAsTheUncompressedPicture) {
    for (const Picture& p : kPictures)
        WriteFile(File(std::string(p.Name) + ".dcm"), Uncompressed(p));
    for (const Syntax& s : kSyntaxes) {
        for (const char* pictureName : s.Pictures) {
            const Picture& p = PictureNamed(pictureName);
            SCOPED_TRACE(std::string(s.Name) + ", " + p.Name);
            const std::string source = std::string(p.Name) + ".dcm";
            const std::string name = std::string(p.Name) + "-" + s.Name + ".dcm";
            // For dcmtk syntaxes the oracle renders the compressed file itself; for JPEG 2000 it
            // renders the decoded uncompressed copy.
            std::string oracleFile = name;
            if (*s.Command) {
                ASSERT_EQ(
                    Run(std::string(s.Command) + " '" + File(source) + "' '" + File(name) + "'"),
                    0);
            } else {
                MakeJpeg2000(p, s.Lossy, name);
                oracleFile = name + "-decoded";
            }
            const std::vector<int> ours = Rendered(name);
            ASSERT_EQ(ours.size(), static_cast<std::size_t>(kColumns * kRows));
            EXPECT_TRUE(reader.Header().Encapsulated);
            // The undefined length 0xFFFFFFFF of encapsulated pixel data appears in the text lines
            // as 4294967295.
            EXPECT_EQ(reader.TextLines().end()[-2], "7FE0,0010,Pixel Data: 4294967295");

            const std::vector<int> oracle = Oracle(s.Oracle, oracleFile, p.Bits);
            ASSERT_EQ(oracle.size(), ours.size());
            EXPECT_LE(MaxDifference(ours, oracle), 1);

            // This re-reads into the same reader, so the header checks above must come before it.
            const std::vector<int> original = Rendered(source);
            if (s.Lossy)
                EXPECT_LE(MeanDifference(ours, original), 3.0);
            else
                EXPECT_LE(MaxDifference(ours, original), 1);
        }
    }
}

// RLE at the byte level: literal runs, repeat runs, the no-op -128, and what is refused.
TEST(RleFrame, RunsAndWhatIsRefused) {
    // Builds the 64-byte RLE header: the segment count at byte 0 and each segment's offset at
    // 4+4i, little endian, the first at 64, e.g. a second segment after an 8-byte one starts at
    // 72.
    auto frame = [](std::uint32_t segments, const std::vector<std::string>& data) {
        std::string out(64, '\0');
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out[at + i] = static_cast<char>(v >> (8 * i));
        };
        put32(0, segments);
        std::uint32_t offset = 64;
        for (std::size_t i = 0; i < data.size(); ++i) {
            put32(4 + 4 * i, offset);
            offset += static_cast<std::uint32_t>(data[i].size());
        }
        for (const std::string& d : data)
            out += d;
        return out;
    };
    FrameLayout grey;
    grey.Columns = 3;
    grey.Rows = 2;
    FrameLayout wide = grey;
    wide.BitsAllocated = wide.BitsStored = 16;
    // A header byte n of 0 to 127 copies the next n+1 bytes, -1 to -127 repeats the next byte 1-n
    // times, and -128 does nothing: 0x01 copies two, 0xFE (-2) repeats 0x0C three times, and 0x00
    // copies one.
    const std::string runs("\x01\x0A\x0B\x80\xFE\x0C\x00\x0D", 8); // AB, no-op, CCC, D
    struct Case {
        const char* Name;
        FrameLayout Layout;
        std::string Data;
        std::vector<std::uint8_t> Samples; // empty: refused
    } cases[] = {
        {"literal, no-op and repeat runs", grey, frame(1, {runs}), {10, 11, 12, 12, 12, 13}},
        {"16 bits: the high bytes first",
         wide,
         frame(2, {std::string("\x05\x01\x02\x03\x04\x05\x06", 7), runs}),
         {10, 1, 11, 2, 12, 3, 12, 4, 12, 5, 13, 6}},
        {"a pad byte after the last run", grey, frame(1, {runs + '\0'}), {10, 11, 12, 12, 12, 13}},
        {"a segment too short", grey, frame(1, {runs.substr(0, 6)}), {}},
        {"a literal run past the segment", grey, frame(1, {std::string("\x07\x01", 2)}), {}},
        {"segments for another sample size", grey, frame(2, {runs, runs}), {}},
        {"a header cut short", grey, frame(1, {runs}).substr(0, 40), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodedFrame out;
        const FrameBytes data(reinterpret_cast<const std::uint8_t*>(c.Data.data()), c.Data.size());
        // Success must come exactly when samples are expected.
        EXPECT_EQ(DecodeRleFrame(data, c.Layout, out), !c.Samples.empty());
        if (!c.Samples.empty()) {
            EXPECT_EQ(out.Samples, c.Samples);
        }
    }
}

// A codestream that claims another frame than the header declares is refused, never
// decoded into more than the declared frame (here the header declares twice the rows).
TEST_F(CompressedDicom, CodestreamsBeyondTheDeclaredFrameAreRefused) {
    const Picture& p = PictureNamed("grey8");
    WriteFile(File("grey8.dcm"), Uncompressed(p));
    // The empty command stands for the opj_compress path.
    for (const char* command : {"dcmcjpeg +eb", "dcmcjpeg +e1", "dcmcjpls +el", "dcmcrle", ""}) {
        SCOPED_TRACE(*command ? command : "opj_compress");
        if (*command)
            ASSERT_EQ(
                Run(std::string(command) + " '" + File("grey8.dcm") + "' '" + File("c.dcm") + "'"),
                0);
        else
            MakeJpeg2000(p, false, "c.dcm");
        // Rewrites the rows in place, without a backup, to 90, twice what the codestream holds.
        ASSERT_EQ(Run("dcmodify -nb -m '(0028,0010)=" + std::to_string(2 * kRows) + "' '" +
                      File("c.dcm") + "'"),
                  0);
        ui.Messages.clear();
        ASSERT_TRUE(reader.Read(File("c.dcm")));
        // The file still reads, but rendering must fail with an empty image and no message.
        EXPECT_FALSE(reader.Render(1, true, File("c.dcm")));
        EXPECT_TRUE(reader.Image().Empty());
        EXPECT_TRUE(ui.Messages.empty());
    }
    // Tiles of one pixel: OpenJPEG would keep state for each of thousands of them.
    MakeJpeg2000(p, false, "tiles.dcm", " -t 1,1 -n 1");
    EXPECT_TRUE(Rendered("tiles.dcm").empty());
    MakeJpeg2000(p, false, "tiles.dcm", " -t 16,16 -n 1");
    EXPECT_EQ(Rendered("tiles.dcm").size(), static_cast<std::size_t>(kColumns * kRows));
}

// How the fragments of the first frame are found: by the offset table, or without one by
// the end of the codestream; one frame may lie in several fragments.
TEST_F(CompressedDicom, FirstFrameFromItsFragments) {
    // Two 8-bit grey JPEGs of the frame size, one going from black to white, the other the
    // reverse, so rendering the wrong frame shows.
    ASSERT_EQ(Run("convert -size " + std::to_string(kColumns) + "x" + std::to_string(kRows) +
                  " gradient:black-white -type grayscale '" + File("one.jpg") + "'"),
              0);
    ASSERT_EQ(Run("convert -size " + std::to_string(kColumns) + "x" + std::to_string(kRows) +
                  " gradient:white-black -type grayscale '" + File("two.jpg") + "'"),
              0);
    const std::string one = ReadFile(File("one.jpg")), two = ReadFile(File("two.jpg"));
    // Splits the first codestream after 100 bytes, so the first of its two fragments lacks the end
    // of the codestream.
    const std::string head = one.substr(0, 100), tail = one.substr(100);
    // After frame 2: what stops a reader that reads on past frame 1.
    const std::string notAnItem("\x08\x00\x00\xE0\0\0\0\0", 8);
    // Fragments are padded to even length as Encapsulated does.
    const auto evenSize = [](const std::string& f) {
        return static_cast<std::uint32_t>(f.size() + f.size() % 2);
    };
    // Offsets count from the first fragment item: frame 2 begins after the head item (8+100 bytes)
    // and the tail item (8 plus its even size), e.g. 1118 for a 1001-byte tail.
    struct Case {
        const char* Name;
        int Frames;
        std::vector<std::uint32_t> Offsets;
        std::vector<std::string> Fragments;
        bool Delimited;
        std::string After; // bytes after the items
        bool Renders;
    } cases[] = {
        {"one fragment", 1, {}, {one}, true, "", true},
        {"one frame in two fragments", 1, {}, {head, tail}, true, "", true},
        {"offset table",
         2,
         {0, 8 + 100 + 8 + evenSize(tail)},
         {head, tail, two},
         false,
         notAnItem,
         true},
        {"no offset table: ends with the codestream",
         2,
         {},
         {head, tail, two},
         false,
         notAnItem,
         true},
        {"no delimiter at the end of the file", 1, {}, {one}, false, "", true},
        {"only half a codestream", 1, {}, {head}, true, "", false},
        {"no fragment", 1, {}, {}, true, "", false},
        {"an item longer than the file",
         1,
         {},
         {one},
         false,
         std::string("\xFE\xFF\x00\xE0\xFF\xFF\xFF\x7F", 8),
         false},
        {"not an item", 1, {}, {one}, false, notAnItem, false},
    };
    std::vector<int> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DicomBytes d;
        d.Preamble().Meta("1.2.840.10008.1.2.4.50");
        // The frame count is written only when there is more than one frame.
        if (c.Frames > 1)
            d.Str(0x0028, 0x0008, "IS", std::to_string(c.Frames));
        d.ImageElements(kColumns, kRows, 8, 8, 0).Encapsulated(c.Offsets, c.Fragments, c.Delimited);
        // After is placed past the items and any delimiter, where a reader of frame 1 should
        // already have stopped.
        WriteFile(File("f.dcm"), d.Out + c.After);
        const std::vector<int> g = Rendered("f.dcm");
        if (!c.Renders) {
            EXPECT_TRUE(g.empty());
            continue;
        }
        ASSERT_EQ(g.size(), static_cast<std::size_t>(kColumns * kRows));
        // The first case that renders sets the expected grey values, and every later one must
        // equal them, so each multi-frame case must render frame 1, not the reversed frame 2.
        if (expected.empty())
            expected = g;
        EXPECT_EQ(g, expected);
    }
    // The first pixel is darker than the last, which holds only for the black-to-white first
    // frame.
    EXPECT_LT(expected.front(), expected.back()); // the first frame: black to white
}

} // namespace
} // namespace pendlar
