// Resizing for thumbnails and views: a separable filter, box (area) weights when shrinking
// and linear weights when enlarging, each computed once per axis.
#include "intake/codecs/ImageCodecs.h"
#include "intake/codecs/ImageFile.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace pendlar {
namespace {

// For every target index, the source indexes that feed it and their weights (summing to 1).
struct Taps {
    std::vector<int> First;
    std::vector<int> Count;
    std::vector<float> Weight; // Count[i] entries per target index, in order
    std::vector<std::size_t> At;
};

Taps MakeTaps(int source, int target) {
    Taps t;
    t.First.resize(target);
    t.Count.resize(target);
    t.At.resize(target);
    const double scale = static_cast<double>(source) / target;
    for (int i = 0; i < target; ++i) {
        t.At[i] = t.Weight.size();
        if (scale > 1.0) {
            double lo = i * scale, hi = (i + 1) * scale;
            int first = static_cast<int>(std::floor(lo));
            int last = std::min(source - 1, static_cast<int>(std::ceil(hi)) - 1);
            t.First[i] = first;
            t.Count[i] = last - first + 1;
            for (int j = first; j <= last; ++j) {
                double overlap = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
                t.Weight.push_back(static_cast<float>(std::max(0.0, overlap) / scale));
            }
        } else {
            double s = (i + 0.5) * scale - 0.5;
            s = std::clamp(s, 0.0, static_cast<double>(source - 1));
            int j = static_cast<int>(std::floor(s));
            float f = static_cast<float>(s - j);
            t.First[i] = j;
            if (j + 1 < source && f > 0.0f) {
                t.Count[i] = 2;
                t.Weight.push_back(1.0f - f);
                t.Weight.push_back(f);
            } else {
                t.Count[i] = 1;
                t.Weight.push_back(1.0f);
            }
        }
    }
    return t;
}

// One source row as 8-bit samples, `channels` (1 or 3) per pixel.
void ExpandRow(const Bitmap& src, int y, int channels, const std::vector<std::uint8_t>& lut,
               std::vector<std::uint8_t>& out) {
    const int w = src.Width();
    const std::uint8_t* row = src.Row(y);
    auto put = [&](int x, unsigned index) {
        if (channels == 1) {
            out[x] = lut[index];
        } else {
            out[3 * x] = lut[3 * index];
            out[3 * x + 1] = lut[3 * index + 1];
            out[3 * x + 2] = lut[3 * index + 2];
        }
    };
    switch (src.Format()) {
    case PixelFormat::Rgb24:
        std::copy(row, row + 3 * static_cast<std::size_t>(w), out.begin());
        break;
    case PixelFormat::Bits8:
        for (int x = 0; x < w; ++x)
            put(x, row[x]);
        break;
    case PixelFormat::Bits4:
        for (int x = 0; x < w; ++x)
            put(x, (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F);
        break;
    case PixelFormat::Bits1:
        for (int x = 0; x < w; ++x)
            put(x, (row[x / 8] >> (7 - x % 8)) & 1);
        break;
    }
}

} // namespace

Bitmap ResizeImage(const Bitmap& src, int width, int height) {
    if (src.Empty() || width < 1 || height < 1)
        return Bitmap();
    const bool grey = src.Format() != PixelFormat::Rgb24 && codec::PaletteIsGrey(src);
    const int channels = grey ? 1 : 3;

    // Palette lookup: index -> samples (entries past the palette are black).
    std::vector<std::uint8_t> lut;
    if (src.Format() != PixelFormat::Rgb24) {
        std::size_t entries = std::size_t{1} << BitsPerPixel(src.Format());
        lut.assign(entries * channels, 0);
        for (std::size_t i = 0; i < entries && i < src.Palette().size(); ++i) {
            std::uint32_t c = src.Palette()[i];
            if (grey) {
                lut[i] = static_cast<std::uint8_t>(c & 0xFF);
            } else {
                lut[3 * i] = static_cast<std::uint8_t>(c >> 16);
                lut[3 * i + 1] = static_cast<std::uint8_t>(c >> 8);
                lut[3 * i + 2] = static_cast<std::uint8_t>(c);
            }
        }
    }

    const Taps tx = MakeTaps(src.Width(), width);
    const Taps ty = MakeTaps(src.Height(), height);
    const std::size_t outRow = static_cast<std::size_t>(width) * channels;

    // The horizontal pass of a source row is made when a target row first needs it and
    // dropped once no later target row does (the rows needed only move down), so a tall
    // page costs a few rows of floats, not a float copy of itself at the target width.
    std::deque<std::vector<float>> kept; // horizontal passes of source rows keptFirst, ...
    std::vector<std::vector<float>> spare;
    int keptFirst = 0;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(src.Width()) * channels);
    auto across = [&](int y) {
        std::vector<float> row;
        if (!spare.empty()) {
            row = std::move(spare.back());
            spare.pop_back();
        }
        row.resize(outRow);
        ExpandRow(src, y, channels, lut, line);
        for (int x = 0; x < width; ++x) {
            const float* w = tx.Weight.data() + tx.At[x];
            const std::uint8_t* s = line.data() + static_cast<std::size_t>(tx.First[x]) * channels;
            for (int c = 0; c < channels; ++c) {
                float sum = 0;
                for (int k = 0; k < tx.Count[x]; ++k)
                    sum += w[k] * s[k * channels + c];
                row[x * channels + c] = sum;
            }
        }
        return row;
    };

    Bitmap out(width, height, grey ? PixelFormat::Bits8 : PixelFormat::Rgb24);
    std::vector<float> acc(outRow);
    for (int y = 0; y < height; ++y) {
        const int first = ty.First[y];
        while (!kept.empty() && keptFirst < first) {
            spare.push_back(std::move(kept.front()));
            kept.pop_front();
            ++keptFirst;
        }
        if (kept.empty())
            keptFirst = first;
        while (keptFirst + static_cast<int>(kept.size()) < first + ty.Count[y])
            kept.push_back(across(keptFirst + static_cast<int>(kept.size())));
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* w = ty.Weight.data() + ty.At[y];
        for (int k = 0; k < ty.Count[y]; ++k) {
            const float* s = kept[static_cast<std::size_t>(first - keptFirst + k)].data();
            for (std::size_t i = 0; i < outRow; ++i)
                acc[i] += w[k] * s[i];
        }
        std::uint8_t* dst = out.Row(y);
        for (std::size_t i = 0; i < outRow; ++i)
            dst[i] = static_cast<std::uint8_t>(std::clamp(std::lround(acc[i]), 0L, 255L));
    }
    return out;
}

Bitmap HalveImage(const Bitmap& src) {
    const bool grey = src.Format() == PixelFormat::Bits8 && codec::PaletteIsGrey(src);
    if (src.Empty() || !(grey || src.Format() == PixelFormat::Rgb24))
        return Bitmap();
    const int channels = grey ? 1 : 3;
    const int width = (src.Width() + 1) / 2, height = (src.Height() + 1) / 2;
    // Whole pairs of samples in a row; an odd last column stands alone.
    const int pairs = src.Width() / 2 * channels;
    const bool oddColumn = src.Width() % 2 != 0;
    Bitmap out(width, height, grey ? PixelFormat::Bits8 : PixelFormat::Rgb24);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* a = src.Row(2 * y);
        const std::uint8_t* b = src.Row(std::min(2 * y + 1, src.Height() - 1));
        std::uint8_t* dst = out.Row(y);
        // Sample i of the halved row is the mean of samples 2i - i % channels and the one a
        // pixel to its right, on both rows; grey pages, the most, get a loop of their own
        // that the compiler vectorises.
        if (grey) {
            for (int i = 0; i < pairs; ++i)
                dst[i] = static_cast<std::uint8_t>(
                    (a[2 * i] + a[2 * i + 1] + b[2 * i] + b[2 * i + 1] + 2) >> 2);
        } else {
            for (int i = 0; i < pairs; ++i) {
                const int left = 2 * i - i % 3;
                dst[i] = static_cast<std::uint8_t>(
                    (a[left] + a[left + 3] + b[left] + b[left + 3] + 2) >> 2);
            }
        }
        if (oddColumn) {
            const int last = (src.Width() - 1) * channels;
            for (int c = 0; c < channels; ++c)
                dst[pairs + c] = static_cast<std::uint8_t>((a[last + c] + b[last + c] + 1) >> 1);
        }
    }
    return out;
}

} // namespace pendlar
