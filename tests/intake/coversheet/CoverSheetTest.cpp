// The cover-sheet check on whole pages: cover sheets drawn as our printing draws them and
// scanned the way sheet feeders scan them, the sheets of pendlar-tool cover-sheets rendered
// by pdftoppm, and the ordinary pages of a chart, in every form a scanner folder holds.
#include "intake/coversheet/CoverSheet.h"
#include "CoverSheetPages.h"
#include "TempDir.h"
#include "intake/codecs/ImageFile.h"
#include "qrdecode/QRDecode.h"
#include "settings/Registory.h"
#include "util/Sjis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace pendlar {

// For the failure messages; found by argument lookup.
static std::ostream& operator<<(std::ostream& os, CoverSheetKind kind) {
    return os << (kind == CoverSheetKind::Cover        ? "Cover"
                  : kind == CoverSheetKind::Unreadable ? "Unreadable"
                                                       : "NotCover");
}

namespace {

using test::PageKind;
using test::ScanOptions;
using test::Smudge;

enum class Stored { Memory, Jpeg, Tiff, Png, DcmName };

struct Case {
    const char* Name;
    std::function<test::Sheet(const TRegistory&)> Draw;
    ScanOptions Scan;
    Stored Form = Stored::Jpeg;
    CoverSheetKind Kind = CoverSheetKind::NotCover;
    long Patient = 0;
    bool UpsideDown = false;
    std::optional<CoverSheetZone> Frame = std::nullopt; // in pixels of the 200 dpi page
    std::function<void(TRegistory&)> Layout = {};
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.Name;
}

std::function<test::Sheet(const TRegistory&)> Cover(std::string text,
                                                    Smudge smudge = Smudge::None) {
    return [=](const TRegistory& s) { return test::CoverSheet(s, text, smudge); };
}

std::function<test::Sheet(const TRegistory&)> Page(PageKind kind, std::uint64_t seed = 1) {
    return [=](const TRegistory&) { return test::OrdinaryPage(kind, seed); };
}

ScanOptions With(std::function<void(ScanOptions&)> change) {
    ScanOptions o;
    change(o);
    return o;
}

// The verdict on a page in the form a case asks for; files are written the way scanners
// write them and checked from the file.
CoverSheetVerdict Check(const Bitmap& page, Stored form, const TRegistory& settings,
                        const std::optional<CoverSheetZone>& frame) {
    TQRDecode decoder;
    if (form == Stored::Memory)
        return CheckCoverSheet(page, settings, frame, decoder);
    const test::TempDir dir;
    std::optional<std::string> bytes;
    std::string name = "page.jpg";
    ImageSaveOptions options;
    options.JpegQuality = 75;
    switch (form) {
    case Stored::Tiff:
        bytes = EncodeImage(test::Bilevel(page), ImageFormat::Tiff);
        name = "page.tif";
        break;
    case Stored::Png:
        bytes = EncodeImage(page, ImageFormat::Png);
        name = "page.png";
        break;
    case Stored::DcmName:
        bytes = EncodeImage(page, ImageFormat::Jpeg, options);
        name = "page.dcm";
        break;
    default:
        bytes = EncodeImage(page, ImageFormat::Jpeg, options);
        break;
    }
    EXPECT_TRUE(bytes);
    test::WriteFile(dir.Path() / name, bytes.value_or(""));
    return CheckCoverSheetFile(dir.Sjis(name), settings, frame, decoder);
}

class CoverSheetCheckTest : public testing::TestWithParam<Case> {};

TEST_P(CoverSheetCheckTest, GivesTheVerdictOfThePage) {
    const Case& c = GetParam();
    TRegistory settings;
    if (c.Layout)
        c.Layout(settings);
    const Bitmap page = test::Scan(c.Draw(settings), c.Scan);
    const CoverSheetVerdict v = Check(page, c.Form, settings, c.Frame);
    EXPECT_EQ(v.Kind, c.Kind);
    EXPECT_EQ(v.Patient, c.Patient);
    EXPECT_EQ(v.UpsideDown, c.UpsideDown);
}

const ScanOptions kPlain;
const ScanOptions kTurned = With([](ScanOptions& o) {
    o.UpsideDown = true;
    o.AngleDeg = -0.6;
});

INSTANTIATE_TEST_SUITE_P(
    CoverSheets, CoverSheetCheckTest,
    testing::Values(
        Case{"grey_jpeg", Cover("10483"), kPlain, Stored::Jpeg, CoverSheetKind::Cover, 10483},
        Case{"in_memory_150_dpi", Cover("10483"), With([](ScanOptions& o) { o.Dpi = 150; }),
             Stored::Memory, CoverSheetKind::Cover, 10483},
        Case{"colour_jpeg_300_dpi", Cover("10483"), With([](ScanOptions& o) {
                 o.Dpi = 300;
                 o.Colour = true;
             }),
             Stored::Jpeg, CoverSheetKind::Cover, 10483},
        Case{"png", Cover("10483"), kPlain, Stored::Png, CoverSheetKind::Cover, 10483},
        Case{"bilevel_g4", Cover("10483"), With([](ScanOptions& o) { o.AngleDeg = -1; }),
             Stored::Tiff, CoverSheetKind::Cover, 10483},
        Case{"fed_upside_down", Cover("10483"), kTurned, Stored::Jpeg, CoverSheetKind::Cover, 10483,
             true},
        Case{"fed_upside_down_g4", Cover("10483"), kTurned, Stored::Tiff, CoverSheetKind::Cover,
             10483, true},
        // What a sheet feeder and a printer do to a sheet, and a scanner set to another
        // paper size: the zone's margin and the scale taken from the page size hold them.
        Case{"feeder_skew_shift_scale", Cover("10483"), With([](ScanOptions& o) {
                 o.AngleDeg = 1.5;
                 o.ShiftXMm = 4;
                 o.ShiftYMm = -3;
                 o.Scale = 0.97;
             }),
             Stored::Jpeg, CoverSheetKind::Cover, 10483},
        Case{"shifted_10_mm", Cover("10483"), With([](ScanOptions& o) {
                 o.ShiftXMm = -10;
                 o.ShiftYMm = 10;
             }),
             Stored::Jpeg, CoverSheetKind::Cover, 10483},
        Case{"letter_area", Cover("10483"), With([](ScanOptions& o) {
                 o.AreaWidthMm = 215.9;
                 o.AreaHeightMm = 279.4;
             }),
             Stored::Jpeg, CoverSheetKind::Cover, 10483},
        Case{"blur_and_noise", Cover("10483"), With([](ScanOptions& o) {
                 o.BlurPx = 1.4;
                 o.Noise = 12;
             }),
             Stored::Jpeg, CoverSheetKind::Cover, 10483},
        Case{"low_contrast", Cover("10483"), With([](ScanOptions& o) {
                 o.Ink = 165;
                 o.Paper = 210;
             }),
             Stored::Jpeg, CoverSheetKind::Cover, 10483},
        Case{"layout_top_right_pxmag_3", Cover("31415926"), kTurned, Stored::Jpeg,
             CoverSheetKind::Cover, 31415926, true, std::nullopt,
             [](TRegistory& s) {
                 s.QRCodeImage.Left = 470;
                 s.QRCodeImage.Top = 30;
                 s.QRCodeImage.Pxmag = 3;
             }},
        // The drawn frame is the zone: around the symbol it reads, elsewhere it does not.
        Case{"drawn_frame", Cover("10483"), kPlain, Stored::Jpeg, CoverSheetKind::Cover, 10483,
             false, CoverSheetZone{140, 160, 300, 320}},
        Case{"drawn_frame_elsewhere", Cover("10483"), kPlain, Stored::Jpeg,
             CoverSheetKind::NotCover, 0, false, CoverSheetZone{900, 160, 1100, 320}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// The number rule of the intake's QR read, narrowed to what a patient number is.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CoverSheetCheckTest,
    testing::Values(
        Case{"one", Cover("1"), kPlain, Stored::Memory, CoverSheetKind::Cover, 1},
        Case{"largest", Cover("99999999"), kPlain, Stored::Memory, CoverSheetKind::Cover, 99999999},
        Case{"leading_zeros", Cover("00123"), kPlain, Stored::Memory, CoverSheetKind::Cover, 123},
        Case{"zero", Cover("0000"), kPlain, Stored::Memory, CoverSheetKind::Unreadable},
        Case{"too_large", Cover("100000000"), kPlain, Stored::Memory, CoverSheetKind::Unreadable},
        Case{"letters", Cover("12a"), kPlain, Stored::Memory, CoverSheetKind::Unreadable},
        Case{"blank_before", Cover(" 123"), kPlain, Stored::Memory, CoverSheetKind::Unreadable},
        Case{"sign", Cover("+123"), kPlain, Stored::Memory, CoverSheetKind::Unreadable},
        Case{"hexadecimal", Cover("$1F"), kPlain, Stored::Memory, CoverSheetKind::Unreadable},
        // Finders intact, data beyond correction: a cover sheet, whose number is lost.
        Case{"smudged", Cover("10483", Smudge::Data), kPlain, Stored::Jpeg,
             CoverSheetKind::Unreadable},
        Case{"smudged_upside_down", Cover("10483", Smudge::Data), kTurned, Stored::Tiff,
             CoverSheetKind::Unreadable, 0, true}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    OrdinaryPages, CoverSheetCheckTest,
    testing::Values(
        Case{"blank", Page(PageKind::Blank), kPlain, Stored::Jpeg},
        Case{"text", Page(PageKind::Text), kPlain, Stored::Jpeg},
        Case{"text_upside_down", Page(PageKind::Text, 2), kTurned, Stored::Tiff},
        Case{"table_g4", Page(PageKind::Table), kPlain, Stored::Tiff},
        Case{"handwriting_png", Page(PageKind::Handwriting), kPlain, Stored::Png},
        Case{"photo", Page(PageKind::Photo), With([](ScanOptions& o) { o.Colour = true; }),
             Stored::Jpeg},
        Case{"xray", Page(PageKind::Xray), kPlain, Stored::Jpeg},
        Case{"qr_codes_elsewhere", Page(PageKind::QrElsewhere), kPlain, Stored::Jpeg},
        Case{"qr_codes_elsewhere_upside_down", Page(PageKind::QrElsewhere), kTurned, Stored::Png},
        // Whatever a DICOM file shows, it is not read: the intake's exact extension rule.
        Case{"dcm_name", Cover("10483"), kPlain, Stored::DcmName},
        // A symbol in the zone that holds no patient number, and a grid of ticked boxes,
        // each a finder pattern to any reader: a person must look at them.
        Case{"foreign_symbol_in_the_zone", Page(PageKind::ForeignQr), kPlain, Stored::Jpeg,
             CoverSheetKind::Unreadable},
        // Digits, but not in the version every cover sheet is printed in.
        Case{"foreign_symbol_of_digits", Page(PageKind::ForeignDigits), kPlain, Stored::Jpeg,
             CoverSheetKind::Unreadable},
        Case{"ticked_boxes", Page(PageKind::TickedBoxes), kPlain, Stored::Jpeg,
             CoverSheetKind::Unreadable}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

TEST(CoverSheetFileTest, FilesThatAreNoPicturesAreNoCoverSheets) {
    const test::TempDir dir;
    test::WriteFile(dir.Path() / "cut.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));
    test::WriteFile(dir.Path() / "text.png", "not a picture");
    const TRegistory settings;
    TQRDecode decoder;
    for (const char* name : {"cut.jpg", "text.png", "missing.jpg"})
        EXPECT_EQ(CheckCoverSheetFile(dir.Sjis(name), settings, std::nullopt, decoder).Kind,
                  CoverSheetKind::NotCover)
            << name;
    EXPECT_EQ(CheckCoverSheet(Bitmap(), settings, std::nullopt, decoder).Kind,
              CoverSheetKind::NotCover);
}

TEST(CoverSheetZoneTest, DrawnFrameOrTheLayoutsPlaceAlwaysWithinThePage) {
    const TRegistory settings;
    // A4 at 200 dpi: the symbol with its quiet zone lies at 168-303 x 189-324 pixels.
    const CoverSheetZone zone = CoverSheetZoneOf(settings, 1654, 2339, std::nullopt);
    EXPECT_LT(zone.Left, 168 - 60);
    EXPECT_LT(zone.Top, 189 - 60);
    EXPECT_GT(zone.Right, 303 + 60);
    EXPECT_GT(zone.Bottom, 324 + 60);
    // Twice the pixels, twice the zone.
    const CoverSheetZone fine = CoverSheetZoneOf(settings, 3308, 4678, std::nullopt);
    EXPECT_NEAR(fine.Left, 2 * zone.Left, 2);
    EXPECT_NEAR(fine.Bottom, 2 * zone.Bottom, 2);

    EXPECT_EQ(CoverSheetZoneOf(settings, 1654, 2339, CoverSheetZone{10, 20, 300, 400}),
              (CoverSheetZone{10, 20, 300, 400}));
    EXPECT_EQ(CoverSheetZoneOf(settings, 200, 300, CoverSheetZone{-5, 20, 900, 400}),
              (CoverSheetZone{0, 20, 200, 300}));
    EXPECT_EQ(CoverSheetZoneOf(settings, 200, 300, CoverSheetZone{250, 20, 900, 400}),
              CoverSheetZone{});
    // A layout whose symbol lies beyond the page's corner, and a page far smaller.
    TRegistory far;
    far.QRCodeImage.Left = 2000;
    EXPECT_EQ(CoverSheetZoneOf(far, 1654, 2339, std::nullopt), CoverSheetZone{});
    const CoverSheetZone tiny = CoverSheetZoneOf(settings, 40, 30, std::nullopt);
    EXPECT_TRUE(tiny.Left >= 0 && tiny.Top >= 0 && tiny.Right <= 40 && tiny.Bottom <= 30);
    EXPECT_EQ(CoverSheetZoneOf(settings, 0, 0, std::nullopt), CoverSheetZone{});

    // Densities and sizes no dialog accepts, typed into the settings file by hand.
    TRegistory odd;
    odd.PanelDensity = std::nan("");
    odd.PrintDensity = 1e300;
    odd.PageWidth = 0;
    odd.QRCodeImage.Pxmag = 100;
    const CoverSheetZone z = CoverSheetZoneOf(odd, 1654, 2339, std::nullopt);
    EXPECT_TRUE(z.Left >= 0 && z.Top >= 0 && z.Right <= 1654 && z.Bottom <= 2339);
    TQRDecode decoder;
    EXPECT_EQ(CheckCoverSheet(Bitmap(1654, 2339), odd, std::nullopt, decoder).Kind,
              CoverSheetKind::NotCover);
}

// Sheets printed by pendlar-tool cover-sheets (our printing through Qt into a PDF),
// rendered by pdftoppm as a scanner would see them at three resolutions, then scanned
// askew, upside down and bilevel from those renderings.
TEST(CoverSheetPrintTest, PrintedSheetsAreFoundAtEveryResolution) {
    std::string help;
    test::RunCommand(std::string(PENDLAR_TOOL) + " help 2>&1", &help);
    if (help.find("cover-sheets") == std::string::npos || !test::HaveProgram("pdftoppm"))
        GTEST_SKIP() << "needs pendlar-tool cover-sheets and pdftoppm";
    const test::TempDir dir;
    const long patients[] = {10483, 7, 99999999};
    std::string list;
    for (long n : patients)
        list += SjisOf(std::to_string(n) + ",患者,男性,1950.1.1,東京都") + "\r\n";
    test::WriteFile(dir.Path() / "patients.txt", list);
    const auto pdf = dir.Path() / "sheets.pdf";
    ASSERT_EQ(test::RunCommand(
                  std::string(PENDLAR_TOOL) + " cover-sheets --profile '" + dir.Path().string() +
                  "' '" + (dir.Path() / "patients.txt").string() + "' '" + pdf.string() + "' 2>&1"),
              0);

    const TRegistory settings;
    for (int dpi : {150, 200, 300}) {
        const std::string prefix = (dir.Path() / ("r" + std::to_string(dpi))).string();
        ASSERT_EQ(test::RunCommand("pdftoppm -gray -png -r " + std::to_string(dpi) + " '" +
                                   pdf.string() + "' '" + prefix + "'"),
                  0);
        for (int page = 1; page <= 3; ++page) {
            const std::string name =
                "r" + std::to_string(dpi) + "-" + std::to_string(page) + ".png";
            const std::optional<Bitmap> rendering = LoadImageFile(dir.Sjis(name));
            ASSERT_TRUE(rendering) << name;
            const long patient = patients[page - 1];
            TQRDecode decoder;
            CoverSheetVerdict v =
                CheckCoverSheetFile(dir.Sjis(name), settings, std::nullopt, decoder);
            EXPECT_EQ(v.Kind, CoverSheetKind::Cover) << name;
            EXPECT_EQ(v.Patient, patient) << name;

            const test::Sheet printed(*rendering, dpi);
            ScanOptions scan;
            scan.AngleDeg = 1.2;
            scan.ShiftXMm = 3;
            scan.UpsideDown = page == 2;
            for (Stored form : {Stored::Jpeg, Stored::Tiff}) {
                v = Check(test::Scan(printed, scan), form, settings, std::nullopt);
                EXPECT_EQ(v.Kind, CoverSheetKind::Cover) << name;
                EXPECT_EQ(v.Patient, patient) << name;
                EXPECT_EQ(v.UpsideDown, scan.UpsideDown) << name;
            }
        }
    }
}

} // namespace
} // namespace pendlar
