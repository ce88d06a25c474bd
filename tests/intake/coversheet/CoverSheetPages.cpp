/*
 * Builds synthetic paper pages and simulates scanning them, so tests can run on repeatable images.
 * A Sheet is a plane of ink cover per printer dot, 0 for bare paper and 1 for full ink; Fill,
 * Line, Frame and Glyphs blend rectangles, strokes and glyph-like marks into it, with every
 * coordinate in millimetres. CoverSheet lays out a QR symbol and captions from the settings, and
 * OrdinaryPage draws other kinds of page. Scan maps a sheet through shift, turn, scale and flip,
 * then blurs, adds noise and sets paper and ink levels to give a Bitmap. Bilevel reduces that
 * Bitmap to one bit per pixel. Every random choice comes from a seeded Random, so the same seed
 * always gives the same page.
 */
#include "CoverSheetPages.h"

#include "qrcode/CoverSheetGeometry.h"
#include "qrcode/QRCodeCore.h"
#include "settings/Registory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pendlar::test {
namespace {

// Sheet coordinates are millimetres and resolutions are per inch, so this converts between the
// two.
constexpr double kMmPerInch = 25.4;

// splitmix64: fixed by its few lines, so every run and every library draws the same pages,
// and fast enough for a noise value per pixel.
class Random {
public:
    // The seed is the whole state, so two generators with equal seeds draw the same sequence.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Advances the state by a fixed odd step and scrambles a copy of it with two
    // xor-shift-multiply rounds and a final xor-shift.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits times 2^-53 give a double in [0, 1), so the result lies in [low, high) and
    // never reaches high.
    double Uniform(double low, double high) {
        return low + (high - low) * (static_cast<double>(Next() >> 11) * 0x1.0p-53);
    }
    // Takes the draw modulo the number of values; Integer(5, 30) spans 26 values, from 5 to 30.
    int Integer(int low, int high) { // low..high inclusive
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    // Four uniforms sum to mean 2 and variance 1/3, so subtracting 2 and scaling by √3 gives mean
    // 0 and variance 1, bounded to about ±3.46.
    double Normal() { // the sum of four uniform values, near enough for sensor noise
        double sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += Uniform(0, 1);
        return (sum - 2) * std::sqrt(3.0);
    }

private:
    std::uint64_t state_;
};

// The picture a symbol control draws: our encoder at module size `pxmag`, from the
// top-left corner of a control of `side` pixels, quiet zone included.
Bitmap SymbolPicture(const std::string& text, int version, int level, int emode, int mask, int side,
                     int pxmag) {
    // The symbol is switched off while the parameters are set and switched on again last, so all
    // of them are in place when it is enabled.
    QRCodeCore core;
    core.SetSymbolEnabled(false);
    core.SetMatch(false);
    core.SetControlSize(side, side);
    core.SetVersion(version);
    core.SetEclevel(level);
    core.SetEmode(emode);
    core.SetMasktype(mask);
    core.SetPxmag(pxmag);
    core.SetCode(text);
    core.SetSymbolEnabled(true);
    return core.Picture();
}

// Every dark pixel of `picture` as a square of `pixelMm` on the sheet, the picture's
// top-left corner at (x, y); a picture with nothing drawn leaves the sheet as it is.
void Print(Sheet& sheet, const Bitmap& picture, double x, double y, double pixelMm) {
    // Pixels with red at or above 128 count as paper; a row's consecutive dark pixels are merged
    // into one Fill, so a long dark run costs one call, not one per pixel.
    for (int j = 0; j < picture.Height(); ++j)
        for (int i = 0; i < picture.Width();) {
            if (picture.Pixel(i, j).R >= 128) {
                ++i;
                continue;
            }
            int run = 1;
            while (i + run < picture.Width() && picture.Pixel(i + run, j).R < 128)
                ++run;
            sheet.Fill(x + i * pixelMm, y + j * pixelMm, run * pixelMm, pixelMm);
            i += run;
        }
}

// A version 1 symbol of `text` as other programs print one: module `moduleMm`, on a white
// patch that holds its quiet zone.
void PrintSymbol(Sheet& sheet, const std::string& text, int version, double x, double y,
                 double moduleMm) {
    // 4·version + 17 modules of symbol plus 4 quiet modules on each side; version 1 gives 29, so
    // at 0.6 mm the patch is 17.4 mm square.
    const int side = 4 * version + 17 + 8;
    // Ink 0 blends the patch to bare paper, clearing any text under it before the modules are
    // drawn.
    sheet.Fill(x, y, side * moduleMm, side * moduleMm, 0);
    // Module size 1 makes each picture pixel one module, and Print scales that to moduleMm.
    Print(sheet, SymbolPicture(text, version, 1, -1, -1, side, 1), x, y, moduleMm);
}

// Lines are 1.7 × size apart and start at 20 mm; one in five is short (5–30 glyphs), the rest
// 35–44. Each line's glyph seed is drawn from random, so the page depends only on the caller's
// seed.
void TextLines(Sheet& sheet, double top, double bottom, double size, Random& random) {
    for (double y = top; y + size <= bottom; y += size * 1.7) {
        const int count = random.Chance(0.2) ? random.Integer(5, 30) : random.Integer(35, 44);
        sheet.Glyphs(20, y, count, size, false,
                     static_cast<std::uint64_t>(random.Integer(0, 1 << 30)));
    }
}

// A bold line of 6 to 12 glyphs, each 6.5 mm, starting 18 mm from the left.
void Heading(Sheet& sheet, double y, Random& random) {
    sheet.Glyphs(18, y, random.Integer(6, 12), 6.5, true,
                 static_cast<std::uint64_t>(random.Integer(0, 1 << 30)));
}

// An unnormalised Gaussian with peak 1 at (cx, cy); one radius away along x it is exp(−0.5) ≈
// 0.61.
double Gauss(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return std::exp(-(dx * dx + dy * dy) / 2);
}

} // namespace

// Pixel size comes from millimetres at dpi, rounded; 210 mm at 300 dpi is 2480.3, which rounds to
// 2480. Zero cover everywhere is a blank page.
Sheet::Sheet(double widthMm, double heightMm, int dpi)
    : widthMm_(widthMm), heightMm_(heightMm), dpi_(dpi),
      width_(static_cast<int>(std::lround(widthMm / kMmPerInch * dpi))),
      height_(static_cast<int>(std::lround(heightMm / kMmPerInch * dpi))),
      ink_(static_cast<std::size_t>(width_) * height_, 0.f) {}

// Cover is 1 minus luminance, with weights 30:59:11 summing to 100; hence 25500 = 100·255, mapping
// white to 0 and black to 1.
Sheet::Sheet(const Bitmap& rendering, int dpi)
    : widthMm_(rendering.Width() * kMmPerInch / dpi),
      heightMm_(rendering.Height() * kMmPerInch / dpi), dpi_(dpi), width_(rendering.Width()),
      height_(rendering.Height()), ink_(static_cast<std::size_t>(width_) * height_) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Rgb c = rendering.Pixel(x, y);
            ink_[static_cast<std::size_t>(y) * width_ + x] =
                1.f - static_cast<float>(c.R * 30 + c.G * 59 + c.B * 11) / 25500.f;
        }
}

// Anti-aliases by area: each pixel moves toward ink by the fraction of it the rectangle covers. A
// rectangle covering half of a blank pixel with ink 1 leaves it at 0.5. Pixels outside the sheet
// are clipped away.
void Sheet::Fill(double x, double y, double w, double h, float ink) {
    const double k = dpi_ / kMmPerInch;
    const double x0 = x * k, y0 = y * k, x1 = (x + w) * k, y1 = (y + h) * k;
    const int i0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int i1 = std::min(width_, static_cast<int>(std::ceil(x1)));
    const int j0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int j1 = std::min(height_, static_cast<int>(std::ceil(y1)));
    for (int j = j0; j < j1; ++j) {
        // Vertical overlap of pixel row j, spanning [j, j+1), with [y0, y1].
        const double cy = std::min<double>(j + 1, y1) - std::max<double>(j, y0);
        for (int i = i0; i < i1; ++i) {
            const double cx = std::min<double>(i + 1, x1) - std::max<double>(i, x0);
            float& v = ink_[static_cast<std::size_t>(j) * width_ + i];
            // For coverage up to 1 this is a blend, so repeated fills approach ink without passing
            // it.
            v += (ink - v) * static_cast<float>(cx * cy);
        }
    }
}

// Each pixel centre's distance to the segment decides its cover. The box is padded by the
// half-width plus one pixel so the soft edge fits, then clipped to the sheet.
void Sheet::Line(double x0, double y0, double x1, double y1, double width, float ink) {
    const double k = dpi_ / kMmPerInch;
    const double ax = x0 * k, ay = y0 * k, bx = x1 * k, by = y1 * k, r = width * k / 2;
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    const int i0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - r - 1)));
    const int i1 = std::min(width_, static_cast<int>(std::ceil(std::max(ax, bx) + r + 1)));
    const int j0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - r - 1)));
    const int j1 = std::min(height_, static_cast<int>(std::ceil(std::max(ay, by) + r + 1)));
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) {
            const double px = i + 0.5 - ax, py = j + 0.5 - ay;
            // Projecting onto the segment and clamping t to [0, 1] gives round ends; a zero-length
            // segment falls back to t = 0 and draws a dot of radius r.
            const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0;
            const double d = std::hypot(px - t * dx, py - t * dy);
            // A one-pixel ramp: a centre exactly r from the axis gets cover 0.5, and one at r +
            // 0.5 gets none.
            const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
            if (cover <= 0)
                continue;
            float& v = ink_[static_cast<std::size_t>(j) * width_ + i];
            v += (ink - v) * static_cast<float>(cover);
        }
}

// The side strips begin and end inside the top and bottom strips, so no part of the frame is
// filled twice.
void Sheet::Frame(double x, double y, double w, double h, double stroke, float ink) {
    Fill(x, y, w, stroke, ink);
    Fill(x, y + h - stroke, w, stroke, ink);
    Fill(x, y + stroke, stroke, h - 2 * stroke, ink);
    Fill(x + w - stroke, y + stroke, stroke, h - 2 * stroke, ink);
}

// Glyphs sit in cells 1.05 × size apart, each drawn in a square of 0.84 × size inset by 0.08 ×
// size. Strokes are 13% of size when bold and 7% otherwise. The kind draw picks 4% 回, 2% box with
// block, 2% ■, 8% 口 with stroke, and 84% random strokes.
void Sheet::Glyphs(double x, double y, int count, double size, bool bold, std::uint64_t seed) {
    Random random(seed);
    const double stroke = size * (bold ? 0.13 : 0.07);
    for (int g = 0; g < count; ++g, x += size * 1.05) {
        const double l = x + 0.08 * size, t = y + 0.08 * size, s = 0.84 * size;
        const double kind = random.Uniform(0, 1);
        if (kind < 0.04) { // 回
            Frame(l, t, s, s, stroke);
            Frame(l + 0.3 * s, t + 0.3 * s, 0.4 * s, 0.4 * s, stroke);
        } else if (kind < 0.06) { // a box with a filled square in it
            Frame(l, t, s, s, stroke);
            Fill(l + 0.3 * s, t + 0.3 * s, 0.4 * s, 0.4 * s);
        } else if (kind < 0.08) { // ■
            Fill(l + 0.15 * s, t + 0.15 * s, 0.7 * s, 0.7 * s);
        } else if (kind < 0.16) { // 口 with a stroke or two beside it
            Frame(l + 0.1 * s, t + 0.1 * s, 0.6 * s, 0.6 * s, stroke);
            Line(l + 0.8 * s, t, l + 0.8 * s, t + s, stroke);
        } else {
            // One to four horizontal and one to three vertical strokes, each spanning a random
            // part of the cell.
            const int across = random.Integer(1, 4), down = random.Integer(1, 3);
            for (int i = 0; i < across; ++i) {
                const double yy = t + random.Uniform(0.05, 0.95) * s;
                const double a = random.Uniform(0, 0.4) * s, b = random.Uniform(0.6, 1) * s;
                Line(l + a, yy, l + b, yy, stroke);
            }
            for (int i = 0; i < down; ++i) {
                const double xx = l + random.Uniform(0.1, 0.9) * s;
                const double a = random.Uniform(0, 0.4) * s, b = random.Uniform(0.6, 1) * s;
                Line(xx, t + a, xx, t + b, stroke);
            }
            if (random.Chance(0.5)) // a sweep
                Line(l + random.Uniform(0.3, 0.7) * s, t + 0.3 * s, l + random.Uniform(0, 0.3) * s,
                     t + s, stroke);
        }
    }
}

// Positions in the settings are design dots: ScaleToPrinter turns them into printer dots, and
// dividing by PrintDensity and multiplying by 25.4 gives millimetres. PanelDensity is held to at
// least 1.
Sheet CoverSheet(const TRegistory& settings, const std::string& text, Smudge smudge) {
    Sheet sheet;
    const double print = settings.PrintDensity;
    const double panel = std::max(settings.PanelDensity, 1.0);
    auto mm = [&](int designDots) {
        return ScaleToPrinter(designDots, print, panel) * kMmPerInch / print;
    };
    // The control's picture, enlarged by whole printer dots, from the layout's place.
    const int k = SymbolMagnification(kCoverSymbolArea, print, panel);
    // Each picture pixel is printed as k printer dots, so one module is pxmag · dot mm and the
    // 4-module quiet zone is origin.
    const int pxmag = settings.QRCodeImage.Pxmag;
    const double dot = k * kMmPerInch / print, x = mm(settings.QRCodeImage.Left),
                 y = mm(settings.QRCodeImage.Top);
    // The symbol is version 1 with level 0, emode 2 and mask 0, drawn in a control of
    // kCoverSymbolArea pixels.
    Print(sheet, SymbolPicture(text, 1, 0, 2, 0, kCoverSymbolArea, pxmag), x, y, dot);
    if (smudge == Smudge::Data) {
        // A blot over the lower right of the data, away from the finders, the timing
        // patterns and the format information.
        const double module = pxmag * dot, origin = 4 * module;
        // The blot runs from module (12, 12.5) to (17, 16.5) past the quiet zone; at 7 modules
        // wide it reaches 3.5 modules beyond its ends.
        sheet.Line(x + origin + 12 * module, y + origin + 12.5 * module, x + origin + 17 * module,
                   y + origin + 16.5 * module, 7 * module);
    }

    // The captions and the patient's values.
    const TCoverItemRecord* items[] = {
        &settings.lblIdno,    &settings.lblName,     &settings.lblSex,    &settings.lblBirth,
        &settings.lblAddress, &settings.labelIdno,   &settings.labelName, &settings.labelSex,
        &settings.labelBirth, &settings.labelAddress};
    // Glyph counts for the ten items, in the order of items: five captions, then five values.
    const int lengths[] = {4, 2, 2, 4, 2, 8, 6, 2, 9, 12};
    // Size is in points, so ×25.4/72 gives millimetres; style bit 0 makes it bold. The seed i + 1
    // keeps each item's glyphs the same on every sheet.
    for (int i = 0; i < 10; ++i)
        if (items[i]->Print)
            sheet.Glyphs(mm(items[i]->Left), mm(items[i]->Top), lengths[i],
                         items[i]->Size * kMmPerInch / 72, (items[i]->Style & 1) != 0,
                         static_cast<std::uint64_t>(i + 1));
    return sheet;
}

const char* KindName(PageKind kind) {
    switch (kind) {
    case PageKind::Blank:
        return "blank";
    case PageKind::Text:
        return "text";
    case PageKind::Table:
        return "table";
    case PageKind::TickedBoxes:
        return "ticked boxes";
    case PageKind::Photo:
        return "photo";
    case PageKind::Xray:
        return "X-ray";
    case PageKind::Handwriting:
        return "handwriting";
    case PageKind::QrElsewhere:
        return "QR code elsewhere";
    case PageKind::ForeignQr:
        return "foreign QR code in the zone";
    case PageKind::ForeignDigits:
        return "foreign QR code of digits in the zone";
    }
    // Reached only by a value outside the listed kinds.
    return "?";
}

// Every random choice comes from seed, so one seed always draws the same page.
Sheet OrdinaryPage(PageKind kind, std::uint64_t seed) {
    Sheet sheet;
    Random random(seed);
    switch (kind) {
    case PageKind::Blank:
        sheet.Glyphs(102, 285, 1, 3, false, seed); // a page number
        break;
    case PageKind::Text:
        Heading(sheet, 16, random);
        TextLines(sheet, 30, 280, 3.7, random);
        break;
    case PageKind::Table: {
        Heading(sheet, 16, random);
        const double columns[] = {15, 55, 110, 150, 195};
        const double top = 32, row = 9;
        const int rows = 24;
        // 25 horizontal rules bound 24 rows of 9 mm, and five vertical rules of 0.35 mm bound four
        // text columns.
        for (int r = 0; r <= rows; ++r)
            sheet.Fill(15, top + r * row, 180, 0.35);
        for (double c : columns)
            sheet.Fill(c, top, 0.35, rows * row);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 4; ++c)
                sheet.Glyphs(columns[c] + 2, top + r * row + 2.5, random.Integer(2, 8), 3.7, false,
                             static_cast<std::uint64_t>(random.Integer(0, 1 << 30)));
        break;
    }
    case PageKind::TickedBoxes: {
        // Boxes of 3.5 mm with a 0.5 mm rule; a tick is a filled square of 1.5 mm in the
        // middle: the 1:1:1:3:1:1 rings of a finder pattern, in a grid of equal steps.
        Heading(sheet, 10, random);
        // Across each box: rule 0.5, gap 0.5, tick 1.5, gap 0.5, rule 0.5 mm, on a 10 mm grid of
        // 20 rows and 5 columns, with 60% of boxes ticked.
        for (int r = 0; r < 20; ++r) {
            const double y = 24 + r * 10;
            for (int c = 0; c < 5; ++c) {
                const double x = 18 + c * 10;
                sheet.Frame(x, y, 3.5, 3.5, 0.5);
                if (random.Chance(0.6))
                    sheet.Fill(x + 1, y + 1, 1.5, 1.5);
            }
            sheet.Glyphs(72, y, random.Integer(10, 30), 3.7, false,
                         static_cast<std::uint64_t>(random.Integer(0, 1 << 30)));
        }
        break;
    }
    case PageKind::Photo: {
        struct Blob {
            double X, Y, Rx, Ry, A;
        };
        std::vector<Blob> blobs;
        // Forty Gaussian blobs of amplitude ±0.5 on a base of 0.45; the result is clamped to
        // 0.02–0.98, and outside the 12–198 by 12–250 mm frame the value is 0.
        for (int i = 0; i < 40; ++i)
            blobs.push_back({random.Uniform(15, 195), random.Uniform(20, 240),
                             random.Uniform(5, 40), random.Uniform(5, 40),
                             random.Uniform(-0.5, 0.5)});
        sheet.Tone([&](double x, double y) {
            if (x < 12 || x > 198 || y < 12 || y > 250)
                return 0.0;
            double v = 0.45;
            for (const Blob& b : blobs)
                v += b.A * Gauss(x, y, b.X, b.Y, b.Rx, b.Ry);
            // Fine texture: leaves, fabric, skin.
            v += 0.06 * std::sin(x * 2.1 + std::sin(y * 0.7) * 3) * std::sin(y * 1.7);
            return std::clamp(v, 0.02, 0.98);
        });
        sheet.Glyphs(20, 258, 20, 3.7, false, seed);
        break;
    }
    case PageKind::Xray:
        sheet.Tone([&](double x, double y) {
            // Values are summed Gaussians clamped to 0–1; the dense parts (body, spine, ribs)
            // lower the value from 0.92.
            double v = 0.92;                           // black where the rays met nothing
            v -= 0.35 * Gauss(x, y, 105, 150, 60, 90); // the body
            v += 0.2 * (Gauss(x, y, 75, 130, 22, 45) + Gauss(x, y, 135, 130, 22, 45)); // lungs
            v -= 0.45 * Gauss(x, y, 105, 150, 6, 120);                                 // spine
            for (int r = 0; r < 8; ++r) {                                              // ribs
                const double c = 90 + r * 14;
                v -= 0.2 * Gauss(x, y, 75, c + 0.004 * (x - 75) * (x - 75), 30, 2.2);
                v -= 0.2 * Gauss(x, y, 135, c + 0.004 * (x - 135) * (x - 135), 30, 2.2);
            }
            return std::clamp(v, 0.0, 1.0);
        });
        // The side marker: a white R in the top-left corner.
        sheet.Line(24, 20, 24, 36, 2, 0);
        sheet.Line(24, 20, 31, 22, 2, 0);
        sheet.Line(31, 22, 31, 27, 2, 0);
        sheet.Line(31, 27, 24, 28, 2, 0);
        sheet.Line(26, 28, 32, 36, 2, 0);
        break;
    case PageKind::Handwriting:
        // Baselines are 9 mm apart; the pen moves 0.05–0.35 mm per step.
        for (double base = 22; base < 280; base += 9) {
            double x = 18 + random.Uniform(0, 10);
            const double end = random.Uniform(90, 190);
            double px = x, py = base;
            const double f = random.Uniform(0.9, 1.6), a = random.Uniform(1.5, 3);
            for (double t = 0; x < end; t += 0.08) {
                x += random.Uniform(0.05, 0.35);
                const double y = base - a * std::abs(std::sin(t * f)) + 0.6 * std::sin(t * 3.1);
                const double xx = x + 1.2 * std::cos(t * f * 2);
                // A 3% chance per step jumps the pen 2–5 mm, moving the stroke start without
                // drawing.
                if (random.Chance(0.03)) { // lift the pen between words
                    x += random.Uniform(2, 5);
                    px = x;
                    py = y;
                    continue;
                }
                sheet.Line(px, py, xx, y, 0.5);
                px = xx;
                py = y;
            }
        }
        break;
    case PageKind::QrElsewhere:
        Heading(sheet, 16, random);
        TextLines(sheet, 30, 280, 3.7, random);
        // Three version-1 symbols of digits at 0.5–0.6 mm modules, placed over the text lines.
        PrintSymbol(sheet, "12345", 1, 90, 120, 0.6);
        PrintSymbol(sheet, "67890", 1, 16, 242, 0.5);
        PrintSymbol(sheet, "24680", 1, 176, 12, 0.6);
        break;
    case PageKind::ForeignQr:
        Heading(sheet, 60, random);
        TextLines(sheet, 72, 280, 3.7, random);
        // A version 3 symbol is 29 + 8 = 37 modules with its quiet zone, so 18.5 mm at 0.5 mm.
        PrintSymbol(sheet, "https://lab.example.jp/r?id=88123456", 3, 20, 22, 0.5);
        break;
    case PageKind::ForeignDigits:
        Heading(sheet, 60, random);
        PrintSymbol(sheet, "12345", 2, 20, 22, 0.6);
        break;
    }
    return sheet;
}

Bitmap Scan(const Sheet& sheet, const ScanOptions& o) {
    // A non-positive area size means the whole sheet.
    const double areaW = o.AreaWidthMm > 0 ? o.AreaWidthMm : sheet.WidthMm();
    const double areaH = o.AreaHeightMm > 0 ? o.AreaHeightMm : sheet.HeightMm();
    const int w = static_cast<int>(std::lround(areaW / kMmPerInch * o.Dpi));
    const int h = static_cast<int>(std::lround(areaH / kMmPerInch * o.Dpi));

    // From a pixel of the scan back to the sheet: take the shift off, turn back about the
    // sheet's centre, undo the print's scale, and turn the sheet over when it was fed
    // upside down. The map is affine, so it is stepped along each row.
    const double a = -o.AngleDeg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double cx = sheet.WidthMm() / 2, cy = sheet.HeightMm() / 2;
    const double toDots = sheet.Dpi() / kMmPerInch, pixel = kMmPerInch / o.Dpi;
    const double flip = o.UpsideDown ? -1 : 1;
    // Maps a scan point (u, v) in mm to sheet dot coordinates; the −0.5 turns dot-centre positions
    // into the index space that bilinear sampling uses.
    auto dot = [&](double u, double v, double& x, double& y) {
        const double du = u - o.ShiftXMm - cx, dv = v - o.ShiftYMm - cy;
        x = (flip * (du * c - dv * s) / o.Scale + cx) * toDots - 0.5;
        y = (flip * (du * s + dv * c) / o.Scale + cy) * toDots - 0.5;
    };
    // Three neighbouring pixel centres give the per-column and per-row steps of the affine map.
    double x00, y00, x10, y10, x01, y01;
    dot(0.5 * pixel, 0.5 * pixel, x00, y00);
    dot(1.5 * pixel, 0.5 * pixel, x10, y10);
    dot(0.5 * pixel, 1.5 * pixel, x01, y01);
    const double dxx = x10 - x00, dyx = y10 - y00, dxy = x01 - x00, dyy = y01 - y00;

    // One bilinear sample of the sheet per pixel; the optics below blur it as a sensor's
    // area would.
    std::vector<float> plane(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        double fx = x00 + y * dxy, fy = y00 + y * dyy;
        for (int x = 0; x < w; ++x, fx += dxx, fy += dyx) {
            const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
            float v = 0;
            // Samples whose 2×2 neighbourhood leaves the sheet read cover 0, bare paper.
            if (x0 >= 0 && y0 >= 0 && x0 + 1 < sheet.Width() && y0 + 1 < sheet.Height()) {
                v = (1 - ty) * ((1 - tx) * sheet.At(x0, y0) + tx * sheet.At(x0 + 1, y0)) +
                    ty * ((1 - tx) * sheet.At(x0, y0 + 1) + tx * sheet.At(x0 + 1, y0 + 1));
            }
            plane[static_cast<std::size_t>(y) * w + x] = v;
        }
    }

    if (o.BlurPx > 0) {
        // A separable Gaussian of sigma BlurPx cut at 3 sigma; BlurPx 1 gives radius 3 and 7 taps.
        const int radius = static_cast<int>(std::ceil(3 * o.BlurPx));
        std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
        float total = 0;
        for (int i = -radius; i <= radius; ++i)
            total += kernel[static_cast<std::size_t>(i + radius)] =
                static_cast<float>(std::exp(-i * i / (2 * o.BlurPx * o.BlurPx)));
        // Normalising keeps a flat area's cover unchanged by the blur.
        for (float& k : kernel)
            k /= total;
        std::vector<float> out(plane.size());
        // Pass 0 blurs along rows and pass 1 along columns, clamping at the edges; the swap leaves
        // each result in plane.
        for (int pass = 0; pass < 2; ++pass) {
            const bool rows = pass == 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float sum = 0;
                    for (int i = -radius; i <= radius; ++i) {
                        const int xx = rows ? std::clamp(x + i, 0, w - 1) : x;
                        const int yy = rows ? y : std::clamp(y + i, 0, h - 1);
                        sum += kernel[static_cast<std::size_t>(i + radius)] *
                               plane[static_cast<std::size_t>(yy) * w + xx];
                    }
                    out[static_cast<std::size_t>(y) * w + x] = sum;
                }
            plane.swap(out);
        }
    }

    // Noise is drawn in row-major order from o.Seed, so equal options give identical scans.
    Random random(o.Seed);
    Bitmap page(w, h, o.Colour ? PixelFormat::Rgb24 : PixelFormat::Bits8);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = page.Row(y);
        for (int x = 0; x < w; ++x) {
            const double cover = plane[static_cast<std::size_t>(y) * w + x];
            // Cover 0 gives Paper and cover 1 gives Ink, plus Gaussian noise scaled by Noise.
            const double grey = o.Paper + (o.Ink - o.Paper) * cover + o.Noise * random.Normal();
            auto level = [](double v) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            };
            if (!o.Colour) {
                row[x] = level(grey);
                continue;
            }
            // Small tints: paper comes out R+6, G+2, B−8, and full ink R−4, G+2, B+22, relative to
            // grey.
            row[3 * x] = level(grey + 6 - 10 * cover);
            row[3 * x + 1] = level(grey + 2);
            row[3 * x + 2] = level(grey - 8 + 30 * cover);
        }
    }
    return page;
}

// Luminance uses the 30:59:11 weights; pixels at or above threshold get their bit set, most
// significant bit first in each byte, and no bit is ever cleared.
Bitmap Bilevel(const Bitmap& page, int threshold) {
    Bitmap out(page.Width(), page.Height(), PixelFormat::Bits1);
    for (int y = 0; y < page.Height(); ++y) {
        std::uint8_t* row = out.Row(y);
        for (int x = 0; x < page.Width(); ++x) {
            const Rgb c = page.Pixel(x, y);
            if ((c.R * 30 + c.G * 59 + c.B * 11) / 100 >= threshold)
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return out;
}

} // namespace pendlar::test
