/*
 * Draws synthetic scans for testing a blank-page detector. Each kind is either a blank background
 * (noise, show-through, punch holes, dark border, grey or yellow paper) or a small piece of
 * content laid on one of those backgrounds. MakeCorpusPage seeds its own Random from the kind and
 * index, picks a paper size and fills the paper. It then calls the painters in a fixed order, so
 * the generator's draws come in the same sequence on every run. Painters work in millimetres on a
 * Canvas: Coverage turns polylines into antialiased coverage, and Ink multiplies that coverage
 * into the paper. The finished page is returned as drawn, as a bilevel image, or after a JPEG
 * round trip decoded whole or reduced.
 */
#include "BlankCorpus.h"

#include "intake/blank/BlankPage.h"
#include "intake/codecs/ImageFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace pendlar::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Our own generators, so that the same seed draws the same pages with any standard
// library: splitmix64 for the pages' parameters, xorshift32 for per-pixel noise.
class Random {
public:
    // Two independent streams from one seed: state_ feeds Mix for shape parameters, and fast_
    // feeds Next for per-pixel values. Because of this, the number of pixels a stroke covers never
    // shifts the parameters drawn later through Uniform, Int or Chance.
    explicit Random(unsigned seed) : state_(seed), fast_(seed * 2654435761u + 1) {}
    // Takes the top 53 bits of a 64-bit draw and scales them by 2^-53, giving a value in [lo, hi);
    // e.g. Uniform(18, 28) is 18 plus ten times a fraction below 1.
    double Uniform(double lo, double hi) { return lo + (hi - lo) * ((Mix() >> 11) * 0x1p-53); }
    // Inclusive at both ends: Int(2, 7) takes the draw modulo 6 and can return any of 2 to 7; hi
    // must not be below lo.
    int Int(int lo, int hi) { return lo + static_cast<int>(Mix() % (hi - lo + 1)); }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    // A cheap near-normal value (mean 0, deviation 1) for per-pixel noise.
    double Normal() {
        // Adds the four bytes of one 32-bit draw, each uniform on 0..255 with mean 127.5 and
        // variance 5461.25. The sum has mean 510 and deviation about 147.8, so the result has
        // roughly mean 0 and deviation 1, bounded to about ±3.45.
        const std::uint32_t r = Next();
        const int sum =
            static_cast<int>((r & 0xFF) + ((r >> 8) & 0xFF) + ((r >> 16) & 0xFF) + (r >> 24));
        return (sum - 510) / 147.8;
    }
    // Takes the 24 high bits over 2^24, giving a value in [0, 1) from the fast stream; DrawLines
    // uses it for per-pixel grain.
    double Unit() { return (Next() >> 8) / 16777216.0; }
    // Takes the top 16 bits, an index into AddNoise's 65536-entry grain table.
    std::uint32_t Bits16() { return Next() >> 16; }

private:
    // The splitmix64 step: advances the state by a fixed increment, then scrambles a copy of it,
    // so consecutive calls differ even for small seeds.
    std::uint64_t Mix() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A 32-bit xorshift: each call updates fast_ in place and returns the new value.
    std::uint32_t Next() {
        fast_ ^= fast_ << 13;
        fast_ ^= fast_ >> 17;
        fast_ ^= fast_ << 5;
        return fast_;
    }
    // Mix stream: shapes, sizes, positions and choices.
    std::uint64_t state_;
    // Next stream: grain, noise samples and table indices.
    std::uint32_t fast_;
};

// Light from 0 to 255 per channel, kept as doubles so that ink arithmetic is not rounded until
// Clamp.
struct Colour {
    double R, G, B;
    // Rec. 601 weights; these turn a colour into one grey level on Bits8 canvases.
    double Luma() const { return 0.299 * R + 0.587 * G + 0.114 * B; }
};

// Rounds to the nearest level and saturates: 254.6 gives 255, 127.4 gives 127, and -3 gives 0.
std::uint8_t Clamp(double v) {
    return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// A page being drawn: grey (Bits8) or colour (Rgb24), with its scale in pixels per mm.
class Canvas {
public:
    // dpi / 25.4 gives pixels per mm; at 200 dpi that is about 7.87, so a 0.4 mm stroke is about
    // 3.1 pixels wide.
    Canvas(int w, int h, bool colour, double dpi)
        : Image(w, h, colour ? PixelFormat::Rgb24 : PixelFormat::Bits8), PerMm(dpi / 25.4) {}

    int W() const { return Image.Width(); }
    int H() const { return Image.Height(); }
    bool IsColour() const { return Image.Format() == PixelFormat::Rgb24; }

    // Overwrites the pixel outright and has no bounds check, so callers keep x and y inside the
    // canvas.
    void Set(int x, int y, Colour c) {
        if (IsColour()) {
            std::uint8_t* p = Image.Row(y) + 3 * x;
            p[0] = Clamp(c.R);
            p[1] = Clamp(c.G);
            p[2] = Clamp(c.B);
        } else {
            Image.Row(y)[x] = Clamp(c.Luma());
        }
    }
    // Ink laid on the paper: it takes away light in proportion, the way a pigment filters
    // what the paper reflects. `a` is the coverage (0-1).
    void Ink(int x, int y, Colour ink, double a) {
        // Points off the canvas and zero coverage are ignored, so strokes, specks and their
        // neighbours may run past the edges.
        if (x < 0 || y < 0 || x >= W() || y >= H() || a <= 0)
            return;
        a = std::min(a, 1.0);
        if (IsColour()) {
            std::uint8_t* p = Image.Row(y) + 3 * x;
            // Each channel keeps the share a * ink/255 of its light plus the uncovered 1 - a. For
            // example, paper at 240 under ink 25 with a = 0.5 becomes 240 * (1 - 0.5 * 0.902) ≈
            // 132, and about 24 at a = 1. Layers multiply, so ink never lightens the page.
            p[0] = Clamp(p[0] * (1 - a * (1 - ink.R / 255)));
            p[1] = Clamp(p[1] * (1 - a * (1 - ink.G / 255)));
            p[2] = Clamp(p[2] * (1 - a * (1 - ink.B / 255)));
        } else {
            std::uint8_t* p = Image.Row(y) + x;
            *p = Clamp(*p * (1 - a * (1 - ink.Luma() / 255)));
        }
    }
    // Black ink, where share is the fraction of light removed: Darken with 0.2 turns 240 into 192.
    void Darken(int x, int y, double share) { Ink(x, y, {0, 0, 0}, share); }

    Bitmap Image;
    double PerMm;
};

// Page coordinates in millimetres from the top-left corner; Canvas::PerMm turns them into pixels.
struct Point {
    double X, Y; // mm
};
using Polyline = std::vector<Point>;

// The coverage of a set of thick polylines in one rectangle, kept as the largest coverage
// per pixel so that joints and crossings are not inked twice.
class Coverage {
public:
    // half_ is half the stroke width in pixels. The rectangle spans every point, widened by that
    // half width plus 2 pixels before and 3 after, which covers rounding and the one-pixel fade.
    // It may extend past the canvas; Ink drops those pixels.
    Coverage(const Canvas& c, const std::vector<Polyline>& lines, double widthMm)
        : perMm_(c.PerMm), half_(widthMm * c.PerMm / 2) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const auto& line : lines)
            for (const auto& p : line) {
                x0 = std::min(x0, p.X);
                y0 = std::min(y0, p.Y);
                x1 = std::max(x1, p.X);
                y1 = std::max(y1, p.Y);
            }
        left_ = static_cast<int>(std::floor(x0 * perMm_ - half_)) - 2;
        top_ = static_cast<int>(std::floor(y0 * perMm_ - half_)) - 2;
        w_ = static_cast<int>(std::ceil(x1 * perMm_ + half_)) + 3 - left_;
        h_ = static_cast<int>(std::ceil(y1 * perMm_ + half_)) + 3 - top_;
        // One float of coverage per pixel of the rectangle, starting at none; the memory scales
        // with the strokes' extent, not the page.
        a_.assign(static_cast<std::size_t>(w_) * h_, 0.0f);
        // Each consecutive pair of points forms a segment; polylines with fewer than two points
        // add nothing.
        for (const auto& line : lines)
            for (std::size_t i = 0; i + 1 < line.size(); ++i)
                Segment(line[i], line[i + 1]);
    }

    // Lays the coverage on the canvas; `opacity` gives each pixel's share of ink (grain).
    template <typename Opacity> void Apply(Canvas& c, Colour ink, Opacity opacity) const {
        // Only pixels with some coverage call opacity, so the number of grain draws depends on the
        // strokes' area.
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const float a = a_[static_cast<std::size_t>(y) * w_ + x];
                if (a > 0)
                    c.Ink(left_ + x, top_ + y, ink, a * opacity());
            }
    }

private:
    // Converts both ends to rectangle pixels, then visits only the segment's bounding box, widened
    // by the half width and clipped to the buffer.
    void Segment(Point p, Point q) {
        const double px = p.X * perMm_ - left_, py = p.Y * perMm_ - top_;
        const double qx = q.X * perMm_ - left_, qy = q.Y * perMm_ - top_;
        const double dx = qx - px, dy = qy - py, len2 = dx * dx + dy * dy;
        const int xa = std::max(0, static_cast<int>(std::min(px, qx) - half_ - 1));
        const int xb = std::min(w_ - 1, static_cast<int>(std::max(px, qx) + half_ + 2));
        const int ya = std::max(0, static_cast<int>(std::min(py, qy) - half_ - 1));
        const int yb = std::min(h_ - 1, static_cast<int>(std::max(py, qy) + half_ + 2));
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                const double cx = x + 0.5 - px, cy = y + 0.5 - py;
                // t projects the pixel centre onto the segment, clamped to its ends so the ends
                // become round caps. A zero-length segment (len2 of 0) measures from p and draws a
                // round dot.
                const double t = len2 > 0 ? std::clamp((cx * dx + cy * dy) / len2, 0.0, 1.0) : 0;
                const double d = std::hypot(cx - t * dx, cy - t * dy);
                // A one-pixel linear fade at the edge. With half_ at 1.57 (0.4 mm at 200 dpi), a
                // centre 1.0 px away gets 1, one 1.8 px away gets 0.27, and one 2.07 px or more
                // away gets nothing.
                const auto a = static_cast<float>(std::clamp(half_ + 0.5 - d, 0.0, 1.0));
                float& cell = a_[static_cast<std::size_t>(y) * w_ + x];
                // Keeping the maximum rather than the sum stops joints and crossings from being
                // inked twice.
                cell = std::max(cell, a);
            }
    }

    double perMm_, half_;
    int left_ = 0, top_ = 0, w_ = 0, h_ = 0;
    std::vector<float> a_;
};

void DrawLines(Canvas& c, const std::vector<Polyline>& lines, double widthMm, Colour ink,
               Random& rng, double grainLow = 1.0) {
    // Each pixel's opacity is uniform in [grainLow, 1), so with 0.55 a pixel keeps between 55% and
    // 100% of its coverage. With the default of 1.0 every pixel gets full coverage, yet one
    // fast-stream draw is still spent per pixel.
    Coverage(c, lines, widthMm).Apply(c, ink, [&] {
        return grainLow + (1 - grainLow) * rng.Unit();
    });
}

// Handwriting: a looping pen path (a prolate cycloid with letters of varying height), with
// the pen lifted between words. Starts at `origin` (the baseline), runs `lengthMm` to the right.
std::vector<Polyline> Cursive(Random& rng, Point origin, double lengthMm, double letterMm,
                              double heightMm) {
    // Letters are appended to the current word. After lettersLeft letters (2 to 7), the word
    // becomes its own polyline and a 1.5-3.5 mm gap lifts the pen.
    std::vector<Polyline> words;
    Polyline word;
    double s = 0;
    int lettersLeft = rng.Int(2, 7);
    // slope tilts the baseline by up to 4%, and drift sets the phase of a gentle 0.6 mm wave along
    // it.
    const double slope = rng.Uniform(-0.04, 0.04);
    const double drift = rng.Uniform(0, 2 * kPi);
    // Only whole letters are drawn, so the line may overrun lengthMm by up to one letter period.
    while (s < lengthMm) {
        const double period = letterMm * rng.Uniform(0.7, 1.3);
        double h = heightMm * rng.Uniform(0.6, 1.2);
        if (rng.Chance(0.2))
            h *= 2; // an ascender or a descender's loop
        // loop divided by period/(2π) is 1.2 to 1.8. Above 1, the backward term -loop*sin(phi)
        // outruns the forward step, which turns each letter into a closed loop.
        const double loop = period / (2 * kPi) * rng.Uniform(1.2, 1.8);
        // Each letter has 25 points. As phi runs from 0 to 2π, y rises to h above the baseline at
        // phi = π and returns to it, so letters join at the baseline.
        for (int k = 0; k <= 24; ++k) {
            const double phi = 2 * kPi * k / 24;
            const double x = origin.X + s + period * k / 24 - loop * std::sin(phi);
            const double base = origin.Y + slope * s + 0.6 * std::sin(drift + s / 25);
            word.push_back({x, base - h * (1 - std::cos(phi)) / 2});
        }
        s += period;
        if (--lettersLeft == 0) {
            words.push_back(word);
            word.clear();
            s += rng.Uniform(1.5, 3.5);
            lettersLeft = rng.Int(2, 7);
        }
    }
    // Keeps the last, unfinished word.
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Digits and the dash as strokes, in hundredths of the glyph's height (x to the right, y
// downwards; a digit is 55 wide); "/" lifts the pen.
std::vector<Polyline> Glyph(char ch) {
    // Only the digits 0-9 and '-' have stroke lists. Any other character, such as the spaces in "-
    // 3 -", yields one empty polyline that draws nothing but still takes an advance in Digits.
    const char* strokes = "";
    switch (ch) {
    case '0':
        strokes = "27,0 45,8 53,30 53,70 45,92 27,100 9,92 1,70 1,30 9,8 27,0";
        break;
    case '1':
        strokes = "12,20 35,0 35,100";
        break;
    case '2':
        strokes = "3,22 12,5 28,0 45,6 53,22 48,42 2,100 55,100";
        break;
    case '3':
        strokes = "3,8 25,0 47,7 50,25 25,45 50,60 52,80 40,97 20,100 2,90";
        break;
    case '4':
        strokes = "42,100 42,0 0,70 55,70";
        break;
    case '5':
        strokes = "50,0 8,0 4,45 30,38 50,50 53,75 40,95 20,100 2,90";
        break;
    case '6':
        strokes = "48,5 30,0 10,12 2,50 5,85 25,100 45,92 52,70 42,50 25,45 8,55";
        break;
    case '7':
        strokes = "0,0 55,0 20,100";
        break;
    case '8':
        strokes = "27,0 44,6 48,24 44,42 27,48 10,42 6,24 10,6 27,0 / "
                  "27,48 48,56 53,74 46,94 27,100 8,94 1,74 6,56 27,48";
        break;
    case '9':
        strokes = "47,45 30,55 10,50 3,30 12,7 30,0 48,10 53,40 45,85 25,100 7,95";
        break;
    case '-':
        strokes = "8,55 47,55";
        break;
    }
    std::vector<Polyline> out(1);
    // Parses "x,y" pairs, with %n counting the characters used, leading spaces included. A "/"
    // opens a new polyline, and anything else is skipped one character at a time. Values become
    // fractions of the height, so "27,0" is (0.27, 0).
    for (const char* p = strokes; *p;) {
        int x = 0, y = 0, used = 0;
        if (*p == '/') {
            out.emplace_back();
            ++p;
        } else if (std::sscanf(p, "%d,%d%n", &x, &y, &used) == 2) {
            out.back().push_back({x / 100.0, y / 100.0});
            p += used;
        } else {
            ++p;
        }
    }
    return out;
}

// Text set in the stroke digits, `heightMm` high, centred on `centreX`, baseline at `baseY`.
std::vector<Polyline> Digits(const std::string& text, double centreX, double baseY,
                             double heightMm) {
    // A glyph is 0.55 of its height wide and advances by 0.75, leaving a 0.2 gap. The run starts
    // half its total advance left of centre: "105" at 2.5 mm starts 2.81 mm left of centreX.
    const double advance = 0.75 * heightMm;
    double x = centreX - advance * text.size() / 2;
    std::vector<Polyline> out;
    for (char ch : text) {
        for (auto line : Glyph(ch)) {
            for (auto& p : line)
                p = {x + p.X * heightMm, baseY - heightMm + p.Y * heightMm};
            out.push_back(line);
        }
        x += advance;
    }
    return out;
}

// A made-up glyph: a few strokes between the points of a 4 x 4 grid in its box.
std::vector<Polyline> MadeUpGlyph(Random& rng, double x, double y, double size) {
    // Two to five strokes, each between grid points at thirds of size, so a glyph never leaves its
    // box.
    std::vector<Polyline> out;
    const int strokes = rng.Int(2, 5);
    for (int k = 0; k < strokes; ++k) {
        const Point a{x + size * rng.Int(0, 3) / 3.0, y + size * rng.Int(0, 3) / 3.0};
        Point b{x + size * rng.Int(0, 3) / 3.0, y + size * rng.Int(0, 3) / 3.0};
        // A stroke from a point to itself is moved a third to the right, capped at the box's right
        // edge; on that edge the points stay equal and Segment draws a dot.
        if (a.X == b.X && a.Y == b.Y)
            b.X = std::min(x + size, b.X + size / 3);
        out.push_back({a, b});
    }
    return out;
}

// The front side as it shows through: a page of text (and on some pages a ruled table)
// drawn at half the resolution, softened as the paper diffuses it, mirrored, and laid on
// the page so that its darkest strokes take `strength` of the paper's light.
void AddShowThrough(Canvas& c, Random& rng) {
    // The front is grey, at half the page resolution plus a two-pixel margin, so the bilinear
    // lookups below always have a right and a lower neighbour. Its PerMm is half the page's, which
    // keeps millimetre positions aligned.
    Canvas front(c.W() / 2 + 2, c.H() / 2 + 2, false, c.PerMm * 25.4 / 2);
    std::fill(front.Image.Data().begin(), front.Image.Data().end(), 255);
    const double wMm = c.W() / c.PerMm, hMm = c.H() / c.PerMm;
    const double left = rng.Uniform(18, 28), right = rng.Uniform(18, 28);
    const double pitch = rng.Uniform(5.5, 7.5), size = rng.Uniform(2.8, 3.6);
    const bool table = rng.Chance(0.3);
    // Text lines start 20-35 mm from the top and stop 22 mm above the bottom, at a fixed pitch;
    // about a fifth of them end early.
    for (double y = rng.Uniform(20, 35); y + size < hMm - 22; y += pitch) {
        const double end = rng.Chance(0.2) ? rng.Uniform(left + 10, wMm - right) : wMm - right;
        std::vector<Polyline> lines;
        for (double x = left; x + size < end; x += size * 1.1)
            if (!rng.Chance(0.12)) // else a space
                for (auto& g : MadeUpGlyph(rng, x, y, size))
                    lines.push_back(g);
        // On table pages, a rule runs 1.5 mm above every text line across the full text width.
        if (table)
            lines.push_back({{left, y - 1.5}, {wMm - right, y - 1.5}});
        if (!lines.empty())
            DrawLines(front, lines, 0.35, {0, 0, 0}, rng);
    }
    const int mw = front.W(), mh = front.H();
    const std::uint8_t* f = front.Image.Data().data();
    std::vector<float> m(static_cast<std::size_t>(mw) * mh, 0.0f);
    // Stores darkness (0 white, 1 black) averaged over 3 x 3 at the mirrored column, because the
    // back sees the front reversed; the outermost rows and columns stay 0.
    for (int y = 1; y + 1 < mh; ++y) // a 3 x 3 blur, mirrored left to right
        for (int x = 1; x + 1 < mw; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += 255 - f[static_cast<std::size_t>(y + dy) * mw + x + dx];
            m[static_cast<std::size_t>(y) * mw + (mw - 1 - x)] = sum / (9 * 255.0f);
        }
    // The peak sets the scale, so the darkest blurred point takes 3% to 11% of the light. The 0.01
    // floor keeps a front with no ink from dividing by zero.
    const float peak = *std::max_element(m.begin(), m.end());
    const double strength =
        rng.Uniform(0.03, 0.11) / std::max(peak, 0.01f); // 7 to 26 levels on white
    // Each page pixel samples the half-size map bilinearly at (x/2, y/2). x0 and y0 are capped one
    // below the last column and row, so i + 1 and i + mw stay inside m.
    for (int y = 0; y < c.H(); ++y) {
        const double fy = y / 2.0;
        const int y0 = std::min(static_cast<int>(fy), mh - 2);
        const double ty = fy - y0;
        for (int x = 0; x < c.W(); ++x) {
            const double fx = x / 2.0;
            const int x0 = std::min(static_cast<int>(fx), mw - 2);
            const double tx = fx - x0;
            const std::size_t i = static_cast<std::size_t>(y0) * mw + x0;
            const double v = (m[i] * (1 - tx) + m[i + 1] * tx) * (1 - ty) +
                             (m[i + mw] * (1 - tx) + m[i + mw + 1] * tx) * ty;
            // Near-white samples are skipped rather than darkened by a negligible amount.
            if (v > 0.005)
                c.Darken(x, y, strength * v);
        }
    }
}

// Punch holes, 6 mm across, 12 mm from one edge, 80 mm apart (two or four), seen as the
// scanner's backing: black, or grey with a darker rim.
void AddPunchHoles(Canvas& c, Random& rng) {
    // Edges 0 and 1 are left and right, and 2 is the top; the hole centres lie along that edge,
    // which is `along` mm long.
    const int edge = rng.Int(0, 2); // left, right, top
    const bool blackBacking = rng.Chance(0.5);
    const double backing = blackBacking ? rng.Uniform(15, 45) : rng.Uniform(110, 170);
    const double along = (edge == 2 ? c.W() : c.H()) / c.PerMm;
    std::vector<double> offsets = {-40, 40};
    // Four holes need an edge over 280 mm. An A4 portrait's 297 mm side can take holes at 28.5,
    // 108.5, 188.5 and 268.5 mm, and its 210 mm top only two, at 65 and 145 mm, each before a ±1
    // mm jitter.
    if (along > 280 && rng.Chance(0.5))
        offsets = {-120, -40, 40, 120};
    const double inset = rng.Uniform(10.5, 13.5);
    const double r = rng.Uniform(2.75, 3.25) * c.PerMm;
    for (double off : offsets) {
        const double a = (along / 2 + off + rng.Uniform(-1, 1)) * c.PerMm;
        const double b = inset * c.PerMm;
        const double cx = edge == 0 ? b : edge == 1 ? c.W() - b : a;
        const double cy = edge == 2 ? b : a;
        // Loops over the hole's square widened by 2 pixels, skipping pixels beyond the canvas.
        for (int y = static_cast<int>(cy - r - 2); y <= cy + r + 2; ++y)
            for (int x = static_cast<int>(cx - r - 2); x <= cx + r + 2; ++x) {
                if (x < 0 || y < 0 || x >= c.W() || y >= c.H())
                    continue;
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                const double inside = std::clamp(r + 0.5 - d, 0.0, 1.0);
                if (inside <= 0)
                    continue;
                // Any pixel with coverage is set outright to the backing level, not blended. On
                // grey backing, the outer 0.4 mm ring is 60% of the level and so darker than the
                // middle.
                const double rim = !blackBacking && d > r - 0.4 * c.PerMm ? 0.6 : 1.0;
                const double level = backing * rim;
                c.Set(x, y, {level, level, level});
            }
    }
}

// The frame of the scan: dark strips along one to three edges (the scanner lid or an
// offset sheet), a skewed sheet's wedge, or the soft shadow of the sheet's edge.
void AddDarkBorder(Canvas& c, Random& rng) {
    // Picks one to three distinct edges, the first entries of a shuffled 0-3; each gets its own
    // style, level and widths.
    const int edges = rng.Int(1, 3);
    std::vector<int> order = {0, 1, 2, 3};
    for (int k = 3; k > 0; --k) // a shuffle of our own, for the same reason
        std::swap(order[k], order[rng.Int(0, k)]);
    for (int k = 0; k < edges; ++k) {
        const int edge = order[k];       // left, right, top, bottom
        const int style = rng.Int(0, 2); // strip, wedge, shadow
        const double level = rng.Uniform(10, 80);
        // A strip keeps one width w0 of 1-12 mm. A wedge grows from 0-2 mm at one end of the edge
        // to 3-12 mm at the other.
        const double w0 = style == 1 ? rng.Uniform(0, 2) : rng.Uniform(1, 12);
        const double w1 = style == 1 ? rng.Uniform(3, 12) : w0;
        const double soft = style == 2 ? rng.Uniform(3, 8) : rng.Uniform(0.5, 2);
        const int along = edge < 2 ? c.H() : c.W();
        const int across = edge < 2 ? c.W() : c.H();
        for (int a = 0; a < along; ++a) {
            // The width at this position along the edge, in pixels; reach adds the soft fade to
            // it.
            const double width = (w0 + (w1 - w0) * a / along) * c.PerMm;
            const int reach = static_cast<int>(width + soft * c.PerMm) + 1;
            for (int d = 0; d < std::min(reach, across); ++d) {
                const int x = edge == 0 ? d : edge == 1 ? c.W() - 1 - d : a;
                const int y = edge == 2 ? d : edge == 3 ? c.H() - 1 - d : a;
                double t; // 1 fully dark, 0 paper
                // A shadow fades linearly from 45% at the edge to nothing after soft mm. A strip
                // or wedge is fully dark inside its width, then fades over soft mm; at 200 dpi, a
                // 5 mm strip (39.4 px) with 1 mm of softness (7.9 px) gives t ≈ 0.54 at 43 px.
                if (style == 2)
                    t = std::max(0.0, 1 - d / (soft * c.PerMm)) * 0.45;
                else
                    t = d < width ? 1 : std::max(0.0, 1 - (d - width) / (soft * c.PerMm));
                if (t <= 0)
                    continue;
                // Shadows remove light with black, while strips and wedges lay grey ink of their
                // level, so overlapping edges multiply.
                if (style == 2)
                    c.Darken(x, y, t);
                else
                    c.Ink(x, y, {level, level, level}, t);
            }
        }
    }
}

// Scanner noise over the whole page: grain, specks, a few bits of dust, and on some pages
// a thin line drawn by dust on the scanner glass through the whole feed.
void AddNoise(Canvas& c, Random& rng, bool streak) {
    // Draws 65536 grain values once with deviation sigma, then looks one up by 16 random bits for
    // every byte, so each channel of each pixel gets its own sample.
    const double sigma = rng.Uniform(1.5, 5);
    std::vector<int> grain(1 << 16);
    for (int& g : grain)
        g = static_cast<int>(std::lround(sigma * rng.Normal()));
    const int channels = c.IsColour() ? 3 : 1;
    for (int y = 0; y < c.H(); ++y) {
        std::uint8_t* row = c.Image.Row(y);
        for (int i = 0; i < c.W() * channels; ++i)
            row[i] = static_cast<std::uint8_t>(std::clamp(row[i] + grain[rng.Bits16()], 0, 255));
    }
    const int specks = rng.Int(30, 400);
    // Each speck darkens one pixel by a share of 30-150 levels, sometimes spreading more weakly to
    // its right and lower neighbours.
    for (int k = 0; k < specks; ++k) {
        const int x = rng.Int(0, c.W() - 1), y = rng.Int(0, c.H() - 1);
        const double share = rng.Uniform(30, 150) / 255;
        c.Darken(x, y, share);
        if (rng.Chance(0.4))
            c.Darken(x + 1, y, share * 0.8);
        if (rng.Chance(0.3))
            c.Darken(x, y + 1, share * 0.7);
    }
    const int dust = rng.Int(0, 6);
    // Up to six dust discs, 0.15-0.5 mm in radius, each with an antialiased rim.
    for (int k = 0; k < dust; ++k) {
        const double r = rng.Uniform(0.15, 0.5) * c.PerMm;
        const double cx = rng.Uniform(0, c.W()), cy = rng.Uniform(0, c.H());
        const double share = rng.Uniform(40, 120) / 255;
        for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
            for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x)
                c.Darken(x, y, share * std::clamp(r + 0.5 - std::hypot(x - cx, y - cy), 0.0, 1.0));
    }
    // The streak is one or two pixels wide and runs the full height at a column inside the middle
    // 80% of the width.
    if (streak) {
        const int x = rng.Int(c.W() / 10, c.W() * 9 / 10);
        const int width = rng.Int(1, 2);
        const double share = rng.Uniform(15, 50) / 255;
        for (int y = 0; y < c.H(); ++y)
            for (int d = 0; d < width; ++d)
                c.Darken(x + d, y, share);
    }
}

// Fibres of recycled paper: short thin dark hairs.
void AddFibres(Canvas& c, Random& rng) {
    // Each fibre is a single segment 0.5-3 mm long in any direction, one pixel wide (1/PerMm mm),
    // and 15-45 levels below white.
    const int fibres = rng.Int(20, 100);
    for (int k = 0; k < fibres; ++k) {
        const Point a{rng.Uniform(0, c.W() / c.PerMm), rng.Uniform(0, c.H() / c.PerMm)};
        const double len = rng.Uniform(0.5, 3), angle = rng.Uniform(0, kPi);
        const Point b{a.X + len * std::cos(angle), a.Y + len * std::sin(angle)};
        const double level = 255 - rng.Uniform(15, 45);
        DrawLines(c, {{a, b}}, 1 / c.PerMm, {level, level, level}, rng);
    }
}

void AddContent(Canvas& c, PageKind kind, Random& rng) {
    // Draws the kind's one piece of content; the blank kinds fall to default and add nothing.
    const double wMm = c.W() / c.PerMm, hMm = c.H() / c.PerMm;
    switch (kind) {
    case PageKind::PenLine:
    case PageKind::PencilLine: {
        // Capping the length at the page width less 40 mm leaves the origin's range between the 15
        // mm margins non-empty.
        const double length = std::min(rng.Uniform(40, 120), wMm - 40);
        const Point origin{rng.Uniform(15, wMm - 15 - length), rng.Uniform(20, hMm - 25)};
        const auto lines = Cursive(rng, origin, length, rng.Uniform(1.8, 2.8), rng.Uniform(2, 3.5));
        // Pen ink passes 80-100% of its coverage per pixel, while pencil passes only 55-100%.
        if (kind == PageKind::PenLine) {
            const bool blue = rng.Chance(0.5);
            const Colour ink = blue ? Colour{30, 45, 130} : Colour{25, 25, 30};
            DrawLines(c, lines, rng.Uniform(0.3, 0.5), ink, rng, 0.8);
        } else {
            // Light pencil: graphite 55 to 85 grey levels below white paper at full
            // cover, in a thin line whose grain lets the paper through in places.
            const double level = rng.Uniform(170, 200);
            DrawLines(c, lines, rng.Uniform(0.25, 0.4), {level, level, level}, rng, 0.55);
        }
        break;
    }
    case PageKind::Signature: {
        const double length = rng.Uniform(35, 60);
        // A signature sits in the right half and the lower 40% of the page. Its wavy underline
        // starts 3 mm below the baseline, reaches 3 mm past each end and bows up to 1.5 mm further
        // down.
        const Point origin{rng.Uniform(wMm / 2, wMm - 20 - length),
                           rng.Uniform(hMm * 0.6, hMm - 25)};
        auto lines = Cursive(rng, origin, length, rng.Uniform(3, 6), rng.Uniform(4, 8));
        Polyline underline;
        for (int k = 0; k <= 20; ++k)
            underline.push_back({origin.X - 3 + (length + 6) * k / 20,
                                 origin.Y + 3 + 1.5 * std::sin(kPi * k / 20)});
        lines.push_back(underline);
        const Colour ink = rng.Chance(0.5) ? Colour{30, 45, 130} : Colour{25, 25, 30};
        DrawLines(c, lines, rng.Uniform(0.4, 0.6), ink, rng, 0.8);
        break;
    }
    case PageKind::Stamp: {
        // A personal seal: a ring 9 to 15 mm across with a character inside, in vermilion
        // that does not cover evenly.
        const double r = rng.Uniform(4.5, 7.5);
        // The centre keeps the whole ring at least 15 mm inside every edge.
        const Point centre{rng.Uniform(15 + r, wMm - 15 - r), rng.Uniform(15 + r, hMm - 15 - r)};
        std::vector<Polyline> lines(1);
        // 49 points close the ring, because the last one equals the first.
        for (int k = 0; k <= 48; ++k)
            lines[0].push_back({centre.X + r * std::cos(2 * kPi * k / 48),
                                centre.Y + r * std::sin(2 * kPi * k / 48)});
        // The glyph fills a square of side 1.2 r centred in the ring; its corners lie at 0.85 r,
        // inside the circle.
        for (auto& g : MadeUpGlyph(rng, centre.X - r * 0.6, centre.Y - r * 0.6, r * 1.2))
            lines.push_back(g);
        // Vermilion with grainLow 0.45, so coverage varies from 45% to 100% from pixel to pixel.
        const Colour ink{rng.Uniform(200, 235), rng.Uniform(35, 90), rng.Uniform(35, 80)};
        DrawLines(c, lines, rng.Uniform(0.5, 0.8), ink, rng, 0.45);
        break;
    }
    case PageKind::PageNumber: {
        static const char* const kNumbers[] = {"7", "12", "- 3 -", "105", "1", "48"};
        // One of six texts, centred within 3 mm of the page middle, with its baseline 8-15 mm
        // above the bottom.
        const std::string text = kNumbers[rng.Int(0, 5)];
        const double height = rng.Uniform(2.2, 3.0); // 9 to 12 point
        const auto lines =
            Digits(text, wMm / 2 + rng.Uniform(-3, 3), hMm - rng.Uniform(8, 15), height);
        const double level = rng.Uniform(15, 60);
        DrawLines(c, lines, rng.Uniform(0.25, 0.35), {level, level, level}, rng);
        break;
    }
    case PageKind::TypedLine: {
        const int glyphs = rng.Int(8, 25);
        const double size = rng.Uniform(2.5, 3.5);
        double x = rng.Uniform(20, 30);
        const double y = rng.Uniform(hMm * 0.1, hMm * 0.6);
        std::vector<Polyline> lines;
        // Glyphs advance by 1.1 of their size and stop at the drawn count or 20 mm from the right
        // edge, whichever comes first.
        for (int k = 0; k < glyphs && x + size < wMm - 20; ++k, x += size * 1.1)
            for (auto& g : MadeUpGlyph(rng, x, y, size))
                lines.push_back(g);
        DrawLines(c, lines, rng.Uniform(0.25, 0.3), {20, 20, 25}, rng);
        break;
    }
    default:
        break;
    }
}

// A scan format: the paper size in millimetres and the resolution it is drawn at.
struct PaperSize {
    const char* Name;
    double WidthMm, HeightMm;
    int Dpi;
};

// Chosen by index modulo 6, so consecutive indexes of one kind cycle through sizes and
// resolutions.
constexpr PaperSize kSizes[] = {
    {"A4", 210, 297, 200}, {"A4", 210, 297, 150},         {"A5", 148, 210, 200},
    {"B5", 182, 257, 200}, {"Letter", 215.9, 279.4, 150}, {"A4 landscape", 297, 210, 150},
};

// The kinds that count as blank; content kinds also draw their background from this list.
const std::vector<PageKind> kBlankBackgrounds = {
    PageKind::Noise,      PageKind::ShowThrough, PageKind::PunchHoles,
    PageKind::DarkBorder, PageKind::GreyPaper,   PageKind::YellowPaper,
};

// Thresholds luma at 128 into a 1-bit image. Only white pixels set a bit, most significant first,
// so pixel 10 sets 0x20 in byte 1 of its row.
Bitmap Bilevel(const Bitmap& page) {
    Bitmap out(page.Width(), page.Height(), PixelFormat::Bits1); // entry 0 black, 1 white
    const int step = page.Format() == PixelFormat::Rgb24 ? 3 : 1;
    for (int y = 0; y < page.Height(); ++y) {
        const std::uint8_t* in = page.Row(y);
        std::uint8_t* row = out.Row(y);
        for (int x = 0; x < page.Width(); ++x, in += step) {
            const int luma = step == 1 ? in[0] : (299 * in[0] + 587 * in[1] + 114 * in[2]) / 1000;
            if (luma >= 128)
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return out;
}

} // namespace

// All twelve kinds, the six blank ones first, in a fixed order.
const std::vector<PageKind>& AllPageKinds() {
    static const std::vector<PageKind> kinds = {
        PageKind::Noise,     PageKind::ShowThrough, PageKind::PunchHoles, PageKind::DarkBorder,
        PageKind::GreyPaper, PageKind::YellowPaper, PageKind::PenLine,    PageKind::PencilLine,
        PageKind::Signature, PageKind::Stamp,       PageKind::PageNumber, PageKind::TypedLine,
    };
    return kinds;
}

bool IsBlankKind(PageKind kind) {
    return std::find(kBlankBackgrounds.begin(), kBlankBackgrounds.end(), kind) !=
           kBlankBackgrounds.end();
}

// Readable text for each kind; "?" is returned only for values outside the enumeration.
const char* KindName(PageKind kind) {
    switch (kind) {
    case PageKind::Noise:
        return "scanner noise and dust";
    case PageKind::ShowThrough:
        return "show-through of the front";
    case PageKind::PunchHoles:
        return "punch holes";
    case PageKind::DarkBorder:
        return "dark border or shadow";
    case PageKind::GreyPaper:
        return "light grey paper";
    case PageKind::YellowPaper:
        return "yellowish paper";
    case PageKind::PenLine:
        return "one handwritten line (pen)";
    case PageKind::PencilLine:
        return "one handwritten line (light pencil)";
    case PageKind::Signature:
        return "a signature";
    case PageKind::Stamp:
        return "a small red stamp";
    case PageKind::PageNumber:
        return "a page number only";
    case PageKind::TypedLine:
        return "one short typed line";
    }
    return "?";
}

CorpusPage MakeCorpusPage(PageKind kind, int index) {
    // The seed mixes kind and index, so one (kind, index) pair always draws the same page.
    Random rng(static_cast<unsigned>(static_cast<int>(kind) * 7919 + index * 104729 + 17));
    const PaperSize& size = kSizes[index % std::size(kSizes)];
    // A content kind draws its background first, so this draw shifts every later draw from the Mix
    // stream.
    const PageKind background =
        IsBlankKind(kind) ? kind : kBlankBackgrounds[rng.Int(0, kBlankBackgrounds.size() - 1)];

    // Colour where the look needs it and on every third index; other pages are grey, with colours
    // reduced to luma.
    const bool colour = background == PageKind::YellowPaper || kind == PageKind::Stamp ||
                        kind == PageKind::PenLine || kind == PageKind::Signature || index % 3 == 0;
    // The pixel size is truncated from millimetres and dpi: A4 at 200 dpi becomes 1653 x 2338.
    Canvas c(static_cast<int>(size.WidthMm * size.Dpi / 25.4),
             static_cast<int>(size.HeightMm * size.Dpi / 25.4), colour, size.Dpi);

    // Paper, with the scanner lamp's fall-off across the page.
    Colour paper;
    if (background == PageKind::GreyPaper) {
        const double g = rng.Uniform(195, 215);
        paper = {g, g, g};
    } else if (background == PageKind::YellowPaper) {
        paper = {rng.Uniform(240, 250), rng.Uniform(228, 240), rng.Uniform(185, 205)};
    } else {
        const double g = rng.Uniform(232, 250);
        paper = {g, g, g};
    }
    // Lamp fall-off dims the paper linearly by up to 4%, toward the right or the bottom.
    const double falloff = rng.Uniform(0, 0.04);
    const bool acrossX = rng.Chance(0.5);
    for (int y = 0; y < c.H(); ++y)
        for (int x = 0; x < c.W(); ++x) {
            const double t = 1 - falloff * (acrossX ? x / double(c.W()) : y / double(c.H()));
            c.Set(x, y, {paper.R * t, paper.G * t, paper.B * t});
        }

    // Show-through and fibres lie in the paper, under the content; holes and borders cover the
    // content; noise goes over everything last.
    if (background == PageKind::ShowThrough)
        AddShowThrough(c, rng);
    if (background == PageKind::GreyPaper)
        AddFibres(c, rng);
    AddContent(c, kind, rng);
    if (background == PageKind::PunchHoles)
        AddPunchHoles(c, rng);
    if (background == PageKind::DarkBorder)
        AddDarkBorder(c, rng);
    // The streak's Chance is drawn only on Noise backgrounds, because && skips it otherwise.
    AddNoise(c, rng, background == PageKind::Noise && rng.Chance(0.4));

    char description[96];
    std::snprintf(description, sizeof description, "%s %d dpi %s", size.Name, size.Dpi,
                  colour ? "colour" : "grey");
    CorpusPage page{kind, description, std::move(c.Image)};

    // How the page reaches the detector. Light pencil does not survive a bilevel scan at
    // all, so those pages are compressed harder instead.
    int form = index % 4;
    if (form == 3 && kind == PageKind::PencilLine)
        form = 4;
    if (form == 0)
        return page;
    if (form == 3) {
        page.Image = Bilevel(page.Image);
        page.Description += ", bilevel";
        return page;
    }
    ImageSaveOptions options;
    // The quality of 70-90 is drawn only for JPEG forms, after all painting is done, so it cannot
    // change the picture.
    options.JpegQuality = form == 4 ? 60 : rng.Int(70, 90);
    std::string error;
    const auto jpeg = EncodeImage(page.Image, ImageFormat::Jpeg, options, &error);
    if (!jpeg)
        throw std::runtime_error("corpus JPEG: " + error);
    // Decoded whole, or as the intake decodes a page for the detector: reduced as far as
    // its shorter side keeps kBlankPageInputSide pixels.
    const int box =
        form == 1 ? std::max(page.Image.Width(), page.Image.Height()) : kBlankPageInputSide;
    const auto decoded = DecodeImageForThumbnail(*jpeg, box, box, &error);
    if (!decoded)
        throw std::runtime_error("corpus JPEG: " + error);
    page.Image = decoded->Image;
    page.Description += ", JPEG q" + std::to_string(options.JpegQuality);
    // Names the reduction as a rounded ratio: a full width of 1653 decoded to 207 gives (1653 +
    // 103) / 207 = 8, so "decoded at 1/8".
    if (decoded->FullWidth != page.Image.Width())
        page.Description +=
            " decoded at 1/" +
            std::to_string((decoded->FullWidth + page.Image.Width() / 2) / page.Image.Width());
    return page;
}

} // namespace pendlar::test
