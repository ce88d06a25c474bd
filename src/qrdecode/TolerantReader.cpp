#include "qrdecode/TolerantReader.h"

#include "qrdecode/Decorder.h"
#include "qrdecode/SeedModule.h"
#include "qrdecode/SymbolTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace pendlar {
namespace {

// Crops up to this size are enlarged to twice their size before the finder search: at one
// and a half pixels per module the 1:1:3:1:1 runs are one or two pixels long, too short to
// survive a threshold; enlarged, they keep their proportions.
constexpr int kEnlargeUpTo = 400;

struct Matrix3 {
    double M[3][3];
};

Matrix3 Multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r.M[i][j] += a.M[i][k] * b.M[k][j];
    return r;
}

// The projective map of the unit square's corners (0,0), (1,0), (0,1), (1,1) onto the four
// points, in that order.
Matrix3 SquareToQuad(const double (&x)[4], const double (&y)[4]) {
    const double dx3 = x[0] - x[1] + x[3] - x[2], dy3 = y[0] - y[1] + y[3] - y[2];
    Matrix3 m{};
    if (std::abs(dx3) < 1e-12 && std::abs(dy3) < 1e-12) {
        m.M[0][0] = x[1] - x[0];
        m.M[0][1] = x[2] - x[0];
        m.M[0][2] = x[0];
        m.M[1][0] = y[1] - y[0];
        m.M[1][1] = y[2] - y[0];
        m.M[1][2] = y[0];
        m.M[2][2] = 1;
        return m;
    }
    const double dx1 = x[1] - x[3], dx2 = x[2] - x[3];
    const double dy1 = y[1] - y[3], dy2 = y[2] - y[3];
    const double den = dx1 * dy2 - dx2 * dy1;
    const double g = (dx3 * dy2 - dx2 * dy3) / den;
    const double h = (dx1 * dy3 - dx3 * dy1) / den;
    m.M[0][0] = x[1] - x[0] + g * x[1];
    m.M[0][1] = x[2] - x[0] + h * x[2];
    m.M[0][2] = x[0];
    m.M[1][0] = y[1] - y[0] + g * y[1];
    m.M[1][1] = y[2] - y[0] + h * y[2];
    m.M[1][2] = y[0];
    m.M[2][0] = g;
    m.M[2][1] = h;
    m.M[2][2] = 1;
    return m;
}

Matrix3 Adjugate(const Matrix3& a) {
    const auto& m = a.M;
    Matrix3 r{};
    r.M[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    r.M[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    r.M[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    r.M[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    r.M[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    r.M[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    r.M[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    r.M[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    r.M[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    return r;
}

bool VersionInformationMatches(const TPlaneBoolean& matrix, int version) {
    const int n = matrix.Width();
    std::uint32_t top = 0, bottom = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) {
            if (matrix.At(n - 11 + j, i))
                top |= std::uint32_t{1} << (3 * i + j);
            if (matrix.At(i, n - 11 + j))
                bottom |= std::uint32_t{1} << (3 * i + j);
        }
    const std::uint32_t code = VersionInformationCode(version);
    return std::popcount(top ^ code) <= 3 || std::popcount(bottom ^ code) <= 3;
}

// One line enlarged `scale` times (1 or 2) by linear interpolation between pixel centres,
// then each value replaced by the mean of itself and its neighbours on the line.
void EnlargeAndSmooth(const std::vector<float>& in, int scale, std::vector<float>& out) {
    const int n = static_cast<int>(in.size());
    auto at = [&](int i) { return in[static_cast<std::size_t>(std::clamp(i, 0, n - 1))]; };
    std::vector<float> enlarged(static_cast<std::size_t>(n) * scale);
    for (int i = 0; i < n; ++i) {
        if (scale == 1) {
            enlarged[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>(i)];
        } else {
            // The two halves of pixel i lie a quarter of a pixel from its centre.
            enlarged[static_cast<std::size_t>(2 * i)] = 0.25f * at(i - 1) + 0.75f * at(i);
            enlarged[static_cast<std::size_t>(2 * i + 1)] = 0.75f * at(i) + 0.25f * at(i + 1);
        }
    }
    const int m = n * scale;
    out.resize(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        float sum = enlarged[static_cast<std::size_t>(i)];
        int count = 1;
        if (i > 0) {
            sum += enlarged[static_cast<std::size_t>(i - 1)];
            ++count;
        }
        if (i + 1 < m) {
            sum += enlarged[static_cast<std::size_t>(i + 1)];
            ++count;
        }
        out[static_cast<std::size_t>(i)] = sum / static_cast<float>(count);
    }
}

} // namespace

bool TTolerantReader::Read(const TPlaneInteger& grey, int forcedVersion, TDecorder& decorder,
                           std::string& text) {
    findersSeen_ = false;
    if (grey.Width() < 21 || grey.Height() < 21)
        return false;
    grey_ = &grey;
    Prepare(grey);
    Finder finders[3];
    if (!Locate(finders))
        return false;

    std::vector<int> versions;
    if (forcedVersion != 0) {
        versions.push_back(forcedVersion);
    } else {
        // The finder centres lie 4v + 10 modules apart; the nearest version first.
        const double module = (finders[0].Module + finders[1].Module + finders[2].Module) / 3;
        auto distance = [&](int i) {
            return std::hypot(finders[i].Centre.X - finders[0].Centre.X,
                              finders[i].Centre.Y - finders[0].Centre.Y);
        };
        const double estimate = ((distance(1) + distance(2)) / 2 / module - 10) / 4;
        const int nearest =
            std::clamp(static_cast<int>(std::lround(estimate)), kMinVersion, kMaxVersion);
        for (int v : {nearest, nearest - 1, nearest + 1})
            if (v >= kMinVersion && v <= kMaxVersion)
                versions.push_back(v);
    }
    for (int v : versions)
        if (ReadVersion(finders, v, decorder, text))
            return true;
    return false;
}

void TTolerantReader::Prepare(const TPlaneInteger& grey) {
    const int w = grey.Width(), h = grey.Height();
    scale_ = std::max(w, h) <= kEnlargeUpTo ? 2 : 1;
    const int sw = w * scale_, sh = h * scale_;

    // Enlarged by linear interpolation, then smoothed over 3 × 3 pixels against noise; both
    // are done along the rows, then along the columns.
    std::vector<float> rows(static_cast<std::size_t>(sw) * h);
    std::vector<float> line, out;
    for (int y = 0; y < h; ++y) {
        line.resize(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x)
            line[static_cast<std::size_t>(x)] = static_cast<float>(grey.At(x, y));
        EnlargeAndSmooth(line, scale_, out);
        std::copy(out.begin(), out.end(), rows.begin() + static_cast<std::ptrdiff_t>(y) * sw);
    }
    work_.Reset(sw, sh);
    for (int x = 0; x < sw; ++x) {
        line.resize(static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            line[static_cast<std::size_t>(y)] = rows[static_cast<std::size_t>(y) * sw + x];
        EnlargeAndSmooth(line, scale_, out);
        for (int y = 0; y < sh; ++y)
            work_.Set(x, y,
                      static_cast<std::int32_t>(std::lround(out[static_cast<std::size_t>(y)])));
    }

    // The spread between ink and paper, from the darkest and lightest few per cent.
    int histogram[256] = {};
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            ++histogram[std::clamp(work_.At(x, y), 0, 255)];
    const long long pixels = static_cast<long long>(sw) * sh;
    int ink = 0, paper = 255;
    for (long long seen = 0; ink < 255 && (seen += histogram[ink]) < pixels / 50;)
        ++ink;
    for (long long seen = 0; paper > 0 && (seen += histogram[paper]) < pixels / 50;)
        --paper;
    const double margin = 0.08 * std::max(paper - ink, 0);

    // Dark where darker than the mean of the neighbourhood by a little: a window of about
    // an eighth of the crop holds a finder's rings and some paper whatever the module size.
    std::vector<long long> integral(static_cast<std::size_t>(sw + 1) * (sh + 1), 0);
    auto at = [&](int x, int y) -> long long& {
        return integral[static_cast<std::size_t>(y) * (sw + 1) + x];
    };
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            at(x + 1, y + 1) = work_.At(x, y) + at(x, y + 1) + at(x + 1, y) - at(x, y);
    const int radius = std::max(7, std::min(sw, sh) / 8);
    binary_.Reset(sw, sh);
    for (int y = 0; y < sh; ++y) {
        const int y0 = std::max(0, y - radius), y1 = std::min(sh, y + radius + 1);
        for (int x = 0; x < sw; ++x) {
            const int x0 = std::max(0, x - radius), x1 = std::min(sw, x + radius + 1);
            const long long sum = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
            const double mean = static_cast<double>(sum) / ((x1 - x0) * (y1 - y0));
            binary_.Set(x, y, work_.At(x, y) < mean - margin);
        }
    }
}

bool TTolerantReader::Locate(Finder (&finders)[3]) {
    if (finder_.Search(binary_) != 0)
        return false;
    findersSeen_ = finder_.Confirmed();
    for (int i = 0; i < 3; ++i) {
        finders[i] = Refine(finder_.Center(i));
        if (finders[i].Module <= 0)
            return false;
    }
    return true;
}

// The centre of a finder to a fraction of a pixel: the middle of every scan-line hit that
// runs through its core, averaged. A threshold that moves the edges moves both ends of a
// hit alike, so the middles stay where the pattern's centre is.
TTolerantReader::Finder TTolerantReader::Refine(TPoint centre) const {
    double sumX = 0, sumY = 0, sumSpan = 0;
    int hits = 0;
    // A hit from `first` to `last` along its line, the line lying at `across`; a row hit
    // runs along x.
    auto take = [&](int first, int last, int across, bool row) {
        const double span = last - first + 1, middle = (first + last + 1) / 2.0;
        const int along = row ? centre.X : centre.Y, beside = row ? centre.Y : centre.X;
        if (std::abs(middle - (along + 0.5)) > span / 7 ||
            std::abs(across - beside) > 1.5 * span / 7)
            return;
        (row ? sumX : sumY) += middle;
        (row ? sumY : sumX) += across + 0.5;
        sumSpan += span;
        ++hits;
    };
    for (const TLine& line : finder_.RowHits())
        take(line.X1, line.X2, line.Y1, true);
    for (const TLine& line : finder_.ColumnHits())
        take(line.Y1, line.Y2, line.X1, false);
    Finder f;
    if (hits == 0)
        return f;
    f.Centre = {sumX / hits / scale_, sumY / hits / scale_};
    f.Module = sumSpan / hits / 7 / scale_;
    return f;
}

bool TTolerantReader::ReadVersion(const Finder (&finders)[3], int version, TDecorder& decorder,
                                  std::string& text) {
    const int n = SymbolSize(version);
    const Point p0 = finders[0].Centre, p1 = finders[1].Centre, p2 = finders[2].Centre;
    // Places in module units, a module's centre at + 0.5: the finder centres at 3.5 and
    // n - 3.5, the bottom-right alignment pattern at n - 6.5.
    const double far = n - 3.5, align = n - 6.5;
    const Point column{(p1.X - p0.X) / (far - 3.5), (p1.Y - p0.Y) / (far - 3.5)};
    const Point row{(p2.X - p0.X) / (far - 3.5), (p2.Y - p0.Y) / (far - 3.5)};
    // The parallelogram of the finders first where there is no alignment pattern to show
    // how the grid bends; where there is one, the grid through it, and the parallelogram
    // when that fails.
    const Point parallelogram{p1.X + p2.X - p0.X, p1.Y + p2.Y - p0.Y};
    if (version >= 2) {
        const Point predicted{p0.X + (align - 3.5) * (column.X + row.X),
                              p0.Y + (align - 3.5) * (column.Y + row.Y)};
        Point found;
        if (FindAlignment(predicted, column, row, found) &&
            ReadGrid(p0, p1, p2, found, align, n, version, decorder, text))
            return true;
    }
    return ReadGrid(p0, p1, p2, parallelogram, far, n, version, decorder, text);
}

// Samples the modules on the projective grid that puts the finder centres P0, P1, P2 at
// module places (3.5, 3.5), (n - 3.5, 3.5), (3.5, n - 3.5) and `fourth` at (at, at), and
// decodes them.
bool TTolerantReader::ReadGrid(Point p0, Point p1, Point p2, Point fourth, double at, int n,
                               int version, TDecorder& decorder, std::string& text) {
    const double far = n - 3.5;
    const double sx[4] = {3.5, far, 3.5, at}, sy[4] = {3.5, 3.5, far, at};
    const double dx[4] = {p0.X, p1.X, p2.X, fourth.X}, dy[4] = {p0.Y, p1.Y, p2.Y, fourth.Y};
    const Matrix3 map = Multiply(SquareToQuad(dx, dy), Adjugate(SquareToQuad(sx, sy)));
    auto pixel = [&](double c, double r) {
        const double x = map.M[0][0] * c + map.M[0][1] * r + map.M[0][2];
        const double y = map.M[1][0] * c + map.M[1][1] * r + map.M[1][2];
        const double z = map.M[2][0] * c + map.M[2][1] * r + map.M[2][2];
        return Point{x / z, y / z};
    };

    // Each module's value: the grey picture at its centre and at a third of a module
    // around it, weighted towards the centre, where a blurred module is least mixed with
    // its neighbours. The ring of quiet zone around the symbol is sampled too.
    const int side = n + 2;
    std::vector<double> values(static_cast<std::size_t>(side) * side);
    static constexpr double kOffsets[3] = {-1.0 / 3, 0, 1.0 / 3};
    static constexpr double kWeights[3] = {1, 2, 1};
    for (int r = -1; r <= n; ++r)
        for (int c = -1; c <= n; ++c) {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const Point p = pixel(c + 0.5 + kOffsets[i], r + 0.5 + kOffsets[j]);
                    if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                        return false;
                    sum += kWeights[i] * kWeights[j] * Sample(p);
                }
            values[static_cast<std::size_t>(r + 1) * side + (c + 1)] = sum / 16;
        }
    return DecodeSamples(values, n, version, decorder, text);
}

// The centre of the alignment pattern within two modules of `predicted`, `column` and `row`
// being one module along the symbol's axes: the point whose ring one module out is
// lightest against its centre and the ring two modules out.
bool TTolerantReader::FindAlignment(Point predicted, Point column, Point row, Point& found) const {
    auto at = [&](Point c, double a, double b) {
        return Sample({c.X + a * column.X + b * row.X, c.Y + a * column.Y + b * row.Y});
    };
    static constexpr int kRing[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                        {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    double best = 0;
    for (int j = -6; j <= 6; ++j)
        for (int i = -6; i <= 6; ++i) {
            const Point c{predicted.X + (i * column.X + j * row.X) / 3,
                          predicted.Y + (i * column.Y + j * row.Y) / 3};
            double ring = 0, outer = 0;
            for (const auto& d : kRing) {
                ring += at(c, d[0], d[1]);
                outer += at(c, 2 * d[0], 2 * d[1]);
            }
            const double score = ring / 8 - (at(c, 0, 0) + outer / 8) / 2;
            if (score > best) {
                best = score;
                found = c;
            }
        }
    return best > 0;
}

namespace {

// The colour every module of a version has whatever the data: finders, separators,
// timing patterns, alignment patterns, the dark module and the quiet zone around the
// symbol (coordinates from −1 to n). 1 dark, 0 light, −1 not known.
std::vector<int> KnownModules(int version) {
    const int n = SymbolSize(version), side = n + 2;
    std::vector<int> known(static_cast<std::size_t>(side) * side, -1);
    auto set = [&](int c, int r, int colour) {
        if (c >= -1 && r >= -1 && c <= n && r <= n)
            known[static_cast<std::size_t>(r + 1) * side + (c + 1)] = colour;
    };
    for (int i = -1; i <= n; ++i) {
        set(i, -1, 0);
        set(i, n, 0);
        set(-1, i, 0);
        set(n, i, 0);
    }
    const int corners[3][2] = {{3, 3}, {n - 4, 3}, {3, n - 4}};
    for (const auto& f : corners)
        for (int dr = -4; dr <= 4; ++dr)
            for (int dc = -4; dc <= 4; ++dc) {
                const int d = std::max(std::abs(dc), std::abs(dr));
                set(f[0] + dc, f[1] + dr, d == 3 || d <= 1 ? 1 : 0);
            }
    for (int i = 8; i <= n - 9; ++i) {
        set(i, 6, i % 2 == 0);
        set(6, i, i % 2 == 0);
    }
    const TSeedModule seeds(version);
    for (int cx : seeds.Coordinates())
        for (int cy : seeds.Coordinates()) {
            const bool underFinder =
                (cx <= 8 && cy <= 8) || (cx >= n - 9 && cy <= 8) || (cx <= 8 && cy >= n - 9);
            if (underFinder || (version == 1 && cx == 14 && cy == 14))
                continue;
            for (int dr = -2; dr <= 2; ++dr)
                for (int dc = -2; dc <= 2; ++dc) {
                    const int d = std::max(std::abs(dc), std::abs(dr));
                    set(cx + dc, cy + dr, d != 1);
                }
        }
    set(8, n - 8, 1);
    return known;
}

} // namespace

bool TTolerantReader::DecodeSamples(const std::vector<double>& values, int n, int version,
                                    TDecorder& decorder, std::string& text) {
    const int side = n + 2;
    auto at = [&](int c, int r) { return static_cast<std::size_t>(r + 1) * side + (c + 1); };

    // One threshold between the two groups of values (two-means).
    double threshold = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            threshold += values[at(c, r)];
    threshold /= static_cast<double>(n) * n;
    double darkLevel = 0, lightLevel = 0;
    for (int round = 0; round < 16; ++round) {
        double dark = 0, light = 0;
        int darkCount = 0, lightCount = 0;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const double v = values[at(c, r)];
                if (v < threshold) {
                    dark += v;
                    ++darkCount;
                } else {
                    light += v;
                    ++lightCount;
                }
            }
        if (darkCount == 0 || lightCount == 0)
            return false;
        darkLevel = dark / darkCount;
        lightLevel = light / lightCount;
        threshold = (darkLevel + lightLevel) / 2;
    }
    // Ink from 0 (paper) to 1 (full ink).
    std::vector<double> ink(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        ink[i] = (lightLevel - values[i]) / (lightLevel - darkLevel);

    TPlaneBoolean matrix(n, n);
    auto decode = [&](auto dark) {
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                matrix.Set(c, r, dark(c, r));
        text = decorder.DecodeMatrix(matrix);
        return decorder.ErrorCode() == TBase::kNoError &&
               (version < 7 || VersionInformationMatches(matrix, version));
    };
    if (decode([&](int c, int r) { return ink[at(c, r)] > 0.5; }))
        return true;

    // Blur spreads every module's ink into its neighbours. The modules whose colour the
    // version fixes show how much: a least-squares fit of each one's ink to its own colour,
    // the sum of its four edge neighbours and the sum of its four corner neighbours. The
    // unknown modules are then judged with their neighbours' share taken off, the
    // neighbours' colours being the last round's judgement.
    const std::vector<int> known = KnownModules(version);
    std::vector<int> colour(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        colour[i] = known[i] >= 0 ? known[i] : ink[i] > 0.5;
    auto sums = [&](int c, int r, int& edge, int& diagonal) {
        edge = colour[at(c - 1, r)] + colour[at(c + 1, r)] + colour[at(c, r - 1)] +
               colour[at(c, r + 1)];
        diagonal = colour[at(c - 1, r - 1)] + colour[at(c + 1, r - 1)] + colour[at(c - 1, r + 1)] +
                   colour[at(c + 1, r + 1)];
    };
    double normal[4][5] = {};
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            bool allKnown = true;
            for (int dr = -1; dr <= 1 && allKnown; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    if (known[at(c + dc, r + dr)] < 0) {
                        allKnown = false;
                        break;
                    }
            if (!allKnown)
                continue;
            int edge, diagonal;
            sums(c, r, edge, diagonal);
            const double f[5] = {static_cast<double>(colour[at(c, r)]), static_cast<double>(edge),
                                 static_cast<double>(diagonal), 1.0, ink[at(c, r)]};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 5; ++j)
                    normal[i][j] += f[i] * f[j];
        }
    // Gaussian elimination with partial pivoting.
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::abs(normal[row][col]) > std::abs(normal[pivot][col]))
                pivot = row;
        if (std::abs(normal[pivot][col]) < 1e-9)
            return false;
        std::swap(normal[col], normal[pivot]);
        for (int row = 0; row < 4; ++row)
            if (row != col) {
                const double factor = normal[row][col] / normal[col][col];
                for (int j = col; j < 5; ++j)
                    normal[row][j] -= factor * normal[col][j];
            }
    }
    double fit[4];
    for (int i = 0; i < 4; ++i)
        fit[i] = normal[i][4] / normal[i][i];
    if (!(fit[0] > 0.1))
        return false;

    for (int round = 0; round < 4; ++round) {
        std::vector<int> next = colour;
        bool changed = false;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                if (known[at(c, r)] >= 0)
                    continue;
                int edge, diagonal;
                sums(c, r, edge, diagonal);
                const double own =
                    (ink[at(c, r)] - fit[1] * edge - fit[2] * diagonal - fit[3]) / fit[0];
                next[at(c, r)] = own > 0.5;
                changed |= next[at(c, r)] != colour[at(c, r)];
            }
        if (!changed)
            break;
        colour = std::move(next);
        if (decode([&](int c, int r) { return colour[at(c, r)] != 0; }))
            return true;
    }
    return false;
}

// The grey level at a point of the original picture (pixel x covers x to x + 1), by
// bilinear interpolation; beyond the edge the edge pixels continue.
double TTolerantReader::Sample(Point p) const {
    const TPlaneInteger& g = *grey_;
    const double x = std::clamp(p.X - 0.5, 0.0, g.Width() - 1.0);
    const double y = std::clamp(p.Y - 0.5, 0.0, g.Height() - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, g.Width() - 1), y1 = std::min(y0 + 1, g.Height() - 1);
    const double fx = x - x0, fy = y - y0;
    return (1 - fy) * ((1 - fx) * g.At(x0, y0) + fx * g.At(x1, y0)) +
           fy * ((1 - fx) * g.At(x0, y1) + fx * g.At(x1, y1));
}

} // namespace pendlar
