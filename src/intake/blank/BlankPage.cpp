#include "intake/blank/BlankPage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace pendlar {
namespace {

// Every length below is a share of the page's shorter side, so that the rules mean the
// same on any resolution; the figures in millimetres are those of an A4 page (210 mm).

// The working copy keeps at least this many pixels on its shorter side (about 72 dpi on
// A4): the reduction keeps the darkest spot of every block, so thin strokes survive it.
constexpr int kWorkingSide = 600;
// A page of an extreme aspect is reduced further, so that the working copy stays within
// this many cells (a long strip of a recorder's chart).
constexpr double kMostCells = 4'000'000;
// Smaller pages (below about 72 dpi on A4) are not judged. Measured on the test corpus: an
// A4 page decoded at a quarter of 200 dpi (414 pixels) has lost its faintest pencil line,
// and at about 350 pixels specks of noise start to score like a page number.
constexpr int kSmallestSide = 600;
// The band at each edge that is set aside: scanner shadow, the sheet's torn or dark edge.
constexpr double kEdgeBand = 0.03; // 6 mm
// Strokes whose longest side stays below this are specks: scanner noise, dust, a dot.
constexpr double kSpeckExtent = 0.008; // 1.7 mm
// A punch hole: a round blob of this diameter whose centre lies near an edge, filled (the
// scanner's dark backing) or a ring (its rim, where the backing is light or the scan
// bilevel). The range holds a 6 mm hole on paper from A5 to A3. A personal seal is a ring
// too, but the character inside it still counts.
constexpr double kHoleSmallest = 0.018, kHoleLargest = 0.05; // 3.8 mm to 10.5 mm
constexpr double kHoleReach = 0.12;                          // 25 mm from the edge
// Ink density is measured in square windows of this side (13 mm), a quarter of a window
// apart, so every mark up to three quarters of a window wide lies whole in one of them.
constexpr double kWindow = 1.0 / 16;
// Weight of a window: 1 over the central part of the page, falling linearly to
// kMarginWeight at the inner edge of the band over the outer kRamp of each side.
constexpr double kRamp = 0.2;
constexpr double kMarginWeight = 0.5;

// Ink is darker than the paper by at least kInk of the paper's level (35 grey levels on
// paper of 235); strokes reach the frame through pixels darker by kFrame. Show-through of
// the other side stays below kInk; a light pencil line rises above it.
constexpr double kInk = 0.15;
constexpr double kFrame = 0.09;
// The paper tone is the most common tone of the page; darker than this it is not paper
// (a black page, a negative), and when less than kPaperShare of the page is at that tone
// the page is a picture or a covered page rather than a sheet with a few marks.
constexpr int kDarkestPaper = 128;
constexpr double kPaperShare = 0.75;
// A colour channel whose paper level is this low cannot show ink against the paper.
constexpr int kFaintestChannel = 48;

int Length(double share, int side) {
    return std::max(1, static_cast<int>(share * side + 0.5));
}

// The page reduced by an integer factor: each cell is the darkest 2 x 2 average inside its
// block, per channel. The 2 x 2 average halves the scanner's pixel noise; taking the
// darkest keeps a one-cell stroke at its full strength where an average would fade it.
struct Reduced {
    int Width = 0, Height = 0, Channels = 1;
    std::array<std::vector<std::uint8_t>, 3> Planes;
};

// The pixels of one row, channel by channel and side by side: a grey page with the plain
// grey palette is read in place, any other row is unpacked (colour rows split into their
// channels, indexed rows looked up in their palette).
class RowReader {
public:
    explicit RowReader(const Bitmap& page) : page_(page) {
        const auto& palette = page.Palette();
        bool ramp = page.Format() == PixelFormat::Bits8 && palette.size() == 256;
        bool grey = page.Format() != PixelFormat::Rgb24;
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t c = i < palette.size() ? palette[i] : 0;
            for (int k = 0; k < 3; ++k)
                table_[k][i] = static_cast<std::uint8_t>(c >> (16 - 8 * k));
            grey = grey && (c >> 16 & 0xFF) == (c >> 8 & 0xFF) && (c >> 8 & 0xFF) == (c & 0xFF);
            ramp = ramp && c == i * 0x010101u;
        }
        channels_ = grey ? 1 : 3;
        inPlace_ = ramp;
        for (int c = 0; c < channels_ && !inPlace_; ++c)
            buffer_[c].resize(static_cast<std::size_t>(page.Width()));
    }
    int Channels() const { return channels_; }
    const std::uint8_t* Channel(int y, int c) {
        if (inPlace_)
            return page_.Row(y);
        if (y != unpacked_) {
            Unpack(y);
            unpacked_ = y;
        }
        return buffer_[c].data();
    }

private:
    void Unpack(int y) {
        const std::uint8_t* row = page_.Row(y);
        const int w = page_.Width();
        // Local pointers: stores through a byte pointer could change any vector's insides,
        // so the compiler would otherwise reload every pointer after every store.
        std::uint8_t* out[3] = {buffer_[0].data(), buffer_[1].data(), buffer_[2].data()};
        if (page_.Format() == PixelFormat::Rgb24) {
            for (int x = 0; x < w; ++x, row += 3) {
                out[0][x] = row[0];
                out[1][x] = row[1];
                out[2][x] = row[2];
            }
            return;
        }
        // Palette indices first, then their colours: the format is settled once a row.
        indices_.resize(static_cast<std::size_t>(w));
        std::uint8_t* index = indices_.data();
        if (page_.Format() == PixelFormat::Bits8)
            std::copy(row, row + w, index);
        else if (page_.Format() == PixelFormat::Bits4)
            for (int x = 0; x < w; ++x)
                index[x] = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
        else
            for (int x = 0; x < w; ++x)
                index[x] = (row[x / 8] >> (7 - x % 8)) & 1;
        for (int c = 0; c < channels_; ++c) {
            const std::uint8_t* table = table_[c].data();
            for (int x = 0; x < w; ++x)
                out[c][x] = table[index[x]];
        }
    }

    const Bitmap& page_;
    std::array<std::array<std::uint8_t, 256>, 3> table_{};
    std::array<std::vector<std::uint8_t>, 3> buffer_;
    std::vector<std::uint8_t> indices_;
    int channels_ = 1, unpacked_ = -1;
    bool inPlace_ = false;
};

Reduced Reduce(const Bitmap& page, int factor) {
    RowReader reader(page);
    Reduced r;
    r.Channels = reader.Channels();
    r.Width = page.Width() / factor;
    r.Height = page.Height() / factor;
    const int w = page.Width(), h = page.Height();
    for (int c = 0; c < r.Channels; ++c)
        r.Planes[c].resize(static_cast<std::size_t>(r.Width) * r.Height);
    if (factor == 1) {
        // A page that arrives already reduced (a scaled decode) has had its noise averaged
        // and its thin strokes thinned; smoothing it again would only fade them.
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < r.Channels; ++c) {
                const std::uint8_t* p = reader.Channel(y, c);
                std::copy(p, p + w, r.Planes[c].data() + static_cast<std::size_t>(y) * w);
            }
        return r;
    }
    // Sums of horizontal neighbours (x, x + 1) of one row, per channel, so that each 2 x 2
    // sum takes one addition.
    std::vector<std::uint16_t> upper(static_cast<std::size_t>(w) * r.Channels), lower(upper);
    auto pairs = [&](int y, std::uint16_t* out) {
        for (int c = 0; c < r.Channels; ++c, out += w) {
            const std::uint8_t* p = reader.Channel(std::min(y, h - 1), c);
            for (int x = 0; x + 1 < w; ++x)
                out[x] = static_cast<std::uint16_t>(p[x] + p[x + 1]);
            out[w - 1] = static_cast<std::uint16_t>(2 * p[w - 1]);
        }
    };
    // The darkest 2 x 2 sum of each cell so far, per channel, until its block is complete.
    std::vector<std::uint16_t> darkest(static_cast<std::size_t>(r.Width) * r.Channels, 0xFFFF);
    pairs(0, lower.data());
    for (int y = 0; y < r.Height * factor; ++y) {
        upper.swap(lower);
        pairs(y + 1, lower.data());
        for (int c = 0; c < r.Channels; ++c) {
            const std::uint16_t* a = upper.data() + static_cast<std::size_t>(c) * w;
            const std::uint16_t* b = lower.data() + static_cast<std::size_t>(c) * w;
            std::uint16_t* m = darkest.data() + static_cast<std::size_t>(c) * r.Width;
            if (factor == 2) { // 200 dpi and the like, the common case
                for (int cell = 0; cell < r.Width; ++cell) {
                    const auto s0 = static_cast<std::uint16_t>(a[2 * cell] + b[2 * cell]);
                    const auto s1 = static_cast<std::uint16_t>(a[2 * cell + 1] + b[2 * cell + 1]);
                    m[cell] = std::min({m[cell], s0, s1});
                }
            } else {
                for (int cell = 0, x = 0; cell < r.Width; ++cell)
                    for (const int end = x + factor; x < end; ++x)
                        m[cell] = std::min(m[cell], static_cast<std::uint16_t>(a[x] + b[x]));
            }
            if (y % factor == factor - 1) {
                std::uint8_t* out =
                    r.Planes[c].data() + static_cast<std::size_t>(y / factor) * r.Width;
                for (int cell = 0; cell < r.Width; ++cell) {
                    out[cell] = static_cast<std::uint8_t>((m[cell] + 2) / 4);
                    m[cell] = 0xFFFF;
                }
            }
        }
    }
    return r;
}

struct Box {
    int Left, Top, Right, Bottom; // right and bottom exclusive
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

// The paper level of one channel: the most common value inside the box (every other row
// of it is plenty), over a five-level window so that noise does not split the peak.
int PaperLevel(const std::vector<std::uint8_t>& plane, int width, const Box& box) {
    // Four histograms side by side: on a blank page nearly every cell adds to the same
    // count, and one histogram would make each addition wait for the one before.
    std::array<std::array<int, 256>, 4> part{};
    for (int y = box.Top; y < box.Bottom; y += 2) {
        const std::uint8_t* row = plane.data() + static_cast<std::size_t>(y) * width;
        int x = box.Left;
        for (; x + 4 <= box.Right; x += 4) {
            ++part[0][row[x]];
            ++part[1][row[x + 1]];
            ++part[2][row[x + 2]];
            ++part[3][row[x + 3]];
        }
        for (; x < box.Right; ++x)
            ++part[0][row[x]];
    }
    std::array<int, 256> histogram{};
    for (int v = 0; v < 256; ++v)
        histogram[v] = part[0][v] + part[1][v] + part[2][v] + part[3][v];
    int best = 255, bestCount = -1;
    for (int v = 255; v >= 0; --v) {
        int count = 0;
        for (int d = -2; d <= 2; ++d)
            if (v + d >= 0 && v + d <= 255)
                count += histogram[v + d];
        if (count > bestCount) {
            best = v;
            bestCount = count;
        }
    }
    // The peak itself, inside the densest window.
    int peak = best;
    for (int v = std::max(0, best - 2); v <= std::min(255, best + 2); ++v)
        if (histogram[v] > histogram[peak])
            peak = v;
    return peak;
}

// The paper's colour, per channel, and its grey level.
struct Paper {
    std::array<int, 3> Level{};
    int Grey = 0;
};

Paper MeasurePaper(const Reduced& r, const Box& inner) {
    Paper p;
    for (int c = 0; c < r.Channels; ++c)
        p.Level[c] = PaperLevel(r.Planes[c], r.Width, inner);
    p.Grey = r.Channels == 1 ? p.Level[0]
                             : (299 * p.Level[0] + 587 * p.Level[1] + 114 * p.Level[2]) / 1000;
    return p;
}

// How much darker than the paper each cell is, as a share of the paper's level (0-255):
// ink takes away a share of the light the paper reflects, so the same stroke has the same
// share on white, grey or yellowish paper. A coloured ink counts by the channel it darkens
// most.
struct Darkness {
    std::vector<std::uint8_t> Dark;
    std::vector<int> Ink;       // the cells dark enough to be ink, in order
    std::size_t PaperCells = 0; // cells of the inner box at the paper's tone
};

Darkness MeasureDarkness(const Reduced& r, const Paper& paper, const Box& inner, int inkLevel,
                         int tolerance) {
    // Per channel and value: the share darker, and whether it is lighter than the paper by
    // the tolerance. A channel too dark on the paper to show ink is left out.
    std::array<std::array<std::uint8_t, 256>, 3> darker{}, lighter{};
    for (int c = 0; c < r.Channels; ++c) {
        const int p = paper.Level[c];
        for (int v = 0; v < 256 && p >= kFaintestChannel; ++v) {
            darker[c][v] = static_cast<std::uint8_t>(std::clamp((p - v) * 255 / p, 0, 255));
            lighter[c][v] = (v - p) * 255 / p >= tolerance;
        }
    }
    Darkness out;
    out.Dark.resize(static_cast<std::size_t>(r.Width) * r.Height);
    std::vector<std::uint8_t> lightRow(static_cast<std::size_t>(r.Width));
    const std::uint8_t *d0 = darker[0].data(), *d1 = darker[1].data(), *d2 = darker[2].data();
    const std::uint8_t *l0 = lighter[0].data(), *l1 = lighter[1].data(), *l2 = lighter[2].data();
    for (int y = 0; y < r.Height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * r.Width;
        const std::uint8_t* p0 = r.Planes[0].data() + row;
        std::uint8_t* dark = out.Dark.data() + row;
        std::uint8_t* light = lightRow.data();
        if (r.Channels == 1) {
            for (int x = 0; x < r.Width; ++x) {
                dark[x] = d0[p0[x]];
                light[x] = l0[p0[x]];
            }
        } else {
            const std::uint8_t* p1 = r.Planes[1].data() + row;
            const std::uint8_t* p2 = r.Planes[2].data() + row;
            for (int x = 0; x < r.Width; ++x) {
                dark[x] = std::max({d0[p0[x]], d1[p1[x]], d2[p2[x]]});
                light[x] = l0[p0[x]] | l1[p1[x]] | l2[p2[x]];
            }
        }
        if (y >= inner.Top && y < inner.Bottom) {
            int onTone = 0;
            for (int x = inner.Left; x < inner.Right; ++x)
                onTone += dark[x] < tolerance && !light[x];
            out.PaperCells += static_cast<std::size_t>(onTone);
        }
        for (int x = 0; x < r.Width; ++x)
            if (dark[x] >= inkLevel)
                out.Ink.push_back(static_cast<int>(row) + x);
    }
    return out;
}

// Calls `visit` for the 8 neighbours of cell i that lie inside a w x h grid.
template <typename Visit> void ForNeighbours(int i, int w, int h, Visit visit) {
    const int x = i % w, y = i / w;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
                visit(i + dy * w + dx);
}

// What the search below has learned of a cell.
enum : std::uint8_t { kFrameCell = 1, kVisited = 2 };

// A flood through the cells darker than a level, 8-connected, marking each cell it takes
// with its bit in the state grid, so that no cell is taken twice.
class Flood {
public:
    Flood(const std::vector<std::uint8_t>& dark, int w, int h, int level, std::uint8_t bit,
          std::vector<std::uint8_t>& state)
        : dark_(dark), state_(state), w_(w), h_(h), level_(level), bit_(bit) {}

    // Takes a cell if it is dark enough and not taken yet.
    void Add(int i) {
        const auto k = static_cast<std::size_t>(i);
        if (dark_[k] >= level_ && !(state_[k] & bit_)) {
            state_[k] |= bit_;
            stack_.push_back(i);
        }
    }
    // Spreads from the cells taken so far; calls visit(i) once for every cell taken.
    template <typename Visit> void Spread(Visit visit) {
        while (!stack_.empty()) {
            const int i = stack_.back();
            stack_.pop_back();
            visit(i);
            ForNeighbours(i, w_, h_, [this](int n) { Add(n); });
        }
    }

private:
    const std::vector<std::uint8_t>& dark_;
    std::vector<std::uint8_t>& state_;
    std::vector<int> stack_;
    int w_, h_, level_;
    std::uint8_t bit_;
};

// The scan's frame: every cell that reaches the edge of the image through cells darker
// than `level` (a dark border, the shadow of the sheet's edge, a line of dust on the
// scanner glass through the whole feed).
void MarkFrame(const std::vector<std::uint8_t>& dark, int w, int h, int level,
               std::vector<std::uint8_t>& state) {
    Flood flood(dark, w, h, level, kFrameCell, state);
    for (int x = 0; x < w; ++x) {
        flood.Add(x);
        flood.Add((h - 1) * w + x);
    }
    for (int y = 0; y < h; ++y) {
        flood.Add(y * w);
        flood.Add(y * w + w - 1);
    }
    flood.Spread([](int) {});
}

// An 8-connected run of ink cells; its cells are Cells entries of the cell list from First.
struct Stroke {
    int Left, Top, Right, Bottom; // inclusive
    std::size_t First = 0;
    int Cells = 0;
    bool Inside = false; // some cell lies inside the band
    bool Frame = false;  // some cell belongs to the frame
};

std::vector<Stroke> FindStrokes(const Darkness& darkness, int w, int h, const Box& inner, int level,
                                std::vector<std::uint8_t>& state, std::vector<int>& cells) {
    std::vector<Stroke> strokes;
    Flood flood(darkness.Dark, w, h, level, kVisited, state);
    for (int start : darkness.Ink) {
        if (state[static_cast<std::size_t>(start)] & kVisited)
            continue;
        Stroke s{w, h, -1, -1};
        s.First = cells.size();
        flood.Add(start);
        flood.Spread([&](int i) {
            cells.push_back(i);
            const int x = i % w, y = i / w;
            s.Left = std::min(s.Left, x);
            s.Right = std::max(s.Right, x);
            s.Top = std::min(s.Top, y);
            s.Bottom = std::max(s.Bottom, y);
            ++s.Cells;
            s.Inside = s.Inside || inner.Contains(x, y);
            s.Frame = s.Frame || (state[static_cast<std::size_t>(i)] & kFrameCell);
        });
        strokes.push_back(s);
    }
    return strokes;
}

// Whether a stroke is the round blob or ring of a punch hole near an edge.
bool IsPunchHole(const Stroke& s, const std::vector<int>& cells, int w, int h, int side) {
    const int sw = s.Right - s.Left + 1, sh = s.Bottom - s.Top + 1;
    const int longer = std::max(sw, sh), shorter = std::min(sw, sh);
    const int cx = (s.Left + s.Right) / 2, cy = (s.Top + s.Bottom) / 2;
    if (std::min({cx, cy, w - 1 - cx, h - 1 - cy}) > Length(kHoleReach, side) ||
        shorter * 4 < longer * 3 || shorter < Length(kHoleSmallest, side) ||
        longer > Length(kHoleLargest, side))
        return false;
    if (static_cast<long long>(s.Cells) * 10 >= static_cast<long long>(sw) * sh * 6)
        return true; // filled
    // A ring: next to nothing within half the radius of the centre.
    const double fx = (s.Left + s.Right) / 2.0, fy = (s.Top + s.Bottom) / 2.0;
    const double core = longer / 4.0;
    int inCore = 0;
    for (int n = 0; n < s.Cells; ++n) {
        const int i = cells[s.First + static_cast<std::size_t>(n)];
        const double dx = i % w - fx, dy = i / w - fy;
        inCore += dx * dx + dy * dy < core * core;
    }
    return inCore * 20 <= s.Cells;
}

// Whether a stroke is ink on the page, rather than a speck, the frame or a punch hole.
bool IsInk(const Stroke& s, const std::vector<int>& cells, int w, int h, int side) {
    const int longer = std::max(s.Right - s.Left, s.Bottom - s.Top) + 1;
    return !s.Frame && s.Inside && longer >= Length(kSpeckExtent, side) &&
           !IsPunchHole(s, cells, w, h, side);
}

// The weight of a window whose centre lies at u across the inner box (0 to 1).
double Weight(double u) {
    const double t = std::clamp(std::min(u, 1.0 - u), 0.0, 0.5);
    return t >= kRamp ? 1.0 : kMarginWeight + (1.0 - kMarginWeight) * t / kRamp;
}

// The largest weighted share of ink, per mille, over square windows inside the box. The
// box is cut into blocks a quarter of a window wide; a window is 4 x 4 blocks.
double DensestWindow(const std::vector<Stroke>& strokes, const std::vector<char>& ink,
                     const std::vector<int>& cells, int w, const Box& inner, int side) {
    const int step = std::max(1, Length(kWindow, side) / 4);
    const int innerW = inner.Right - inner.Left, innerH = inner.Bottom - inner.Top;
    const int bw = (innerW + step - 1) / step, bh = (innerH + step - 1) / step;
    std::vector<std::uint32_t> blocks(static_cast<std::size_t>(bw) * bh, 0);
    bool any = false;
    for (std::size_t k = 0; k < strokes.size(); ++k) {
        if (!ink[k])
            continue;
        for (int n = 0; n < strokes[k].Cells; ++n) {
            const int i = cells[strokes[k].First + static_cast<std::size_t>(n)];
            const int x = i % w, y = i / w;
            if (inner.Contains(x, y)) {
                ++blocks[static_cast<std::size_t>((y - inner.Top) / step) * bw +
                         (x - inner.Left) / step];
                any = true;
            }
        }
    }
    if (!any)
        return 0;
    const double area = 16.0 * step * step;
    double best = 0;
    for (int by = 0; by == 0 || by + 4 <= bh; ++by)
        for (int bx = 0; bx == 0 || bx + 4 <= bw; ++bx) {
            std::uint32_t sum = 0;
            for (int y = by; y < std::min(by + 4, bh); ++y)
                for (int x = bx; x < std::min(bx + 4, bw); ++x)
                    sum += blocks[static_cast<std::size_t>(y) * bw + x];
            if (sum == 0)
                continue;
            const double u = (bx + 2.0) * step / innerW, v = (by + 2.0) * step / innerH;
            best = std::max(best, 1000.0 * sum / area * std::min(Weight(u), Weight(v)));
        }
    return best;
}

} // namespace

BlankPageVerdict AssessPage(const Bitmap& page, const BlankPageOptions& options) {
    BlankPageVerdict verdict;
    const int shorter = std::min(page.Width(), page.Height());
    if (page.Empty() || shorter < kSmallestSide)
        return verdict;

    // The reduction factor: the working copy keeps kWorkingSide pixels on its shorter side,
    // and a page of an extreme aspect (a long strip) is reduced further to stay small.
    int factor = std::max(1, shorter / kWorkingSide);
    const double pixels = static_cast<double>(page.Width()) * page.Height();
    while (pixels / (static_cast<double>(factor) * factor) > kMostCells)
        ++factor;
    const Reduced r = Reduce(page, factor);
    const int w = r.Width, h = r.Height, side = std::min(w, h);
    const int band = Length(kEdgeBand, side);
    const Box inner{band, band, w - band, h - band};

    const Paper paper = MeasurePaper(r, inner);
    verdict.PaperLevel = paper.Grey;
    if (paper.Grey < kDarkestPaper)
        return verdict;
    const int inkLevel = static_cast<int>(kInk * 255 + 0.5);
    const int frameLevel = static_cast<int>(kFrame * 255 + 0.5);
    const Darkness darkness = MeasureDarkness(r, paper, inner, inkLevel, frameLevel);
    const double innerCells =
        static_cast<double>(inner.Right - inner.Left) * (inner.Bottom - inner.Top);
    if (static_cast<double>(darkness.PaperCells) < kPaperShare * innerCells)
        return verdict;
    verdict.Judged = true;

    std::vector<std::uint8_t> state(darkness.Dark.size(), 0);
    MarkFrame(darkness.Dark, w, h, frameLevel, state);
    std::vector<int> cells;
    const std::vector<Stroke> strokes = FindStrokes(darkness, w, h, inner, inkLevel, state, cells);
    std::vector<char> ink(strokes.size());
    for (std::size_t k = 0; k < strokes.size(); ++k)
        ink[k] = IsInk(strokes[k], cells, w, h, side);
    verdict.Score = DensestWindow(strokes, ink, cells, w, inner, side);
    verdict.Blank = verdict.Score < options.ThresholdPerMille;
    return verdict;
}

} // namespace pendlar
