// Pages of a scanned stack for the cover-sheet check, drawn at run time from fixed seeds.
//
// A page is first a printed sheet (ink on a raster at a printer's resolution), then a scan
// of it: the sheet as a sheet feeder delivers it (turned a little, shifted, scaled, fed
// upside down), blurred by the optics and with sensor noise, at the scanner's resolution.
// Cover sheets are printed the way our cover-sheet printing prints them: the symbol
// control's picture (our encoder, version 1, level L, byte mode, mask 0, drawn from the
// control's top-left corner) enlarged by a whole number of printer dots and put at the
// layout's place, and the text items of the layout as lines of glyphs. Ordinary pages hold
// what charts hold: typed text, tables and forms with ticked boxes, photographs, X-ray
// films, handwriting, and pages that carry a QR code of their own.
#pragma once

#include "util/Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pendlar {
class TRegistory;
}

namespace pendlar::test {

// A printed sheet: ink coverage from 0 (paper) to 1 (full ink) on a raster of Dpi dots per
// inch; 210 × 297 mm unless made otherwise.
class Sheet {
public:
    Sheet(double widthMm = 210, double heightMm = 297, int dpi = 300);
    // A sheet printed elsewhere and rendered at `dpi` (a PDF of our cover-sheet printing
    // through pdftoppm): its ink is whatever is darker than white.
    Sheet(const Bitmap& rendering, int dpi);

    int Dpi() const { return dpi_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    double WidthMm() const { return widthMm_; }
    double HeightMm() const { return heightMm_; }
    float At(int x, int y) const { return ink_[static_cast<std::size_t>(y) * width_ + x]; }

    // Ink over a rectangle (millimetres from the sheet's top-left corner), with the share
    // of every dot it covers; `ink` below 1 is a grey tone, 0 paints paper over ink.
    void Fill(double x, double y, double w, double h, float ink = 1);
    // A stroke of `width` mm between two points, with round ends.
    void Line(double x0, double y0, double x1, double y1, double width, float ink = 1);
    // The outline of a rectangle, the stroke inside it.
    void Frame(double x, double y, double w, double h, double stroke, float ink = 1);
    // A line of made-up glyphs of `size` mm in the manner of Japanese print: strokes,
    // boxes, and now and then a glyph such as 回 or ■; `bold` thickens them.
    void Glyphs(double x, double y, int count, double size, bool bold, std::uint64_t seed);
    // Sets the coverage of every dot from a function of its place in mm (for tones): the
    // function is taken every `step` dots and the dots between are interpolated.
    template <typename F> void Tone(F&& coverage, int step = 6) {
        const int gw = width_ / step + 2, gh = height_ / step + 2;
        std::vector<float> grid(static_cast<std::size_t>(gw) * gh);
        for (int j = 0; j < gh; ++j)
            for (int i = 0; i < gw; ++i)
                grid[static_cast<std::size_t>(j) * gw + i] =
                    static_cast<float>(coverage(i * step * 25.4 / dpi_, j * step * 25.4 / dpi_));
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const int i = x / step, j = y / step;
                const float fx = static_cast<float>(x % step) / step;
                const float fy = static_cast<float>(y % step) / step;
                auto g = [&](int a, int b) { return grid[static_cast<std::size_t>(b) * gw + a]; };
                ink_[static_cast<std::size_t>(y) * width_ + x] =
                    (1 - fy) * ((1 - fx) * g(i, j) + fx * g(i + 1, j)) +
                    fy * ((1 - fx) * g(i, j + 1) + fx * g(i + 1, j + 1));
            }
    }

private:
    double widthMm_, heightMm_;
    int dpi_, width_, height_;
    std::vector<float> ink_;
};

// How the symbol of a cover sheet is spoilt before the scan.
enum class Smudge {
    None,
    // Finders, timing and format information intact; most of the data modules under a
    // blot of ink: beyond any correction.
    Data,
};

// The cover sheet of `text` (a patient number as our printing writes it, or any other text
// in the same symbol) with the layout and the printer density of `settings`.
Sheet CoverSheet(const TRegistory& settings, const std::string& text, Smudge smudge = Smudge::None);

enum class PageKind {
    Blank,
    Text,          // typed text from the top of the page, a bold heading in the corner
    Table,         // ruled table with glyphs in its cells
    TickedBoxes,   // a form whose ticked boxes (a square in a box) lie in an even grid
    Photo,         // a colour photograph over most of the page
    Xray,          // an X-ray film: dark ground, light bones, a side marker
    Handwriting,   // pen strokes in lines
    QrElsewhere,   // text and version 1 symbols of patient numbers in the middle and the
                   // bottom-left corner of the page, where no cover sheet has its symbol
    ForeignQr,     // a larger symbol holding a web address where a cover sheet's symbol is
    ForeignDigits, // a version 2 symbol holding digits alone, in the same place
};

const char* KindName(PageKind kind);

Sheet OrdinaryPage(PageKind kind, std::uint64_t seed);

struct ScanOptions {
    int Dpi = 200;
    double AngleDeg = 0;               // the sheet turned clockwise on the glass
    double ShiftXMm = 0, ShiftYMm = 0; // the sheet moved right and down
    double Scale = 1;                  // the print enlarged (a printer that fits the page)
    bool UpsideDown = false;           // fed turned by 180 degrees
    double BlurPx = 0.6;               // Gaussian sigma of the optics
    double Noise = 4;                  // sigma of the sensor noise, grey levels
    int Ink = 30, Paper = 235;         // grey levels of full ink and of paper
    bool Colour = false;               // an Rgb24 page (ink a little blue, paper a little warm)
    // The scanned area when it is not the sheet's (a scanner set to another paper size).
    double AreaWidthMm = 0, AreaHeightMm = 0;
    std::uint64_t Seed = 1;
};

// The sheet as the scanner gives it: a Bits8 grey page, or Rgb24 with Colour.
Bitmap Scan(const Sheet& sheet, const ScanOptions& options);

// A bilevel (Bits1) page from a grey or colour one, as a scanner set to black and white
// (or a fax) makes it: dark below the middle of ink and paper.
Bitmap Bilevel(const Bitmap& page, int threshold = 128);

} // namespace pendlar::test
