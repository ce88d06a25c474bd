/*
 * Builds reproducible test images of QR symbols damaged the way paper scans are damaged. ScanFor
 * draws a Scan of damage settings from a seeded Random. Degrade then turns the module matrix into
 * a float coverage Plane, either directly or through a sharper plane and Resample. It optionally
 * blurs the plane, maps coverage to grey between Ink and Paper with optional noise, and may
 * round-trip the result through JPEG. MakeDegradedCorpus uses one generator per crop for the
 * patient number, the scan settings and the noise, in that order, so changing the order or count
 * of draws anywhere changes every later crop.
 */
#include "DegradedCorpus.h"

#include "intake/codecs/ImageCodecs.h"
#include "qrcode/QRSymbolEncoder.h"
#include "qrcode/QRTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace pendlar::test {
namespace {

// The engine's raw output is fixed by the standard; the library's distributions are not,
// so uniform and normal values are made here from it.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    double Uniform(double low, double high) {
        // The top 53 bits of the 64-bit output, times 2^-53, give a value in [0, 1), so the result
        // lies in [low, high).
        return low + (high - low) * (static_cast<double>(engine_() >> 11) * 0x1.0p-53);
    }
    int Integer(int low, int high) { // low..high inclusive
        // The raw output is reduced modulo the range size; for example, Integer(0, 8) takes it mod
        // 9. This needs high ≥ low.
        return low + static_cast<int>(engine_() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    double Normal() { // Box-Muller
        // u starts at 2^-53 so the logarithm never sees zero. Only the cosine half is used, so
        // each standard normal value costs two uniform draws.
        const double u = Uniform(0x1.0p-53, 1), v = Uniform(0, 1);
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
    }

private:
    std::mt19937_64 engine_;
};

// A grey picture in floating point, 0 = paper, 1 = ink, until the contrast is applied.
struct Plane {
    int W = 0, H = 0;
    std::vector<float> V;
    Plane(int w, int h) : W(w), H(h), V(static_cast<std::size_t>(w) * h, 0.f) {}
    // Row-major with no bounds check; reads that may fall outside the plane go through Clamped.
    float& At(int x, int y) { return V[static_cast<std::size_t>(y) * W + x]; }
    float At(int x, int y) const { return V[static_cast<std::size_t>(y) * W + x]; }
    // Out-of-range coordinates repeat the nearest edge pixel, which is how Resample and
    // GaussianBlur read past the border.
    float Clamped(int x, int y) const {
        return At(std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1));
    }
};

enum class Resampling { Area, Bilinear, Nearest };

struct Scan {
    double Ppm = 4;        // pixels per module in the crop
    double Angle = 0;      // degrees, clockwise
    bool Resample = false; // scaled down from a sharper scan
    double ScanPpm = 0;    // that scan's pixels per module
    Resampling Method = Resampling::Area;
    double Blur = 0;  // Gaussian σ in pixels
    double Noise = 0; // Gaussian σ in grey levels
    bool Jpeg = false;
    int Ink = 0, Paper = 255;
    double MarginX = 0, MarginY = 0; // paper beyond the quiet zone, modules
    double ShiftX = 0, ShiftY = 0;   // the symbol off the frame's centre, modules
};

// Ink coverage of every pixel of a w × h picture holding the symbol turned by `angle`,
// its centre at (cx, cy), from 4 × 4 samples per pixel.
Plane Cover(const QRMatrix& symbol, int w, int h, double ppm, double angle, double cx, double cy) {
    // Each pixel is split into 16 subsamples. Each subsample's offset from the centre is turned
    // back by the angle into module coordinates, with the matrix's middle at the centre. With n =
    // 21, ppm = 4 and angle 0, a sample at dx = -42 gives u = -10.5 + 10.5 = 0, which is column 0.
    // Samples outside the matrix, such as the quiet zone and margin, count as paper.
    const int n = symbol.Side();
    const double a = angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    Plane plane(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int dark = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = x + (sx + 0.5) / 4 - cx, dy = y + (sy + 0.5) / 4 - cy;
                    const double u = (dx * c + dy * s) / ppm + n / 2.0;
                    const double v = (-dx * s + dy * c) / ppm + n / 2.0;
                    const int column = static_cast<int>(std::floor(u));
                    const int row = static_cast<int>(std::floor(v));
                    if (column >= 0 && row >= 0 && column < n && row < n &&
                        symbol.Dark(row, column))
                        ++dark;
                }
            // Coverage comes in steps of 1/16; for example, 8 dark samples give 0.5.
            plane.At(x, y) = static_cast<float>(dark / 16.0);
        }
    return plane;
}

// `source` scaled by 1/k into w × h pixels.
Plane Resample(const Plane& source, int w, int h, double k, Resampling method) {
    // k is source pixels per output pixel; for example, ScanPpm 7.5 over Ppm 3 gives k = 2.5.
    Plane out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double value = 0;
            if (method == Resampling::Nearest) {
                // Nearest takes the source pixel under the output pixel's centre, with no
                // averaging.
                value = source.Clamped(static_cast<int>((x + 0.5) * k),
                                       static_cast<int>((y + 0.5) * k));
            } else if (method == Resampling::Bilinear) {
                // The -0.5 lines up pixel centres. With k = 2.5 and x = 0, sx = 0.75, so x0 = 0
                // and fx = 0.75.
                const double sx = (x + 0.5) * k - 0.5, sy = (y + 0.5) * k - 0.5;
                const int x0 = static_cast<int>(std::floor(sx)),
                          y0 = static_cast<int>(std::floor(sy));
                const double fx = sx - x0, fy = sy - y0;
                value = (1 - fy) *
                            ((1 - fx) * source.Clamped(x0, y0) + fx * source.Clamped(x0 + 1, y0)) +
                        fy * ((1 - fx) * source.Clamped(x0, y0 + 1) +
                              fx * source.Clamped(x0 + 1, y0 + 1));
            } else {
                // The exact average over the pixel's box in the source.
                const double left = x * k, right = (x + 1) * k;
                const double top = y * k, bottom = (y + 1) * k;
                double sum = 0;
                // Output pixel x covers source span [xk, (x+1)k), and partly covered source pixels
                // are weighted by their overlap. With k = 2.5 and x = 1, the span is [2.5, 5), so
                // columns 2, 3 and 4 get weights 0.5, 1 and 1. Those weights sum to k in each
                // direction, which is why the sum is divided by k².
                for (int j = static_cast<int>(top); j < static_cast<int>(std::ceil(bottom)); ++j) {
                    const double wy = std::min<double>(j + 1, bottom) - std::max<double>(j, top);
                    for (int i = static_cast<int>(left); i < static_cast<int>(std::ceil(right));
                         ++i) {
                        const double wx =
                            std::min<double>(i + 1, right) - std::max<double>(i, left);
                        sum += wx * wy * source.Clamped(i, j);
                    }
                }
                value = sum / (k * k);
            }
            out.At(x, y) = static_cast<float>(value);
        }
    return out;
}

void GaussianBlur(Plane& plane, double sigma) {
    // The kernel reaches 3σ each side; σ = 0.5 gives radius 2 and five taps. Normalising to a
    // total of 1 keeps flat areas at their level.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i)
        total += kernel[static_cast<std::size_t>(i + radius)] =
            std::exp(-i * i / (2 * sigma * sigma));
    for (double& k : kernel)
        k /= total;
    // The blur is separable: the vertical pass runs on the output of the horizontal one, and each
    // pass replaces the plane.
    auto pass = [&](bool horizontal) {
        Plane out(plane.W, plane.H);
        for (int y = 0; y < plane.H; ++y)
            for (int x = 0; x < plane.W; ++x) {
                double sum = 0;
                for (int i = -radius; i <= radius; ++i)
                    sum += kernel[static_cast<std::size_t>(i + radius)] *
                           (horizontal ? plane.Clamped(x + i, y) : plane.Clamped(x, y + i));
                out.At(x, y) = static_cast<float>(sum);
            }
        plane = std::move(out);
    };
    pass(true);
    pass(false);
}

Bitmap Degrade(const QRMatrix& symbol, const Scan& s, Random& random) {
    const int n = symbol.Side();
    const double a = s.Angle * std::numbers::pi / 180;
    // The quiet zone's square, turned, fits into this many modules across.
    const double extent = (n + 8) * (std::abs(std::cos(a)) + std::abs(std::sin(a)));
    const int w = static_cast<int>(std::ceil((extent + 2 * s.MarginX) * s.Ppm));
    const int h = static_cast<int>(std::ceil((extent + 2 * s.MarginY) * s.Ppm));
    const double cx = w / 2.0 + s.ShiftX * s.Ppm, cy = h / 2.0 + s.ShiftY * s.Ppm;

    Plane plane(0, 0);
    if (s.Resample) {
        // The sharp plane uses every length scaled by k, so that scaling it by 1/k puts the symbol
        // where the direct path would.
        const double k = s.ScanPpm / s.Ppm;
        const Plane sharp =
            Cover(symbol, static_cast<int>(std::ceil(w * k)), static_cast<int>(std::ceil(h * k)),
                  s.ScanPpm, s.Angle, cx * k, cy * k);
        plane = Resample(sharp, w, h, k, s.Method);
    } else {
        plane = Cover(symbol, w, h, s.Ppm, s.Angle, cx, cy);
    }
    // The blur is applied after resampling, so σ is in output pixels.
    if (s.Blur > 0)
        GaussianBlur(plane, s.Blur);

    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Coverage 0 gives Paper and coverage 1 gives Ink; for example, Ink 20, Paper 240 and
            // coverage 0.5 give 130.
            double v = s.Paper + (s.Ink - s.Paper) * static_cast<double>(plane.At(x, y));
            if (s.Noise > 0)
                v += s.Noise * random.Normal();
            const auto g = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            image.SetPixel(x, y, {g, g, g});
        }
    if (s.Jpeg) {
        // Quality 30. If encoding or decoding yields nothing, the image without JPEG loss is
        // returned.
        const auto jpeg = codec::EncodeJpeg(image, 30, nullptr);
        if (jpeg)
            if (auto decoded = codec::DecodeJpeg(*jpeg, {}, nullptr))
                image = decoded->ToRgb24();
    }
    return image;
}

// A patient number as the cover sheet prints it: decimal, no leading zeros, 1 to
// 99 999 999, of any length.
std::string PatientNumber(Random& random) {
    // The first digit is 1 to 9, so there is never a leading zero; the length is 1 to 8 digits.
    const int digits = random.Integer(1, 8);
    std::string text(1, static_cast<char>('1' + random.Integer(0, 8)));
    for (int i = 1; i < digits; ++i)
        text += static_cast<char>('0' + random.Integer(0, 9));
    return text;
}

void SetResample(Scan& s, Random& random, double low, double high) {
    s.Resample = true;
    s.Ppm = random.Uniform(low, high);
    // The source scan is 2 to 3 times sharper than the crop.
    s.ScanPpm = s.Ppm * random.Uniform(2, 3);
    // This relies on the enumerator order Area, Bilinear, Nearest being 0, 1, 2.
    s.Method = static_cast<Resampling>(random.Integer(0, 2));
}

void SetContrast(Scan& s, Random& random, double lowGap, double highGap) {
    // For example, gap 40 and middle 130 give Ink 110 and Paper 150, so the ink is always the
    // darker of the two.
    const double gap = random.Uniform(lowGap, highGap);
    const double middle = random.Uniform(100, 170);
    s.Ink = static_cast<int>(std::lround(middle - gap / 2));
    s.Paper = static_cast<int>(std::lround(middle + gap / 2));
}

Scan ScanFor(const std::string& kind, Random& random) {
    Scan s;
    // These baseline draws happen for every kind before the kind's own draws, so each kind's
    // sequence begins the same way.
    s.Ppm = random.Uniform(2.5, 5);
    s.Angle = random.Uniform(-0.5, 0.5);
    s.Ink = random.Integer(0, 30);
    s.Paper = random.Integer(225, 255);
    s.MarginX = random.Uniform(0, 2);
    s.MarginY = random.Uniform(0, 2);
    s.ShiftX = random.Uniform(-0.5, 0.5);
    s.ShiftY = random.Uniform(-0.5, 0.5);
    // Any string not listed, "combined" among them, falls through to the mixed case below.
    if (kind == "blur") {
        s.Blur = random.Uniform(0.5, 1.5);
    } else if (kind == "skew") {
        s.Angle = random.Uniform(-10, 10);
    } else if (kind == "resample") {
        SetResample(s, random, 1.5, 3);
    } else if (kind == "noise") {
        s.Noise = random.Uniform(8, 30);
    } else if (kind == "jpeg") {
        s.Jpeg = true;
    } else if (kind == "contrast") {
        SetContrast(s, random, 35, 90);
    } else {
        // Two to five kinds of damage at once, each a little milder than alone.
        bool on[6];
        int count = 0;
        // All six switches are redrawn until two to five are on.
        do {
            count = 0;
            for (bool& b : on)
                count += (b = random.Chance(0.5));
        } while (count < 2 || count > 5);
        if (on[0])
            s.Blur = random.Uniform(0.5, 1.2);
        if (on[1])
            s.Angle = random.Uniform(-10, 10);
        if (on[2])
            SetResample(s, random, 1.8, 3);
        if (on[3])
            s.Noise = random.Uniform(8, 20);
        // Jpeg is assigned rather than only set, so it stays false when off.
        s.Jpeg = on[4];
        if (on[5])
            SetContrast(s, random, 45, 90);
    }
    return s;
}

} // namespace

const std::vector<std::string>& DegradationKinds() {
    // Built once. The index into this list feeds the corpus seeds, so reordering it changes which
    // crops each kind gets.
    static const std::vector<std::string> kinds = {"blur", "skew",     "resample", "noise",
                                                   "jpeg", "contrast", "combined"};
    return kinds;
}

Bitmap DegradeSymbol(const QRMatrix& symbol, const std::string& kind, std::uint64_t seed) {
    // One generator serves both the scan settings and the noise, so the same seed and kind always
    // give the same pixels.
    Random random(seed);
    return Degrade(symbol, ScanFor(kind, random), random);
}

std::vector<DegradedCrop> MakeDegradedCorpus(int perKind) {
    std::vector<DegradedCrop> corpus;
    const auto& kinds = DegradationKinds();
    for (std::size_t k = 0; k < kinds.size(); ++k)
        for (int i = 0; i < perKind; ++i) {
            // For example, kind 2 and crop 7 give seed 0x5EED0000 + 2007. Seeds stay distinct
            // across kinds while perKind is at most 1000.
            Random random(0x5EED0000u + 1000 * k + static_cast<std::uint64_t>(i));
            DegradedCrop crop;
            crop.Kind = kinds[k];
            crop.Number = PatientNumber(random);
            QRSymbolRequest request;
            request.Data = crop.Number;
            request.Version = 1;
            request.Eclevel = 0;
            request.Emode = qrByte;
            request.Masktype = 0;
            const QRSymbol symbol = EncodeQRSymbol(request);
            // The same generator continues after PatientNumber, so the number, the damage and the
            // noise of a crop all follow from its seed.
            crop.Image = Degrade(symbol.Matrix, ScanFor(kinds[k], random), random);
            corpus.push_back(std::move(crop));
        }
    return corpus;
}

} // namespace pendlar::test
