// The report layout components: page layout and alignment, the operators each item writes,
// images, annotations, destinations and outlines, the document frame and the failure texts.
#include "pdf/PReport.h"
#include "pdf/PRAnnotation.h"
#include "pdf/PRJpegImage.h"

#include "PdfTestSupport.h"
#include "TempDir.h"
#include "util/Sjis.h"

#include <cctype>
#include <functional>
#include <set>

namespace pendlar {
namespace {

using test::ExpectFailure;
using test::ReadFile;
using test::TempDir;

// A report with one page of the given size holding one panel at the page origin.
struct OnePage {
    // Owned by the fixture; the test bodies call BeginDoc and PrintPage on it directly or through
    // Print and Save.
    TPReport report;
    TPRPage page;
    TPRPanel* panel;
    TempDir dir;

    // The panel covers the whole page, so item bounds placed on it are page coordinates. The
    // default 596 x 842 sets the page height that the expected PDF y values are computed from.
    explicit OnePage(int width = 596, int height = 842) {
        page.SetBounds(0, 0, width, height);
        // Items go on this panel because the page itself refuses anything that is not a panel, as
        // the alignment test shows.
        panel = page.Add<TPRPanel>("Panel1");
        panel->SetBounds(0, 0, width, height);
        report.FileName = dir.Sjis("out.pdf");
    }
    // Prints the page into a new document and returns its content stream.
    std::string Print() {
        // BeginDoc must come first. On a closed report, PrintPage fails with "PrintPage --invalid
        // operation."
        report.BeginDoc();
        report.PrintPage(page);
        return Content();
    }
    std::string Content() {
        // Reads the Contents stream of the page the canvas is on, which is the page printed last.
        auto* contents =
            dynamic_cast<TPdfStream*>(report.Canvas().PdfCanvas()->GetPage()->Lookup("Contents"));
        return contents->Stream();
    }
    // EndDoc writes out.pdf into the fixture's folder, and afterwards the report is no longer
    // open.
    std::string Save() {
        report.EndDoc();
        return ReadFile(dir.Path() / "out.pdf");
    }
};

// Every page's content stream opens with this font line before any item writes, so the item cases
// compare only what follows it.
constexpr const char* kFirstLine = "/F0 10 Tf\n";

class PReportTest : public test::FixedClock {};

TEST_F(PReportTest, DocumentFrameHoldsThePageSizeAndTheInformationInOrder) {
    OnePage p(633, 887);
    p.Print();
    std::string file = p.Save();
    // The MediaBox takes its size from the page's bounds, 633 x 887.
    EXPECT_NE(file.find("/MediaBox [0 0 633 887 ]"), std::string::npos);
    // The information keys are written in this fixed order, with the unset ones as empty strings.
    EXPECT_NE(file.find("<<\r\n/Producer (Quilmo PDF Writer 0.9)\r\n/Author ()\r\n"
                        "/CreationDate (D:20061117142506)\r\n/Creator ()\r\n/Keywords ()\r\n"
                        "/Subject ()\r\n/Title ()\r\n/ModDate (D:20061117142506)\r\n>>"),
              std::string::npos);
    EXPECT_FALSE(p.report.IsOpen());
    test::ExpectQpdfClean(file);
}

TEST_F(PReportTest, PageAlignsItsPanelsInsideMarginsAndBevel) {
    TPRPage page;
    page.SetBounds(0, 0, 633, 887);
    auto* layout = page.Add<TPRLayoutPanel>("Layout");
    layout->SetAlign(TAlign::alClient);
    // alClient fills the page inside a margin of 32 plus a bevel of 1 on each side. Left and top
    // are 32 + 1 = 33, right is 633 - 33 = 600, and bottom is 887 - 33 = 854.
    EXPECT_EQ(layout->BoundsRect(), (TRect{33, 33, 600, 854}));

    page.SetMarginLeft(-1);  // ignored
    page.SetMarginLeft(316); // half of 633 is 316: ignored
    // An accepted margin moves only the left edge, to 10 + 1 = 11, and the other three sides keep
    // 33.
    page.SetMarginLeft(10);
    EXPECT_EQ(page.MarginLeft(), 10);
    EXPECT_EQ(layout->BoundsRect(), (TRect{11, 33, 600, 854}));
    // Resizing the page realigns the client panel: right 700 - 33 = 667 and bottom 1000 - 33 =
    // 967.
    page.SetBounds(0, 0, 700, 1000);
    EXPECT_EQ(layout->BoundsRect(), (TRect{11, 33, 667, 967}));

    ExpectFailure<std::runtime_error>([&] { page.Add<TPRLabel>("OnPage"); },
                                      "this component must set on TPRPanel");
}

TEST_F(PReportTest, ItemSettersRejectOrIgnoreBadValues) {
    TPRLabel label;
    // 0x10000000 throws, while 0xFFFFFFF on the next line is accepted.
    ExpectFailure<EPdfInvalidValue>([&] { label.SetFontColor(0x10000000); },
                                    "the color you selected is not allowed.");
    label.SetFontColor(0xFFFFFFF);
    // A size of 0, a negative word space and a negative leading are ignored, which keeps the
    // defaults of 12, 0 and 14.
    label.SetFontSize(0);
    label.SetWordSpace(-1);
    EXPECT_EQ(label.FontSize(), 12);
    EXPECT_EQ(label.WordSpace(), 0);
    TPRText text;
    text.SetLeading(-2);
    EXPECT_EQ(text.Leading(), 14);

    TPRImage image;
    TPRJpegImage jpeg;
    // Each image item takes only its own picture kind: a JPEG on TPRImage throws, and so does a
    // bitmap on TPRJpegImage.
    ExpectFailure<std::runtime_error>(
        [&] {
            image.SetPicture(JpegPicture{1, 1, "x"});
        },
        "only bitmap image is allowed.");
    ExpectFailure<std::runtime_error>([&] { jpeg.SetPicture(Bitmap(1, 1)); },
                                      "only jpeg image is allowed.");
}

// What one item writes after the page's first font line.
struct ItemCase {
    // Becomes the test name through the name generator below.
    const char* What;
    std::function<void(TPRPanel&)> Place;
    std::string Expected;
};

class ItemOutputTest : public PReportTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemOutputTest, WritesExactlyTheseOperators) {
    OnePage p(596, 887);
    GetParam().Place(*p.panel);
    // Print returns the whole stream, so Expected must match every byte after the first font line,
    // and an empty Expected means the item wrote nothing.
    EXPECT_EQ(p.Print(), kFirstLine + GetParam().Expected);
}

// Labels get a fixed height of 17. For top 53 and size 12 on an 887 page, the baseline is 887 - 53
// - 0.85 * 12 = 823.8.
TPRLabel* AddLabel(TPRPanel& panel, const char* caption, int left, int top, int width) {
    auto* label = panel.Add<TPRLabel>("Label");
    label->SetBounds(left, top, width, 17);
    label->Caption = caption;
    return label;
}

// Rectangles sit at left 16 and top 5, so their top edge is y = 887 - 5 = 882. A width of 50 ends
// at x = 16 + 50 - 1 = 65, and a height of 20 ends at y = 882 - 20 + 1 = 863.
TPRRect* AddRect(TPRPanel& panel, int width, int height) {
    auto* rect = panel.Add<TPRRect>("Shape");
    rect->SetBounds(16, 5, width, height);
    return rect;
}

// The expected colours show that 0x0000FF is written as 1 0 0 rg, so the low byte of a colour is
// red. A line or rectangle of width 1 is written as a single segment.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemOutputTest,
    ::testing::Values(
        ItemCase{"label baseline 0.85 font sizes below the top",
                 [](TPRPanel& p) { AddLabel(p, "Abc", 16, 53, 49); },
                 "/F1 12 Tf\n0 0 0 rg\nBT\n16 823.8 Td\n(Abc) Tj\nET\n"},
        ItemCase{"empty label writes nothing", [](TPRPanel& p) { AddLabel(p, "", 16, 53, 49); },
                 ""},
        ItemCase{"justified single character keeps spacing 0",
                 [](TPRPanel& p) { AddLabel(p, "A", 16, 53, 200)->AlignJustified = true; },
                 "/F1 12 Tf\n0 0 0 rg\nBT\n16 823.8 Td\n(A) Tj\nET\n"},
        ItemCase{"justified caption spans the width",
                 // Gothic 12: four characters of 6 points; (100 - 24) / 3 between them.
                 [](TPRPanel& p) { AddLabel(p, "ABCD", 16, 53, 100)->AlignJustified = true; },
                 "/F1 12 Tf\n0 0 0 rg\n25.33 Tc\nBT\n16 823.8 Td\n(ABCD) Tj\nET\n"},
        ItemCase{"text without wrap cuts a long line and breaks at CR LF",
                 [](TPRPanel& p) {
                     auto* t = p.Add<TPRText>("Text");
                     // The width of 30 holds five Gothic-12 characters of 6 points, so
                     // "ABCDEFGHIJ" is cut to "ABCDE". The top of 10 gives a baseline of 887 - 10
                     // - 10.2 = 866.8, and the default leading of 14 becomes "14 TL".
                     t->SetBounds(10, 10, 30, 60);
                     t->SetText("ABCDEFGHIJ\r\nXY");
                 },
                 "/F1 12 Tf\n0 0 0 rg\n14 TL\nBT\n10 866.8 Td\n(ABCDE) Tj\nT*\n(XY) Tj\nET\n"},
        ItemCase{"dotted one-pixel line",
                 [](TPRPanel& p) { AddRect(p, 50, 1)->LineStyle = TPenStyle::psDot; },
                 "[3 ] 0 d\n16 882 m\n65 882 l\n0 0 0 RG\n0 w\nS\nn\n"},
        ItemCase{"yellow fill without a visible line",
                 [](TPRPanel& p) {
                     TPRRect* r = AddRect(p, 50, 20);
                     // With no line, the path is only filled ("f"), and no dash pattern is
                     // written.
                     r->LineStyle = TPenStyle::psClear;
                     r->FillColor = clYellow;
                 },
                 "16 882 m\n65 882 l\n65 863 l\n16 863 l\n1 1 0 rg\n0 0 0 RG\n0 w\nh\nf\n"},
        ItemCase{"solid outline", [](TPRPanel& p) { AddRect(p, 50, 20)->SetLineWidth(1); },
                 "[] 0 d\n16 882 m\n65 882 l\n65 863 l\n16 863 l\n0 0 0 RG\n1 w\ns\n"},
        ItemCase{"fill and outline", [](TPRPanel& p) { AddRect(p, 50, 20)->FillColor = 0x0000FF; },
                 "[] 0 d\n16 882 m\n65 882 l\n65 863 l\n16 863 l\n1 0 0 rg\n0 0 0 RG\n0 w\nb\n"},
        ItemCase{"vertical line", [](TPRPanel& p) { AddRect(p, 1, 20); },
                 "[] 0 d\n16 882 m\n16 863 l\n0 0 0 RG\n0 w\nS\nn\n"},
        ItemCase{"neither fill nor line writes nothing",
                 [](TPRPanel& p) { AddRect(p, 50, 20)->LineColor = clNone; }, ""},
        ItemCase{"item not printable writes nothing",
                 [](TPRPanel& p) { AddLabel(p, "Abc", 16, 53, 49)->SetPrintable(false); }, ""}),
    [](const auto& info) {
        // GoogleTest parameter names may hold only letters, digits and underscores, so every other
        // character of What becomes '_'.
        std::string name;
        for (const char* c = info.param.What; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(PReportTest, UnsharedJpegItemGivesEveryPageAnImageOfItsOwn) {
    OnePage p;
    auto* jpeg = p.panel->Add<TPRJpegImage>("PRJpegImage1");
    // With top 24 and height 8 on an 842 page, the image's lower edge is y = 842 - 24 - 8 = 810.
    // Because Stretch is false, it is clipped to its 8 x 8 box.
    jpeg->SetBounds(0, 24, 8, 8);
    jpeg->Stretch = false;
    jpeg->SharedImage = false;
    std::string bytes = ReadFile(std::string(PENDLAR_TEST_DATA) + "/pdf/data/blue-8x8.jpg");
    jpeg->SetPicture(JpegPicture{8, 8, bytes});
    p.report.BeginDoc();
    for (int i = 0; i < 3; ++i)
        p.report.PrintPage(p.page);
    std::string file = p.Save();
    std::set<std::string> names;
    // Collects each "/Name /PRJpegImage1..." line up to its CR LF. The set keeps only distinct
    // names, so three pages that each have their own image give three.
    for (std::size_t at = 0; (at = file.find("/Name /PRJpegImage1", at)) != std::string::npos;) {
        std::size_t end = file.find("\r\n", at);
        names.insert(file.substr(at, end - at));
        at = end;
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_NE(file.find("q\n0 810 8 8 re\nW\nn\n8 0 0 8 0 810 cm\n"), std::string::npos);
    test::ExpectQpdfClean(file);
}

TEST_F(PReportTest, SharedBitmapItemIsOneImageForAllPages) {
    OnePage p;
    auto* image = p.panel->Add<TPRImage>("Logo");
    image->SetBounds(10, 20, 40, 30);
    image->SetPicture(Bitmap(4, 4, PixelFormat::Bits1));
    p.report.BeginDoc();
    p.report.PrintPage(p.page);
    // The cm matrix scales the image to 40 x 30 at x 10 and y = 842 - 20 - 30 = 792.
    EXPECT_EQ(p.Content(), std::string(kFirstLine) + "q\n40 0 0 30 10 792 cm\n/Logo Do\nQ\n");
    p.report.PrintPage(p.page);
    std::string file = p.Save();
    std::size_t count = 0;
    // The search moves one byte past each match. The two printed pages must still hold only one
    // image object.
    for (std::size_t at = 0; (at = file.find("/Subtype /Image", at)) != std::string::npos; ++at)
        ++count;
    EXPECT_EQ(count, 1u);
}

TEST_F(PReportTest, AnnotationCarriesItsLinesTitleAndOpenState) {
    OnePage p;
    auto* note = p.panel->Add<TPRAnnotation>("Note");
    // Rect bottom = 842 - 64 - 30 = 748 and top = 748 + 30 = 778; the right edge is 640 + 100 =
    // 740.
    note->SetBounds(640, 64, 100, 30);
    note->Lines = {"a", "b"};
    note->Caption = "Title";
    note->Opened = true;
    // The lines are joined with a single CR, which the file then writes escaped as \r inside the
    // string.
    EXPECT_EQ(note->ContentsText(), "a\rb");
    p.Print();
    std::string file = p.Save();
    EXPECT_NE(file.find("/Subtype /Text\r\n/Rect [640 748 740 778 ]\r\n/Contents (a\\rb)\r\n"
                        "/T (Title)\r\n/Open true\r\n"),
              std::string::npos);
}

TEST_F(PReportTest, DestinationsCountFromThePageTopAndOutlinesStayInTheirDocument) {
    OnePage p(633, 887);
    p.report.SetUseOutlines(true);
    p.report.BeginDoc();
    p.report.PrintPage(p.page);
    TPRDestination* dest = p.report.CreateDestination();
    // The default destination Top of -10 counts down from the page top, so the PDF top is 887 -
    // (-10) = 897. SetTop(0) gives 887.
    EXPECT_EQ(dest->PdfDestination()->Top(), 897);
    EXPECT_EQ(dest->Top(), -10);
    EXPECT_EQ(dest->Zoom(), 1);
    dest->SetTop(0);
    EXPECT_EQ(dest->PdfDestination()->Top(), 887);
    TPROutlineEntry* entry = p.report.GetOutlineRoot()->AddChild();
    entry->SetTitle("Page 1");
    entry->SetDest(dest);
    EXPECT_EQ(entry->Dest(), dest);

    TPReport other;
    other.SetUseOutlines(true);
    other.BeginDoc();
    TPRPage page;
    other.PrintPage(page);
    // A destination created by another report is refused, and the entry keeps the destination it
    // had.
    ExpectFailure<EPdfInvalidOperation>([&] { entry->SetDest(other.CreateDestination()); },
                                        "SetDest --internal docs are not equal.");
    p.report.SetOpenAction(dest);
    std::string file = p.Save();
    // Both the open action and the outline entry refer to the printed page with /XYZ 0 887 1, the
    // page top at zoom 1.
    EXPECT_NE(file.find("/OpenAction [5 0 R /XYZ 0 887 1 ]"), std::string::npos);
    EXPECT_NE(file.find("/Title (Page 1)\r\n/Parent 2 0 R\r\n/Dest [5 0 R /XYZ 0 887 1 ]"),
              std::string::npos);
}

TEST_F(PReportTest, MetadataSettersFailWhileOpenAndLeaveTheDocumentIntact) {
    OnePage p;
    p.report.SetNonFullScreenPageMode(pmFullScreen);
    // pmFullScreen is not taken as the non-full-screen mode, so the value stays pmUseNone.
    EXPECT_EQ(p.report.NonFullScreenPageMode(), pmUseNone);
    p.report.BeginDoc();
    // Each of these calls is refused while the document is open. The expected text names the
    // setter, spelled "SetKeyWords" for SetKeywords.
    const std::vector<std::pair<std::function<void()>, const char*>> setters = {
        {[&] { p.report.SetAuthor("a"); }, "SetAuthor --invalid operation."},
        {[&] { p.report.SetCreationDate(1); }, "SetCreationDate --invalid operation."},
        {[&] { p.report.SetCreator("c"); }, "SetCreator --invalid operation."},
        {[&] { p.report.SetKeywords("k"); }, "SetKeyWords --invalid operation."},
        {[&] { p.report.SetModDate(1); }, "SetModDate --invalid operation."},
        {[&] { p.report.SetSubject("s"); }, "SetSubject --invalid operation."},
        {[&] { p.report.SetTitle("t"); }, "SetTitle --invalid operation."},
        {[&] { p.report.SetPageLayout(plOneColumn); }, "SetPageLayout --invalid operation."},
        {[&] { p.report.SetPageMode(pmUseThumbs); }, "SetPageMode --invalid operation."},
        {[&] { p.report.SetNonFullScreenPageMode(pmUseThumbs); },
         "SetNonFullScreenPageMode --invalid operation."},
        {[&] { p.report.SetUseOutlines(true); }, "SetUseOutlines --invalid operation."},
        {[&] { p.report.SetViewerPreference({vpFitWindow}); },
         "SetViewerPreference --invalid operation."},
        {[&] { p.report.GetOutlineRoot(); }, "GetOutlineRoot --invalid operation."},
    };
    for (const auto& [call, message] : setters)
        ExpectFailure<EPdfInvalidOperation>(call, message);
    // The refused calls changed nothing: Author stays empty, and the saved file holds "/Author
    // ()".
    EXPECT_EQ(p.report.Author(), "");
    p.report.PrintPage(p.page);
    EXPECT_NE(p.Save().find("/Author ()"), std::string::npos);
}

TEST_F(PReportTest, ClosedReportRefusesDocumentCallsAndAFailedEndLeavesNoFile) {
    OnePage p;
    // On a closed report, EndDoc throws EInvalidOperation, while the other calls throw
    // EPdfInvalidOperation.
    ExpectFailure<EInvalidOperation>([&] { p.report.EndDoc(); }, "document is null..");
    ExpectFailure<EPdfInvalidOperation>([&] { p.report.PrintPage(p.page); },
                                        "PrintPage --invalid operation.");
    ExpectFailure<EPdfInvalidOperation>([&] { p.report.CreateDestination(); },
                                        "CreateDestination --invalid operation.");
    ExpectFailure<EPdfInvalidOperation>([&] { p.report.SetOpenAction(nullptr); },
                                        "SetOpenAction --invalid operation.");

    // No page printed: the writer's own error, and an existing file stays as it was.
    test::WriteFile(p.dir.Path() / "out.pdf", "old");
    p.report.BeginDoc();
    // Ending a document that has no page fails inside the writer, yet it still closes the report
    // and leaves the existing out.pdf as "old".
    ExpectFailure<EPdfInvalidOperation>([&] { p.report.EndDoc(); }, "GetPage --the Page is nil");
    EXPECT_FALSE(p.report.IsOpen());
    EXPECT_EQ(ReadFile(p.dir.Path() / "out.pdf"), "old");
}

} // namespace
} // namespace pendlar
