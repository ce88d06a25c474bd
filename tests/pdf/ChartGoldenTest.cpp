// Golden charts: a fixed chart record with an outpatient and an inpatient header, three
// small page pictures (a JPEG with notes and a bookmark, a PNG with a bookmark only, a PNG
// without either), the default settings and a fixed clock give files whose bytes are
// compared with tests/pdf/golden/chart-outpatient.pdf and chart-inpatient.pdf. The same
// record with every header text as long as the record holds it, and no page pictures, gives
// chart-outpatient-full.pdf and chart-inpatient-full.pdf.
//
// To regenerate the files after a deliberate change (render and look at them before
// committing: pdftoppm -r 60 -png FILE page):
//
//   PENDLAR_REGENERATE_GOLDEN=1 BUILD/tests/pdf/pdfchart_tests --gtest_filter='*ChartGolden*'
//
// Independent readers check the same files: qpdf finds them sound, pdftotext gives back
// the patient's name and the captions and finds every text inside its cell, mutool lists
// the bookmarks and the note.
#include "ChartTestSupport.h"
#include "PdfTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <regex>

namespace pendlar {
namespace {

using test::HaveProgram;
using test::RunCommand;
using test::S;
using test::TempDir;

// A rectangle in points from the top left of the page.
struct Area {
    double XMin, YMin, XMax, YMax;
    std::string Text;
    bool Overlaps(const Area& o) const {
        return XMin < o.XMax && o.XMin < XMax && YMin < o.YMax && o.YMin < YMax;
    }
};

std::ostream& operator<<(std::ostream& out, const Area& a) {
    return out << '"' << a.Text << "\" [" << a.XMin << ", " << a.YMin << " - " << a.XMax << ", "
               << a.YMax << "]";
}

// The words pdftotext finds, page by page.
std::vector<std::vector<Area>> WordsOf(const std::string& file) {
    std::string xml;
    EXPECT_EQ(RunCommand("pdftotext -bbox '" + file + "' -", &xml), 0);
    const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" )re"
                          R"re(yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<std::vector<Area>> pages;
    std::size_t at = 0;
    while ((at = xml.find("<page ", at)) != std::string::npos) {
        const std::size_t end = xml.find("</page>", at);
        pages.emplace_back();
        for (std::sregex_iterator it(xml.begin() + static_cast<std::ptrdiff_t>(at),
                                     xml.begin() + static_cast<std::ptrdiff_t>(end), word),
             last;
             it != last; ++it) {
            const std::smatch& m = *it;
            pages.back().push_back(
                {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5].str()});
        }
        at = end;
    }
    return pages;
}

// The lines a header page draws (box edges and single lines), as the areas their strokes
// cover on the page. A rectangle's stroke runs through its first and last pixel row and
// column; the layout panel stands 33 from the page's top left (margin and bevel).
std::vector<Area> LinesOf(const HeaderPageDesign& design) {
    constexpr double kPanel = 33;
    std::vector<Area> lines;
    for (const LayoutItem& item : design.Items) {
        if (item.Kind != LayoutKind::Box && item.Kind != LayoutKind::Line &&
            item.Kind != LayoutKind::DottedLine)
            continue;
        const double half = item.LineWidth / 2;
        const double left = kPanel + item.Left, top = kPanel + item.Top;
        const double right = left + std::max(item.Width - 1, 0);
        const double bottom = top + std::max(item.Height - 1, 0);
        auto across = [&](double y) { lines.push_back({left, y - half, right, y + half, "-"}); };
        auto down = [&](double x) { lines.push_back({x - half, top, x + half, bottom, "|"}); };
        if (item.Width > 1)
            across(top);
        if (item.Height > 1)
            down(left);
        if (item.Width > 1 && item.Height > 1) {
            across(bottom);
            down(right);
        }
    }
    return lines;
}

std::filesystem::path GoldenPath(const char* name) {
    return std::filesystem::path(PENDLAR_TEST_DATA) / "pdf" / "golden" / name;
}

struct GoldenCase {
    const char* File;
    int HeaderOut;
    bool Full;         // every header text at its capacity, no page pictures
    const char* Title; // the page title pdftotext must find
};

class ChartGoldenTest : public test::FixedClock, public ::testing::WithParamInterface<GoldenCase> {
protected:
    std::string ComposeGolden() {
        ChartPdfData data;
        data.Lists = test::BuiltInLookups();
        TRegistory settings = test::ChartSettings(scanner_, GetParam().HeaderOut);
        if (GetParam().Full) {
            data.Chart = test::FullRecord();
            return test::Compose(settings, data, out_);
        }
        data.Chart = test::SampleRecord();
        test::WritePicture(scanner_, "0001.jpg", test::PagePicture(160, 120));
        test::WritePicture(scanner_, "0002.png", test::PagePicture(120, 150, {150, 20, 20}));
        test::WritePicture(scanner_, "0003.png", test::PagePicture(96, 64, {20, 110, 40}));
        data.Pages = {{"0001.jpg", {S("初診時の紹介状"), S("要確認")}, S("紹介状")},
                      {"0002.png", {}, S("検査結果")},
                      {"0003.png", {}, {}}};
        settings.FirstPage = true;
        return test::Compose(settings, data, out_);
    }

    TempDir scanner_, out_;
};

TEST_P(ChartGoldenTest, MatchesTheCommittedFile) {
    const std::string pdf = ComposeGolden();
    const std::filesystem::path golden = GoldenPath(GetParam().File);
    if (std::getenv("PENDLAR_REGENERATE_GOLDEN")) {
        test::WriteFile(golden, pdf);
        GTEST_SKIP() << "wrote " << golden;
    }
    const std::string expected = test::ReadFile(golden);
    ASSERT_FALSE(expected.empty()) << "missing " << golden;
    if (pdf != expected) {
        const std::filesystem::path actual = out_.Path() / "actual.pdf";
        ADD_FAILURE() << "the chart differs from " << golden << " (" << pdf.size() << " bytes, "
                      << expected.size() << " expected)";
        // Kept where a reviewer can render it.
        std::filesystem::copy_file(out_.Path() / "chart.pdf",
                                   std::filesystem::temp_directory_path() /
                                       (std::string("actual-") + GetParam().File),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

TEST_P(ChartGoldenTest, IndependentReadersFindTheChart) {
    const std::string pdf = ComposeGolden();
    test::ExpectQpdfClean(pdf);
    const std::string file = (out_.Path() / "chart.pdf").string();
    if (HaveProgram("pdftotext")) {
        std::string text;
        ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 '" + file + "' -", &text), 0);
        // The full name of 40 bytes is printed whole, only smaller.
        const char* name =
            GetParam().Full ? "寿限無寿限無寿限無寿限無寿限無寿限無寿限" : "山田 太郎";
        for (const char* expected : {GetParam().Title, name, "患者氏名", "生年月日", "【既往歴】",
                                     "高血圧症", "血液型(A", "1月"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    if (HaveProgram("mutool") && !GetParam().Full) {
        std::string outline, annotation;
        ASSERT_EQ(RunCommand("mutool show '" + file + "' outline 2>/dev/null", &outline), 0);
        EXPECT_NE(outline.find("紹介状"), std::string::npos) << outline;
        EXPECT_NE(outline.find("検査結果"), std::string::npos) << outline;
        ASSERT_EQ(RunCommand("mutool show '" + file + "' trailer/Root/OpenAction 2>/dev/null",
                             &annotation),
                  0);
        EXPECT_NE(annotation.find("/XYZ 0 1000 1"), std::string::npos) << annotation;
    }
}

TEST_P(ChartGoldenTest, EveryTextStaysInsideItsCell) {
    if (!HaveProgram("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    ComposeGolden();
    const std::vector<std::vector<Area>> pages = WordsOf((out_.Path() / "chart.pdf").string());
    const HeaderPageDesign* designs[] = {
        GetParam().HeaderOut == 1 ? &GairaiDesign() : &NyuinDesign(), &NextDesign()};
    ASSERT_GE(pages.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        const std::vector<Area>& words = pages[p];
        const std::vector<Area> lines = LinesOf(*designs[p]);
        EXPECT_GT(words.size(), 30u) << "page " << p + 1;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // A reader without the font draws a substitute whose ink reaches below the
            // nominal descent: one point more must stay clear of a line under the text.
            Area inked = words[i];
            inked.YMax += 1;
            for (const Area& line : lines)
                EXPECT_FALSE(inked.Overlaps(line))
                    << "page " << p + 1 << ": " << words[i] << " meets the line " << line;
            for (std::size_t j = i + 1; j < words.size(); ++j)
                EXPECT_FALSE(words[i].Overlaps(words[j]))
                    << "page " << p + 1 << ": " << words[i] << " overlaps " << words[j];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Charts, ChartGoldenTest,
    ::testing::Values(GoldenCase{"chart-outpatient.pdf", 1, false, "外来カルテ"},
                      GoldenCase{"chart-inpatient.pdf", 2, false, "入院カルテ"},
                      GoldenCase{"chart-outpatient-full.pdf", 1, true, "外来カルテ"},
                      GoldenCase{"chart-inpatient-full.pdf", 2, true, "入院カルテ"}),
    [](const auto& info) {
        return std::string(info.param.HeaderOut == 1 ? "Outpatient" : "Inpatient") +
               (info.param.Full ? "Full" : "");
    });

} // namespace
} // namespace pendlar
