// The blank-page detector on its corpus (every near-blank page kept, at least 95 % of the
// blank backs left out) and on small drawn pages for the rules one at a time: pages it
// cannot judge, pixel formats, sizes and aspects, punch holes, the frame, coloured ink and
// the threshold itself.
#include "intake/blank/BlankPage.h"

#include "BlankCorpus.h"
#include "intake/codecs/ImageFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

namespace pendlar {
namespace test {
// Test names and failure messages name the kind rather than its bytes.
void PrintTo(PageKind kind, std::ostream* os) {
    *os << KindName(kind);
}
} // namespace test

namespace {

using test::CorpusPage;
using test::KindName;
using test::PageKind;

// One line of the figures table: how many pages of a kind were left out and kept, and the
// range of their scores.
struct Figures {
    int LeftOut = 0, Kept = 0;
    double Lowest = 1e9, Highest = 0;
    void Add(const BlankPageVerdict& v) {
        ++(v.Blank ? LeftOut : Kept);
        Lowest = std::min(Lowest, v.Score);
        Highest = std::max(Highest, v.Score);
    }
};

void PrintFigures(PageKind kind, const Figures& f) {
    std::printf("%-38s left out %2d  kept %2d  scores %7.2f to %7.2f\n", KindName(kind), f.LeftOut,
                f.Kept, f.Lowest, f.Highest);
}

TEST(BlankPageCorpus, AtLeast95PercentOfBlankBacksAreLeftOut) {
    int leftOut = 0, total = 0;
    for (PageKind kind : test::AllPageKinds()) {
        if (!test::IsBlankKind(kind))
            continue;
        Figures f;
        for (int i = 0; i < test::kCorpusPagesPerKind; ++i) {
            const CorpusPage page = test::MakeCorpusPage(kind, i);
            const BlankPageVerdict v = AssessPage(page.Image);
            f.Add(v);
            if (!v.Blank)
                std::printf("  kept: %s #%d (%s): score %.2f%s\n", KindName(kind), i,
                            page.Description.c_str(), v.Score, v.Judged ? "" : ", not judged");
        }
        PrintFigures(kind, f);
        leftOut += f.LeftOut;
        total += f.LeftOut + f.Kept;
    }
    EXPECT_GE(leftOut * 100, total * 95) << leftOut << " of " << total << " left out";
}

class NearBlankPages : public testing::TestWithParam<PageKind> {};

TEST_P(NearBlankPages, AreAllKept) {
    Figures f;
    for (int i = 0; i < test::kCorpusPagesPerKind; ++i) {
        const CorpusPage page = test::MakeCorpusPage(GetParam(), i);
        const BlankPageVerdict v = AssessPage(page.Image);
        f.Add(v);
        EXPECT_FALSE(v.Blank) << KindName(GetParam()) << " #" << i << " (" << page.Description
                              << ") left out with score " << v.Score;
    }
    PrintFigures(GetParam(), f);
}

std::string KindId(const testing::TestParamInfo<PageKind>& info) {
    static const char* const kIds[] = {"PenLine", "PencilLine", "Signature",
                                       "Stamp",   "PageNumber", "TypedLine"};
    return kIds[info.index];
}

INSTANTIATE_TEST_SUITE_P(Corpus, NearBlankPages,
                         testing::Values(PageKind::PenLine, PageKind::PencilLine,
                                         PageKind::Signature, PageKind::Stamp, PageKind::PageNumber,
                                         PageKind::TypedLine),
                         KindId);

// Small drawn pages. Lengths are in pixels of a page at 150 dpi (about 6 pixels per mm).
constexpr double kPerMm = 150 / 25.4;

Bitmap Paper(int w, int h, Rgb paper = {240, 240, 240}) {
    Bitmap page(w, h, PixelFormat::Rgb24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            page.SetPixel(x, y, paper);
    return page;
}

void FillRect(Bitmap& page, int x0, int y0, int x1, int y1, Rgb ink) {
    for (int y = std::max(0, y0); y < std::min(y1, page.Height()); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, page.Width()); ++x)
            page.SetPixel(x, y, ink);
}

void FillDisc(Bitmap& page, double cx, double cy, double r, Rgb ink) {
    for (int y = std::max(0, int(cy - r)); y <= std::min(page.Height() - 1, int(cy + r)); ++y)
        for (int x = std::max(0, int(cx - r)); x <= std::min(page.Width() - 1, int(cx + r)); ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r)
                page.SetPixel(x, y, ink);
}

// A line of small "characters" 3 mm high, 2 pixels thick, starting at (x, y).
void TypedWord(Bitmap& page, int x, int y, int characters, Rgb ink = {30, 30, 30}) {
    const int size = static_cast<int>(3 * kPerMm);
    for (int k = 0; k < characters; ++k, x += size + 4) {
        FillRect(page, x, y, x + 2, y + size, ink);
        FillRect(page, x, y + size / 2, x + size, y + size / 2 + 2, ink);
        FillRect(page, x + size - 2, y, x + size, y + size, ink);
    }
}

Bitmap ToFormat(const Bitmap& rgb, PixelFormat format) {
    if (format == PixelFormat::Rgb24)
        return rgb;
    Bitmap out(rgb.Width(), rgb.Height(), format);
    const int levels = 1 << BitsPerPixel(format);
    for (int y = 0; y < rgb.Height(); ++y)
        for (int x = 0; x < rgb.Width(); ++x) {
            const Rgb p = rgb.Pixel(x, y);
            const int grey = (299 * p.R + 587 * p.G + 114 * p.B) / 1000;
            const int index =
                format == PixelFormat::Bits1 ? grey >= 128 : grey * (levels - 1) / 255;
            std::uint8_t* row = out.Row(y);
            if (format == PixelFormat::Bits8)
                row[x] = static_cast<std::uint8_t>(index);
            else if (format == PixelFormat::Bits4)
                row[x / 2] |= static_cast<std::uint8_t>(index << (x % 2 ? 0 : 4));
            else
                row[x / 8] |= static_cast<std::uint8_t>(index << (7 - x % 8));
        }
    return out;
}

TEST(BlankPage, PagesItCannotJudgeAreKept) {
    struct Case {
        const char* What;
        Bitmap Page;
    };
    Bitmap negative = Paper(1240, 1754, {20, 20, 20});
    TypedWord(negative, 300, 400, 8, {250, 250, 250});
    Bitmap halfShaded = Paper(1240, 1754);
    FillRect(halfShaded, 0, 0, 1240, 1000, {170, 170, 170});
    Bitmap photo(1240, 1754, PixelFormat::Bits8);
    for (int y = 0; y < photo.Height(); ++y)
        for (int x = 0; x < photo.Width(); ++x)
            photo.Row(y)[x] = static_cast<std::uint8_t>((x / 5 + y / 7) % 200 + 30);
    const Case cases[] = {
        {"empty", Bitmap()},
        {"a thumbnail", Paper(64, 90)},
        {"shorter than the smallest side", Paper(599, 1200)},
        {"a narrow strip", Paper(4000, 300)},
        {"a black page", Paper(1240, 1754, {0, 0, 0})},
        {"a negative", std::move(negative)},
        {"a page mostly shaded", std::move(halfShaded)},
        {"a photograph", std::move(photo)},
    };
    for (const Case& c : cases) {
        const BlankPageVerdict v = AssessPage(c.Page);
        EXPECT_FALSE(v.Judged) << c.What;
        EXPECT_FALSE(v.Blank) << c.What;
    }
}

// The same page in every pixel format the loaders deliver, and in sizes and aspects from a
// postcard to a long strip, gets the same verdict.
TEST(BlankPage, VerdictDoesNotDependOnFormatSizeOrAspect) {
    const int sizes[][2] = {{1240, 1754}, {1754, 1240}, {2480, 3508}, {900, 900}, {3000, 600}};
    const PixelFormat formats[] = {PixelFormat::Rgb24, PixelFormat::Bits8, PixelFormat::Bits4,
                                   PixelFormat::Bits1};
    for (const auto& size : sizes) {
        const Bitmap blank = Paper(size[0], size[1]);
        Bitmap marked = blank;
        TypedWord(marked, size[0] / 3, size[1] / 2, 2);
        for (PixelFormat format : formats) {
            const std::string what = std::to_string(size[0]) + " x " + std::to_string(size[1]) +
                                     ", " + std::to_string(BitsPerPixel(format)) + " bits";
            const BlankPageVerdict b = AssessPage(ToFormat(blank, format));
            EXPECT_TRUE(b.Judged && b.Blank) << what << ": plain paper, score " << b.Score;
            const BlankPageVerdict m = AssessPage(ToFormat(marked, format));
            EXPECT_TRUE(m.Judged && !m.Blank) << what << ": two characters, score " << m.Score;
        }
    }
}

// A G4 page may say that 0 is white: the palette, not the bit, says what is ink.
TEST(BlankPage, ReadsIndexedPagesThroughTheirPalette) {
    Bitmap page(1240, 1754, PixelFormat::Bits1);
    page.Palette() = {0xFFFFFF, 0x000000};
    EXPECT_TRUE(AssessPage(page).Blank);
    for (int y = 800; y < 800 + 18; ++y)
        for (int x = 400; x < 440; ++x)
            if (x < 403 || y < 803 || x >= 437)
                page.Row(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    const BlankPageVerdict v = AssessPage(page);
    EXPECT_EQ(v.PaperLevel, 255);
    EXPECT_FALSE(v.Blank) << v.Score;
}

// A round blob of a punch hole's size, filled or a ring, is a hole near an edge and a mark
// elsewhere.
TEST(BlankPage, PunchHolesAreIgnoredOnlyNearAnEdge) {
    const double r = 3 * kPerMm;
    struct Case {
        const char* Where;
        double X, Y;
        bool Blank;
    };
    const Case cases[] = {
        {"12 mm from the left edge", 12 * kPerMm, 500, true},
        {"12 mm from the right edge", 1240 - 12 * kPerMm, 1300, true},
        {"12 mm from the top edge", 620, 12 * kPerMm, true},
        {"in the middle of the page", 620, 877, false},
    };
    enum Look { DarkBacking, GreyBacking, Rim };
    for (const Case& c : cases) {
        for (Look look : {DarkBacking, GreyBacking, Rim}) {
            Bitmap page = Paper(1240, 1754);
            FillDisc(page, c.X, c.Y, r, look == DarkBacking ? Rgb{25, 25, 25} : Rgb{150, 150, 150});
            if (look == Rim)
                FillDisc(page, c.X, c.Y, r - 3, {240, 240, 240});
            const BlankPageVerdict v = AssessPage(page);
            EXPECT_EQ(v.Blank, c.Blank) << c.Where << ", look " << look << ": score " << v.Score;
        }
    }
}

// What reaches the edge of the image is the scan's frame, however far it reaches in; a mark
// that does not touch it still counts beside it.
TEST(BlankPage, TheFrameIsIgnoredButNotWhatLiesBesideIt) {
    Bitmap page = Paper(1240, 1754);
    FillRect(page, 0, 0, 1240, 90, {30, 30, 30});       // a wide dark band along the top
    FillRect(page, 0, 0, 60, 1754, {60, 60, 60});       // and the left edge
    FillRect(page, 700, 0, 702, 1754, {190, 190, 190}); // a line of dust on the glass
    EXPECT_TRUE(AssessPage(page).Blank);
    TypedWord(page, 300, 130, 1);
    EXPECT_FALSE(AssessPage(page).Blank);
}

// Ink is measured against the paper's own tone, channel by channel: grey paper is paper,
// and a yellow highlighter, which hardly darkens the page in grey, still takes away blue.
TEST(BlankPage, InkIsMeasuredAgainstThePapersOwnColour) {
    Bitmap grey = Paper(1240, 1754, {185, 185, 185});
    EXPECT_TRUE(AssessPage(grey).Blank);
    EXPECT_EQ(AssessPage(grey).PaperLevel, 185);
    FillRect(grey, 500, 800, 700, 802, {140, 140, 140});
    EXPECT_FALSE(AssessPage(grey).Blank);

    Bitmap marked = Paper(1240, 1754, {250, 250, 250});
    FillRect(marked, 400, 900, 800, 920, {250, 240, 90});
    EXPECT_FALSE(AssessPage(marked).Blank);
}

// The score is what the threshold is compared with, weighed towards the centre: the same
// mark scores more in the middle than near a margin, and a threshold above a page's score
// makes it blank. A threshold of 0 calls nothing blank, not even plain paper.
TEST(BlankPage, ThresholdAndCentreWeight) {
    Bitmap centre = Paper(1240, 1754), margin = Paper(1240, 1754);
    TypedWord(centre, 600, 870, 1);
    TypedWord(margin, 600, 1754 - static_cast<int>(15 * kPerMm), 1);
    const double inCentre = AssessPage(centre).Score, nearMargin = AssessPage(margin).Score;
    EXPECT_GT(inCentre, nearMargin * 1.5);
    EXPECT_GT(nearMargin, kDefaultBlankThreshold);

    const int above = static_cast<int>(std::ceil(inCentre)) + 1;
    EXPECT_TRUE(AssessPage(centre, {above}).Blank);
    EXPECT_FALSE(AssessPage(centre, {above - 2}).Blank);
    const BlankPageVerdict plain = AssessPage(Paper(1240, 1754), {0});
    EXPECT_TRUE(plain.Judged);
    EXPECT_FALSE(plain.Blank);
    EXPECT_EQ(plain.Score, 0);
}

// Page files are judged as the intake decodes them (a JPEG at a reduced scale); what the
// loaders cannot read is never called blank, so the intake still reports it.
TEST(BlankPageFile, JudgesPagesAsDecodedFromTheirFiles) {
    test::TempDir dir;
    struct Case {
        const char* Name;
        PageKind Kind;
        bool Blank;
    };
    const Case cases[] = {
        {"noise.jpg", PageKind::Noise, true},
        {"show-through.png", PageKind::ShowThrough, true},
        {"punch-holes.tif", PageKind::PunchHoles, true},
        {"pencil.jpg", PageKind::PencilLine, false},
        {"page-number.png", PageKind::PageNumber, false},
        {"stamp.tif", PageKind::Stamp, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Sjis(c.Name);
        ASSERT_TRUE(SaveImageFile(test::MakeCorpusPage(c.Kind, 0).Image, path, {80})) << c.Name;
        const BlankPageVerdict v = AssessPageFile(path);
        EXPECT_TRUE(v.Judged) << c.Name;
        EXPECT_EQ(v.Blank, c.Blank) << c.Name << ": score " << v.Score;
    }

    const std::string whole = test::ReadFile(dir.Path() / "noise.jpg");
    std::string dicom(128, '\0');
    dicom += "DICM";
    const std::pair<const char*, std::string> unreadable[] = {
        {"empty.jpg", ""},
        {"cut.jpg", whole.substr(0, 300)},
        {"image.dcm", dicom},
    };
    for (const auto& [name, bytes] : unreadable) {
        test::WriteFile(dir.Path() / name, bytes);
        const BlankPageVerdict v = AssessPageFile(dir.Sjis(name));
        EXPECT_FALSE(v.Judged || v.Blank) << name;
    }
    EXPECT_FALSE(AssessPageFile(dir.Sjis("missing.jpg")).Judged);
}

} // namespace
} // namespace pendlar
