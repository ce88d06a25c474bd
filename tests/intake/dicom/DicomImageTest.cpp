// The DICOM reader on files made by dcmtk (img2dcm, dcmconv, dcmodify; dcmdump as the
// oracle for values) and on small byte-built files for what dcmtk will not write.
#include "intake/dicom/DicomImage.h"

#include "DicomBytes.h"
#include "intake/codecs/ImageFile.h"
#include "support/TempDir.h"
#include "util/ScriptedUserInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace pendlar {
namespace {

using test::DicomBytes;
using test::kExplicitLittle;
using test::ReadFile;
using test::RunCommand;
using test::TempDir;
using test::WriteFile;

// 16 signed samples from -500 to 1000 in steps of 100: after the stretch, grey i * 17.
std::vector<int> Ramp() {
    // Sample i is -500 + 100i, so the span is 1500 and a linear stretch onto 0..255 gives 100i *
    // 255 / 1500 = 17i; i = 15 is 1000 and grey 255.
    std::vector<int> v;
    for (int i = 0; i < 16; ++i)
        v.push_back(-500 + 100 * i);
    return v;
}

// A 16-bit 8 x 2 ramp with a preamble, explicit little endian, and a few listing elements.
std::string RampFile() {
    DicomBytes d;
    // The preamble and meta header come first, then the data set elements below in the syntax the
    // meta header names.
    d.Preamble().Meta(kExplicitLittle);
    d.Str(0x0008, 0x0060, "CS", "OT");
    d.Str(0x0010, 0x0010, "PN", "DOE^JOHN");
    // Written as raw bytes rather than as a text value; the first test expects these four bytes to
    // be listed as a number.
    d.El(0x0010, 0x1010, "AS", "045Y");
    // The 16 two-byte samples fill the 8 x 2 frame with 32 bytes, which is why the listing reads
    // "Pixel Data: 32" and the pixels start 32 bytes before the end of the file.
    return d.Picture(8, 2, 16, 12, d.Words(Ramp()), 1).Out;
}

// Reads the red channel row by row, which is the grey level of a grey bitmap. Columns added past
// the frame width are included, which is why some expectations end in zeros.
std::vector<int> Greys(const Bitmap& image) {
    std::vector<int> g;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            g.push_back(image.Pixel(x, y).R);
    return g;
}

// The expected greys of the ramp in file order: 0, 17, 34 and so on up to 255.
std::vector<int> RampGreys() {
    std::vector<int> g;
    for (int i = 0; i < 16; ++i)
        g.push_back(17 * i);
    return g;
}

// Matches a whole listing line exactly, so a line that only starts with the text does not count.
bool HasLine(const TDicomImage& r, const std::string& line) {
    std::vector<std::string> lines = r.TextLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each test gets its own temporary directory, a scripted UI that records the message boxes, and
// one reader that is reused for every read in the test.
class Dicom : public ::testing::Test {
protected:
    // Reads bytes written to a file; the messages shown go to ui.
    bool ReadBytes(const std::string& bytes, const std::string& name = "page.dcm") {
        // Every call uses the same file name unless given another, so each read replaces the
        // earlier file. The path is kept so that Render opens the same file.
        WriteFile(dir.Path() / name, bytes);
        // The reader is given the directory's Sjis form of the path, and Render reuses that
        // string.
        path = dir.Sjis(name);
        return reader.Read(path);
    }
    // Renders frame 1 of the file last read; the frame-count test calls Render directly with false
    // as the second argument.
    bool Render() { return reader.Render(1, true, path); }

    TempDir dir;
    ScriptedUserInterface ui;
    // Declared after ui, so ui is already built when the reader is constructed with a reference to
    // it.
    TDicomImage reader{ui};
    std::string path;
};

TEST_F(Dicom, ExplicitLittleEndianWithPreambleRendersTheStretched16BitRamp) {
    ASSERT_TRUE(ReadBytes(RampFile()));
    EXPECT_TRUE(reader.HeaderRead());
    EXPECT_TRUE(reader.ImageUsable());
    // A well-formed file raises no message box.
    EXPECT_TRUE(ui.Messages.empty());
    for (const char* line :
         {"0002,0010,Transfer Syntax UID: 1.2.840.10008.1.2.1.", "0008,0060,Modality: OT",
          "0010,0010,Patient Name: DOE.JOHN",
          // four bytes, not a text element: a 32-bit number
          "0010,1010,Patient Age: 1496658992", "0028,0010,Rows: 2", "0028,0011,Columns: 8",
          "0028,0101,Bits Stored: 12", "7FE0,0010,Pixel Data: 32"})
        EXPECT_TRUE(HasLine(reader, line)) << line;
    const DicomHeader& h = reader.Header();
    EXPECT_EQ(h.BitsAllocated, 16);
    EXPECT_EQ(h.BitsStored, 16);
    // The ramp's 32 bytes end the file, so the pixel data starts 32 bytes before the file size.
    EXPECT_EQ(h.PixelStart, reader.FileSize() - 32);
    ASSERT_TRUE(Render());
    EXPECT_EQ(reader.Image().Format(), PixelFormat::Bits8);
    EXPECT_EQ(reader.Image().Width(), 8);
    EXPECT_EQ(Greys(reader.Image()), RampGreys());
    // LastFrame reports the frame that was just rendered.
    EXPECT_EQ(reader.LastFrame(), 1);
    // Releasing leaves an empty bitmap behind, not the last frame.
    reader.ReleaseImage();
    EXPECT_TRUE(reader.Image().Empty());
}

TEST_F(Dicom, TextLinesEndWithTheRestAfterTheLastCarriageReturn) {
    ASSERT_TRUE(ReadBytes(RampFile()));
    std::vector<std::string> lines = reader.TextLines();
    ASSERT_GE(lines.size(), 2u);
    // The listing ends with a carriage return, so the piece after the last one is empty.
    EXPECT_EQ(lines.back(), "");
    // Splitting keeps that empty tail, so there is one more line than there are carriage returns.
    EXPECT_EQ(std::count(reader.Text().begin(), reader.Text().end(), '\r') + 1,
              static_cast<long>(lines.size()));
    // Text with no DICOM structure makes Read fail and raises no message. The listing of the
    // earlier file is not kept.
    ASSERT_FALSE(ReadBytes("not a DICOM file at all, just text"));
    EXPECT_TRUE(reader.TextLines().empty());
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(Dicom, RawImplicitFileWith510ColumnsGivesA512WideBitmap) {
    DicomBytes d;
    d.Explicit = false;
    std::string pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 510; ++x)
            pixels.push_back(static_cast<char>(x % 256));
    d.Str(0x0008, 0x0060, "CS", "OT").Picture(510, 2, 8, 8, pixels);
    ASSERT_TRUE(ReadBytes(d.Out));
    EXPECT_TRUE(HasLine(reader, "0028,0011,Columns: 510"));
    ASSERT_TRUE(Render());
    const Bitmap& image = reader.Image();
    // The width is rounded up. The expected widths here and below (5 to 8, 20 to 24, 510 to 512)
    // are each the next multiple of 8, and the added columns are black.
    ASSERT_EQ(image.Width(), 512);
    ASSERT_EQ(image.Height(), 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(image.Pixel(0, y).R, 0);
        // The 8-bit frame already spans 0..255, so the stretch leaves each value as it is: x = 300
        // gives 44 and stays 44.
        EXPECT_EQ(image.Pixel(300, y).R, 300 % 256);
        EXPECT_EQ(image.Pixel(509, y).R, 509 % 256);
        EXPECT_EQ(image.Pixel(510, y).R, 0);
        EXPECT_EQ(image.Pixel(511, y).R, 0);
    }
}

TEST_F(Dicom, TwelveBitPackedSamples) {
    // Five samples in 8 bytes (the last group short); unpacked as the format packs them.
    const unsigned char packed[] = {0x12, 0x34, 0x56, 0x01, 0x00, 0x00, 0xFF, 0xFF};
    std::vector<int> samples = {(0x12 * 16) | 0x4, ((0x6) * 256) | 0x30 | 0x5, (0x01 * 16) | 0x0, 0,
                                (0xFF * 16 | 0xF) & 0xFFF};
    // The expected greys use the same linear stretch as the ramp: (s - lo) * 255 / (hi - lo) with
    // integer division, so lo maps to 0 and hi maps to 255.
    int lo = *std::min_element(samples.begin(), samples.end());
    int hi = *std::max_element(samples.begin(), samples.end());
    std::vector<int> expected;
    for (int s : samples)
        expected.push_back((s - lo) * 255 / (hi - lo));
    expected.insert(expected.end(), 3, 0); // padding to 8 columns
    DicomBytes d;
    d.Preamble().Meta(kExplicitLittle);
    d.Picture(5, 1, 12, 12, std::string(reinterpret_cast<const char*>(packed), 8));
    ASSERT_TRUE(ReadBytes(d.Out));
    ASSERT_TRUE(Render());
    EXPECT_EQ(Greys(reader.Image()), expected);
}

// The listing stops at 10000 characters with a line that says so; the walk goes on, takes
// the image elements that come after the cut and renders the frame.
TEST_F(Dicom, ListingStopsAtItsLimitAndTheFrameStillRenders) {
    // A raw implicit file whose size depends on the length of one long text, so the listing grows
    // by exactly that many characters.
    auto file = [](std::size_t comment) {
        DicomBytes d;
        d.Explicit = false;
        d.Str(0x0008, 0x0060, "CS", "OT").El(0x0020, 0x4000, "LT", std::string(comment, 'A'));
        return d.Picture(1, 1, 8, 8, std::string(1, '\x7F')).Out;
    };
    // The listing before the pixel data without the comment's characters.
    ASSERT_TRUE(ReadBytes(file(0)));
    const std::string pixelLine = "7FE0,0010,Pixel Data: 1\r";
    // base is the listing length up to the pixel line with no comment characters, so file(n -
    // base) gives a listing of exactly n characters before the pixel line.
    const std::size_t base = reader.Text().size() - pixelLine.size();
    const std::string cutLine = std::string(TDicomImage::kListingCutLine) + "\r";
    struct Case {
        std::size_t Listing;
        bool Cut;
    } cases[] = {{10000, false}, {10001, true}, {50000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Listing);
        ASSERT_TRUE(ReadBytes(file(c.Listing - base)));
        const std::string& text = reader.Text();
        // A cut listing ends with the cut line, so the pixel data line is not listed.
        EXPECT_EQ(text.size() >= cutLine.size() &&
                      text.compare(text.size() - cutLine.size(), cutLine.size(), cutLine) == 0,
                  c.Cut);
        // The text may reach the cap plus at most one closing line, either the cut line or the
        // pixel line.
        EXPECT_LE(text.size(), TDicomImage::kMaxTextLength + std::max(cutLine, pixelLine).size());
        // Columns comes after the cut in the file, yet it still reaches the header.
        EXPECT_EQ(reader.Header().Columns, 1);
        ASSERT_TRUE(Render());
        // A single 8-bit sample keeps its value of 0x7F. The flat 16-bit frame in
        // RenderingEdgeCases turns black instead.
        EXPECT_EQ(reader.Image().Pixel(0, 0).R, 0x7F);
    }

    // A modality's file: 2000 private texts before the image elements.
    DicomBytes d;
    d.Preamble().Meta(kExplicitLittle).Str(0x0009, 0x0010, "LO", "VENDOR");
    // The 2000 private elements alone push the listing past its limit before the image elements
    // are reached.
    for (int i = 0; i < 2000; ++i)
        d.Str(0x0009, static_cast<std::uint16_t>(0x1000 + i), "LO", "value " + std::to_string(i));
    d.Picture(8, 2, 16, 12, d.Words(Ramp()), 1);
    ASSERT_TRUE(ReadBytes(d.Out));
    EXPECT_TRUE(ui.Messages.empty());
    // The cut line is next to last, because the last line is the empty piece after the final
    // carriage return.
    EXPECT_EQ(reader.TextLines().end()[-2], TDicomImage::kListingCutLine);
    EXPECT_EQ(reader.Header().Columns, 8);
    ASSERT_TRUE(Render());
    EXPECT_EQ(Greys(reader.Image()), RampGreys());
}

TEST_F(Dicom, DictionaryNamesAndSpecialValuesInTheListing) {
    DicomBytes d;
    d.Preamble().Meta(kExplicitLittle);
    d.El(0x0008, 0x0005, "CS", "ISO_IR 192");
    d.Str(0x0008, 0x1030, "LO", "\x93\xfa\x96\x7b study"); // Japanese bytes become dots
    d.El(0x0009, 0x0000, "UL", std::string("\4\0\0\0", 4));
    d.El(0x0009, 0x0010, "LO", "PRIVATE ");
    d.El(0x0009, 0x1001, "UT", "long form"); // 32-bit length after two reserved bytes
    d.El(0x0018, 0x1310, "US", d.Words({0, 256, 256, 0}));
    d.Str(0x0020, 0x0013, "IS", "7");
    d.Str(0x0028, 0x0008, "IS", "+3");
    d.El(0x0028, 0x0009, "AT", d.Words({0x0018, 0x1063}));
    d.Str(0x0028, 0x0030, "DS", "0.5\\0.25");
    d.El(0x0028, 0x1201, "OW", d.Words({1, 2, 3, 4}));
    d.El(0x4000, 0x0010, "LT", "note 2");
    // Overlay element 6000,0010 with the value 2, which the listing shows as "Overlay: 2".
    d.Us(0x6000, 0x0010, 2);
    // Three frames of 2 x 2 eight-bit samples make 12 bytes, which matches the Number of Frames
    // value of +3.
    std::string pixels(3 * 4, '\0');
    d.Picture(2, 2, 8, 8, pixels);
    ASSERT_TRUE(ReadBytes(d.Out));
    // In these lines, ^, _ and bytes above 0x7F are listed as dots. Multi-valued US elements are
    // listed with commas, and AT values as x-prefixed hex pairs. The OW table is listed as Custom,
    // and Number of Frames as its parsed count, so +3 becomes 3. The odd-length IS value keeps its
    // padding space.
    for (const char* line : {
             "0008,0005,Specific Character Set: ISO.IR 192",
             "0008,1030,Study Description: .... study",
             "0009,0000,Group Length: 4",
             "0009,0010,UNKNOWN: PRIVATE ",
             "0009,1001,UNKNOWN: long form",
             "0018,1310,Acquisition Matrix: 0, 256, 256, 0",
             "0020,0013,Image Number: 7 ",
             "0028,0008,Number of Frames: 3",
             "0028,0009,Frame Increment Pointer: x0018, x1063",
             "0028,0030,Pixel Spacing: 0.5\\0.25",
             "0028,1201,Red Table: Custom",
             "4000,0010,Text: note 2",
             "6000,0010,Overlay: 2",
         })
        EXPECT_TRUE(HasLine(reader, line)) << line;
    EXPECT_EQ(reader.Header().Frames, 3);
    EXPECT_DOUBLE_EQ(reader.Header().PixelSpacingX, 0.5);
    EXPECT_DOUBLE_EQ(reader.Header().PixelSpacingY, 0.25);
    EXPECT_TRUE(ui.Messages.empty());
    // Three frames of 2 x 2: the third is there, a fourth is not.
    EXPECT_TRUE(reader.Render(3, false, path));
    // A fourth frame would need bytes past the 12 in the file, so Render fails and leaves an empty
    // bitmap.
    EXPECT_FALSE(reader.Render(4, false, path));
    EXPECT_TRUE(reader.Image().Empty());
}

// Every message of the reader: its text, its plain box, and what it leaves usable.
TEST_F(Dicom, MessagesForWhatCannotBeShown) {
    // Read is what Read returns. Usable is both ImageUsable and the result of Render. Each case
    // must raise exactly one message.
    struct Case {
        const char* Name;
        std::string Syntax;
        std::function<void(DicomBytes&)> Extra;
        std::string Message;
        bool Read, Usable;
    } cases[] = {
        {"32 bits allocated", kExplicitLittle, [](DicomBytes& d) { d.Us(0x0028, 0x0100, 32); },
         "This software can only read 8, 12 and 16 bit DICOM files. This file allocates 32 bits "
         "per voxel.",
         true, false},
        {"24 bits stored", kExplicitLittle, [](DicomBytes& d) { d.Us(0x0028, 0x0101, 24); },
         "This software can only read 8, 12 and 16 bit DICOM files. This file stores 24 bits per "
         "voxel.",
         true, false},
        {"JPEG not decoded", "1.2.840.10008.1.2.4.100", nullptr,
         "Unable to extract JPEG: 1.2.840.10008.1.2.4.100", true, false},
        {"unknown syntax", "1.2.840.10008.1.2.6.1", nullptr,
         "Unable to extract unknown data type: 1.2.840.10008.1.2.6.1", true, false},
        // The data set of a deflated file cannot be walked; it is not tried.
        {"deflated", "1.2.840.10008.1.2.1.99", nullptr,
         "Unable to extract unknown data type: 1.2.840.10008.1.2.1.99", false, false},
        // One reason only: a value past the end after an unusable syntax says nothing more.
        {"unknown syntax, then past the end", "1.2.840.10008.1.2.6.1",
         [](DicomBytes& d) { d.El(0x0010, 0x0010, "PN", "DOE", 400); },
         "Unable to extract unknown data type: 1.2.840.10008.1.2.6.1", false, false},
        {"bad slice thickness", kExplicitLittle,
         [](DicomBytes& d) { d.Str(0x0018, 0x0050, "DS", "1..5"); },
         "Unable to convert the string 1..5 to a real number", true, true},
        {"value past the end", kExplicitLittle,
         [](DicomBytes& d) { d.El(0x0010, 0x0010, "PN", "DOE", 400); },
         "Dicom format exceeds file size.", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Messages are cleared per case, so each case's count covers only its own file.
        ui.Messages.clear();
        DicomBytes d;
        d.Preamble().Meta(c.Syntax);
        if (c.Extra)
            c.Extra(d);
        // Two 8-bit samples, so a file that is read lists "Pixel Data: 2".
        d.Picture(2, 1, 8, 8, "\1\2");
        EXPECT_EQ(ReadBytes(d.Out), c.Read);
        EXPECT_EQ(reader.ImageUsable(), c.Usable);
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text, c.Message);
        EXPECT_EQ(ui.Messages[0].Icon, MsgIcon::None);
        EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::Ok);
        // Render succeeds only where the header left the image usable; a bad slice thickness gives
        // a message and still renders.
        EXPECT_EQ(Render(), c.Usable);
        if (c.Read) {
            // Read returned true, so the walk reached the pixel data element.
            EXPECT_TRUE(HasLine(reader, "7FE0,0010,Pixel Data: 2"));
        }
    }
}

TEST_F(Dicom, RawBigEndianFileStartingWithGroup0008) {
    DicomBytes d;
    // Raw file with no preamble or meta header: implicit VR, big endian, starting directly at
    // group 0008.
    d.Explicit = false;
    d.Little = false;
    d.Str(0x0008, 0x0060, "CS", "OT").Picture(8, 2, 16, 16, d.Words(Ramp()));
    ASSERT_TRUE(ReadBytes(d.Out));
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_TRUE(HasLine(reader, "0028,0011,Columns: 8"));
    ASSERT_TRUE(Render());
    EXPECT_EQ(Greys(reader.Image()), RampGreys());
}

TEST_F(Dicom, FirstLengthOf0x04000000SwitchesToBigEndian) {
    // A raw implicit big-endian file whose first element is a group length: read as little
    // endian its length is 0x04000000.
    DicomBytes d;
    d.Explicit = false;
    d.Little = false;
    // The group length value is 16 in big-endian byte order; read as little endian, the element's
    // length gives the 0x04000000 that triggers the switch.
    d.El(0x0000, 0x0000, "UL", std::string("\0\0\0\x10", 4));
    d.Str(0x0008, 0x0060, "CS", "OT").Picture(8, 2, 16, 16, d.Words(Ramp()));
    ASSERT_TRUE(ReadBytes(d.Out));
    // The switch is reported once and is the only message.
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Switching to big endian"});
    EXPECT_TRUE(HasLine(reader, "0000,0000,Group Length: 16"));
    EXPECT_FALSE(reader.Header().LittleEndian);
    ASSERT_TRUE(Render());
    EXPECT_EQ(Greys(reader.Image()), RampGreys());
}

TEST_F(Dicom, RenderingEdgeCases) {
    // All samples equal: black. MONOCHROME1: white is the lowest value. Colour: brightness.
    DicomBytes flat;
    flat.Preamble()
        .Meta(kExplicitLittle)
        .Picture(8, 1, 16, 16, flat.Words(std::vector<int>(8, 700)));
    ASSERT_TRUE(ReadBytes(flat.Out));
    ASSERT_TRUE(Render());
    // Every sample is 700, so lo equals hi and the stretch has no span; the frame is expected to
    // be all black.
    EXPECT_EQ(Greys(reader.Image()), std::vector<int>(8, 0));

    DicomBytes inverted;
    inverted.Preamble().Meta(kExplicitLittle).Str(0x0028, 0x0004, "CS", "MONOCHROME1");
    inverted.Us(0x0028, 0x0010, 1).Us(0x0028, 0x0011, 8).Us(0x0028, 0x0100, 8);
    // Eight 8-bit samples in a 1 x 8 MONOCHROME1 frame with no preamble padding beyond the meta
    // header.
    inverted.El(0x7FE0, 0x0010, "OB", std::string("\0\x10\x20\x30\x40\x50\x60\xFF", 8));
    ASSERT_TRUE(ReadBytes(inverted.Out));
    ASSERT_TRUE(Render());
    // The ramp is inverted: 0 gives 255, 0xFF gives 0, and 0x10 gives 255 - 16 = 239.
    EXPECT_EQ(Greys(reader.Image()), (std::vector<int>{255, 239, 223, 207, 191, 175, 159, 0}));

    // Unsigned 16-bit samples above 32767 stay the brightest.
    DicomBytes bright;
    bright.Preamble().Meta(kExplicitLittle);
    bright.Picture(8, 1, 16, 16, bright.Words({0, 0, 0, 0, 0, 0, 0, 65535}), 0);
    ASSERT_TRUE(ReadBytes(bright.Out));
    ASSERT_TRUE(Render());
    // 65535 stays the top sample, so it is taken as unsigned; read as signed it would be -1 and
    // fall below the zeros.
    EXPECT_EQ(Greys(reader.Image()), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 255}));

    // A frame cut short renders nothing, and leaves no picture of the last file behind.
    std::string cut = RampFile();
    // Dropping two bytes leaves the last 16-bit sample missing while the header still declares the
    // full frame.
    cut.resize(cut.size() - 2);
    ASSERT_TRUE(ReadBytes(cut));
    // Read still succeeds because the header is intact; only the render finds the frame short.
    EXPECT_FALSE(Render());
    // The picture from the earlier render in this test is cleared, not left in place.
    EXPECT_TRUE(reader.Image().Empty());
}

TEST_F(Dicom, BrokenSequencesAndFilesEndTheWalkCleanly) {
    // Wraps the given items in a sequence of undefined length, followed by a small valid frame.
    auto withSequence = [](const std::string& items) {
        DicomBytes d;
        d.Preamble().Meta(kExplicitLittle);
        d.El(0x0008, 0x1140, "SQ", items, 0xFFFFFFFF);
        return d.Picture(2, 1, 8, 8, "\1\2").Out;
    };
    // An item start of undefined length, a nested sequence closed at once by its delimiter, a UI
    // element, then the item's end.
    DicomBytes item; // an item of undefined length holding a nested sequence
    item.El(0xFFFE, 0xE000, "", "", 0xFFFFFFFF);
    item.El(0x0008, 0x1150, "SQ", "", 0xFFFFFFFF).El(0xFFFE, 0xE0DD, "", "", 0);
    item.Str(0x0008, 0x1155, "UI", "1.2.3").El(0xFFFE, 0xE00D, "", "", 0);
    DicomBytes end;
    // The sequence delimiter that closes the outer sequence.
    end.El(0xFFFE, 0xE0DD, "", "", 0);
    ASSERT_TRUE(ReadBytes(withSequence(item.Out + end.Out)));
    EXPECT_TRUE(HasLine(reader, "0008,1140,Referenced Image Sequence: Sequence"));
    EXPECT_TRUE(Render());

    std::string deep; // nesting far deeper than any real file
    for (int i = 0; i < 200; ++i) {
        DicomBytes level;
        level.El(0xFFFE, 0xE000, "", "", 0xFFFFFFFF).El(0x0008, 0x1150, "SQ", "", 0xFFFFFFFF);
        deep += level.Out;
    }
    // The inputs are an outer sequence never closed, 200 nested levels, a file cut at 200 bytes,
    // and 132 bytes that are the size of a preamble plus its four-byte marker but carry the wrong
    // marker.
    for (const std::string& bytes : {withSequence(item.Out), withSequence(deep),
                                     RampFile().substr(0, 200), std::string(132, 'D')}) {
        EXPECT_FALSE(ReadBytes(bytes));
        EXPECT_FALSE(reader.HeaderRead());
        EXPECT_FALSE(Render());
    }
    // A file that cannot be opened throws rather than returning false.
    EXPECT_THROW(reader.Read(dir.Sjis("missing.dcm")), EDicomOpenError);
}

// Files written by dcmtk: the same picture in every transfer syntax dcmconv writes.
class DicomFromDcmtk : public Dicom {
protected:
    // Every tool the tests run is checked first, and the whole fixture is skipped if any is
    // missing.
    void SetUp() override {
        for (const char* tool : {"img2dcm", "dcmconv", "dcmodify", "dcmdump", "convert"})
            if (!test::HaveProgram(tool))
                GTEST_SKIP() << tool << " is not installed";
    }
    std::string File(const std::string& name) const { return (dir.Path() / name).string(); }
    // Tool diagnostics are discarded; only the exit code is checked.
    int Run(const std::string& command) { return RunCommand(command + " 2>/dev/null"); }
    // Prints only Rows and Columns, so the "US 2 " search can only match Rows.
    std::string Dump(const std::string& name) {
        std::string out;
        RunCommand("dcmdump +P 0028,0010 +P 0028,0011 '" + File(name) + "'", &out);
        return out;
    }
};

TEST_F(DicomFromDcmtk, EveryTransferSyntaxGivesTheSamePicture) {
    WriteFile(File("ramp.dcm"), RampFile());
    // The file is converted to implicit little endian and to explicit big endian, then from big
    // endian back to explicit little endian.
    ASSERT_EQ(Run("dcmconv +ti '" + File("ramp.dcm") + "' '" + File("implicit.dcm") + "'"), 0);
    ASSERT_EQ(Run("dcmconv +tb '" + File("ramp.dcm") + "' '" + File("big.dcm") + "'"), 0);
    ASSERT_EQ(Run("dcmconv +te '" + File("big.dcm") + "' '" + File("back.dcm") + "'"), 0);
    ASSERT_EQ(Run("dcmconv -e +tb '" + File("ramp.dcm") + "' '" + File("big-e.dcm") + "'"), 0);
    for (const char* name : {"implicit.dcm", "big.dcm", "back.dcm", "big-e.dcm"}) {
        SCOPED_TRACE(name);
        path = File(name);
        ASSERT_TRUE(reader.Read(path));
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_NE(Dump(name).find("US 2 "), std::string::npos); // dcmdump agrees on Rows
        EXPECT_TRUE(HasLine(reader, "0028,0010,Rows: 2"));
        EXPECT_TRUE(HasLine(reader, "0028,0011,Columns: 8"));
        EXPECT_TRUE(HasLine(reader, "0010,0010,Patient Name: DOE.JOHN"));
        ASSERT_TRUE(Render());
        EXPECT_EQ(Greys(reader.Image()), RampGreys());
    }
    // In the big-endian data set the age's four bytes are a big-endian number.
    ASSERT_TRUE(reader.Read(File("big.dcm")));
    // The same four age bytes give a different number when the data set is big endian.
    EXPECT_TRUE(HasLine(reader, "0010,1010,Patient Age: 808727897"));
    EXPECT_FALSE(reader.Header().LittleEndian);
}

TEST_F(DicomFromDcmtk, Img2dcmPictureWithUndefinedLengthSequences) {
    // img2dcm writes an RGB secondary capture even for a grey picture; it is shown as grey.
    ASSERT_EQ(Run("convert -size 20x3 gradient:black-white -type grayscale BMP3:'" +
                  File("grey.bmp") + "'"),
              0);
    ASSERT_EQ(Run("img2dcm -i BMP '" + File("grey.bmp") + "' '" + File("grey.dcm") + "'"), 0);
    // Adds two items to an undefined-length sequence, so the reader has to walk nested items
    // before it reaches the image.
    ASSERT_EQ(Run("dcmodify -nb -i '(0008,1140)[0].(0008,1150)=1.2.3' -i "
                  "'(0008,1140)[1].(0008,1155)=1.2.4' '" +
                  File("grey.dcm") + "'"),
              0);
    std::optional<Bitmap> bmp = LoadImageFile(File("grey.bmp"));
    ASSERT_TRUE(bmp);
    for (const char* options : {"", "-e", "-e +ti", "-e +tb"}) {
        SCOPED_TRACE(options);
        ASSERT_EQ(Run(std::string("dcmconv ") + options + " '" + File("grey.dcm") + "' '" +
                      File("out.dcm") + "'"),
                  0);
        path = File("out.dcm");
        ASSERT_TRUE(reader.Read(path));
        EXPECT_TRUE(HasLine(reader, "0008,1140,Referenced Image Sequence: Sequence"));
        EXPECT_TRUE(HasLine(reader, "0028,0002,Samples Per Pixel: 3"));
        ASSERT_TRUE(Render());
        const Bitmap& image = reader.Image();
        // 20 columns widen to 24; columns 20 to 23 must be black.
        ASSERT_EQ(image.Width(), 24);
        ASSERT_EQ(image.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(image.Pixel(x, y).R, x < 20 ? bmp->Pixel(x, y).R : 0) << x << "," << y;
    }
}

// 8-bit samples in a big-endian OW value lie in 16-bit words with their bytes swapped.
TEST_F(DicomFromDcmtk, BigEndianColourEqualsItsLittleEndianTwin) {
    DicomBytes d;
    d.Preamble().Meta(kExplicitLittle).Str(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7");
    d.Str(0x0008, 0x0018, "UI", "1.2.3.4").ImageElements(7, 3, 8, 8, 0, 3, "RGB");
    std::string pixels;
    for (int i = 0; i < 7 * 3; ++i)
        pixels += {static_cast<char>(i * 12), static_cast<char>(250 - i * 5),
                   static_cast<char>(i * i % 256)};
    // As img2dcm writes it: OW, which dcmconv keeps in the big-endian file.
    d.El(0x7FE0, 0x0010, "OW", pixels + '\0');
    WriteFile(File("little.dcm"), d.Out);
    ASSERT_EQ(Run("dcmconv +tb '" + File("little.dcm") + "' '" + File("big.dcm") + "'"), 0);
    std::string dump;
    RunCommand("dcmdump +P 7fe0,0010 '" + File("big.dcm") + "'", &dump);
    // The check confirms the big-endian file still holds OW, so its bytes are swapped within
    // 16-bit words.
    ASSERT_NE(dump.find(" OW "), std::string::npos) << dump;
    path = File("little.dcm");
    ASSERT_TRUE(reader.Read(path));
    ASSERT_TRUE(Render());
    const std::vector<int> little = Greys(reader.Image());
    path = File("big.dcm");
    ASSERT_TRUE(reader.Read(path));
    EXPECT_FALSE(reader.Header().LittleEndian);
    ASSERT_TRUE(Render());
    // After the byte swap is undone, the big-endian greys equal the little-endian ones.
    EXPECT_EQ(Greys(reader.Image()), little);
    EXPECT_TRUE(ui.Messages.empty());
}

// The tool: exit 0 with the listing or the picture, exit 1 with the reader's one message.
TEST_F(DicomFromDcmtk, ToolListsAndRendersOrSaysWhyNot) {
    const std::string tool = PENDLAR_TOOL;
    DicomBytes mpeg; // a compressed syntax that is still not shown
    mpeg.Preamble().Meta("1.2.840.10008.1.2.4.100").ImageElements(16, 8, 8, 8, 0);
    // Encapsulated pixel data with one 40-byte fragment that is never decoded.
    mpeg.Encapsulated({}, {std::string(40, '\x55')});
    WriteFile(File("mpeg.dcm"), mpeg.Out);
    std::string out;
    // Listing works even though the frame cannot be shown, and the tool exits with 0.
    EXPECT_EQ(RunCommand(tool + " dicom-info '" + File("mpeg.dcm") + "' 2>/dev/null", &out), 0);
    // The tool's output ends lines with \n, not the listing's \r.
    EXPECT_NE(out.find("0028,0011,Columns: 16\n"), std::string::npos);
    std::string err;
    EXPECT_EQ(
        RunCommand(tool + " dicom-png '" + File("mpeg.dcm") + "' '" + File("x.png") + "' 2>&1",
                   &err),
        1);
    // The reader's single message goes to stderr, prefixed by the tool name.
    EXPECT_EQ(err, "pendlar-tool: Unable to extract JPEG: 1.2.840.10008.1.2.4.100\n");
    // No output file is written when rendering fails.
    EXPECT_FALSE(std::filesystem::exists(File("x.png")));

    WriteFile(File("ramp.dcm"), RampFile());
    EXPECT_EQ(RunCommand(tool + " dicom-png '" + File("ramp.dcm") + "' '" + File("r.png") + "'"),
              0);
    std::optional<Bitmap> png = LoadImageFile(File("r.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(Greys(*png), RampGreys());
    WriteFile(File("text.dcm"), "plain text");
    // A file the reader cannot read gives exit 1; a missing argument gives exit 2.
    EXPECT_EQ(RunCommand(tool + " dicom-info '" + File("text.dcm") + "' 2>/dev/null"), 1);
    EXPECT_EQ(RunCommand(tool + " dicom-info 2>/dev/null"), 2);
}

} // namespace
} // namespace pendlar
