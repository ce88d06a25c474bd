#include "pdf/chart/PageImage.h"

#include "intake/codecs/ImageFile.h"
#include "intake/codecs/JpegErrors.h"
#include "intake/codecs/Orientation.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace pendlar {
namespace {

void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

// ---- resampling ----

// The source pixels (or rows) one target pixel is made of, with weights in 1/65536 that
// add up to exactly 65536.
struct Taps {
    std::vector<int> Start;
    std::vector<int> Count;
    std::vector<int> Offset; // into Weights
    std::vector<std::uint32_t> Weights;

    void Add(int start, const std::vector<std::uint32_t>& weights) {
        Start.push_back(start);
        Count.push_back(static_cast<int>(weights.size()));
        Offset.push_back(static_cast<int>(Weights.size()));
        Weights.insert(Weights.end(), weights.begin(), weights.end());
    }
};

Taps MakeTaps(int source, int target) {
    Taps taps;
    std::vector<std::uint32_t> w;
    const std::int64_t src = source, dst = target;
    for (std::int64_t x = 0; x < dst; ++x) {
        w.clear();
        if (dst < src) {
            // Target pixel x covers [x * src, (x + 1) * src) in units of 1/dst source pixel.
            const std::int64_t left = x * src, right = (x + 1) * src;
            const std::int64_t first = left / dst, last = (right - 1) / dst;
            std::int64_t covered = 0;
            std::uint32_t given = 0;
            for (std::int64_t i = first; i <= last; ++i) {
                covered += std::min(right, (i + 1) * dst) - std::max(left, i * dst);
                auto upTo = static_cast<std::uint32_t>((covered * 65536 + src / 2) / src);
                w.push_back(upTo - given);
                given = upTo;
            }
            taps.Add(static_cast<int>(first), w);
        } else if (dst > src) {
            // Linear between the two nearest source pixel centres.
            const std::int64_t num = (2 * x + 1) * src - dst, den = 2 * dst;
            if (num <= 0) {
                taps.Add(0, {65536});
                continue;
            }
            const std::int64_t i0 = num / den, rem = num % den;
            const auto w1 = static_cast<std::uint32_t>((rem * 65536 + den / 2) / den);
            if (i0 >= src - 1 || w1 == 0)
                taps.Add(static_cast<int>(std::min(i0, src - 1)), {65536});
            else
                taps.Add(static_cast<int>(i0), {65536 - w1, w1});
        } else {
            taps.Add(static_cast<int>(x), {65536});
        }
    }
    return taps;
}

// Takes the source rows one after the other. Rows are first combined vertically (over the
// whole source width, which vectorises well), each finished row is then resampled
// horizontally into the target.
class Resampler {
public:
    Resampler(int srcWidth, int srcHeight, int width, int height, int channels)
        : srcWidth_(srcWidth), channels_(channels), vertical_(MakeTaps(srcHeight, height)),
          horizontal_(MakeTaps(srcWidth, width)) {
        out_.Width = width;
        out_.Height = height;
        out_.Channels = channels;
        out_.Data.resize(static_cast<std::size_t>(width) * height * channels);
        middle_.resize(static_cast<std::size_t>(srcWidth) * channels);
    }

    void Push(const std::uint8_t* row) {
        const int r = row_++;
        const std::size_t n = static_cast<std::size_t>(srcWidth_) * channels_;
        while (openTo_ < out_.Height && vertical_.Start[openTo_] <= r) {
            if (free_.empty()) {
                open_.emplace_back(n, 0u);
            } else {
                open_.push_back(std::move(free_.back()));
                free_.pop_back();
                std::fill(open_.back().begin(), open_.back().end(), 0u);
            }
            ++openTo_;
        }
        for (int y = openFrom_; y < openTo_; ++y) {
            const int k = r - vertical_.Start[y];
            if (k < 0 || k >= vertical_.Count[y])
                continue;
            const std::uint32_t w = vertical_.Weights[vertical_.Offset[y] + k];
            std::uint32_t* acc = open_[static_cast<std::size_t>(y - openFrom_)].data();
            for (std::size_t i = 0; i < n; ++i)
                acc[i] += w * row[i];
        }
        while (openFrom_ < openTo_ &&
               vertical_.Start[openFrom_] + vertical_.Count[openFrom_] - 1 <= r) {
            Finish(openFrom_, open_.front());
            free_.push_back(std::move(open_.front()));
            open_.pop_front();
            ++openFrom_;
        }
    }

    PixelImage Take() { return std::move(out_); }

private:
    void Finish(int y, const std::vector<std::uint32_t>& acc) {
        const std::size_t n = acc.size();
        for (std::size_t i = 0; i < n; ++i)
            middle_[i] = static_cast<std::uint16_t>((acc[i] + 128) >> 8);
        std::uint8_t* dst = out_.Data.data() + static_cast<std::size_t>(y) * out_.Width * channels_;
        const int ch = channels_;
        for (int x = 0; x < out_.Width; ++x) {
            const std::uint16_t* src =
                middle_.data() + static_cast<std::size_t>(horizontal_.Start[x]) * ch;
            const std::uint32_t* w = horizontal_.Weights.data() + horizontal_.Offset[x];
            const int count = horizontal_.Count[x];
            for (int c = 0; c < ch; ++c) {
                std::uint32_t sum = 0;
                for (int t = 0; t < count; ++t)
                    sum += w[t] * src[t * ch + c];
                dst[x * ch + c] = static_cast<std::uint8_t>((sum + (1u << 23)) >> 24);
            }
        }
    }

    int srcWidth_;
    int channels_;
    Taps vertical_, horizontal_;
    PixelImage out_;
    std::vector<std::uint16_t> middle_;
    std::deque<std::vector<std::uint32_t>> open_;
    std::vector<std::vector<std::uint32_t>> free_;
    int openFrom_ = 0, openTo_ = 0, row_ = 0;
};

// A stored picture stood upright, in a second buffer of its size.
PixelImage Upright(PixelImage stored, int orientation) {
    const codec::OrientedRows place(orientation, stored.Width, stored.Height, stored.Channels);
    if (place.Orientation() == 1)
        return stored;
    PixelImage out;
    out.Width = place.UprightWidth();
    out.Height = place.UprightHeight();
    out.Channels = stored.Channels;
    out.Data.resize(stored.Data.size());
    const std::size_t stride = static_cast<std::size_t>(stored.Width) * stored.Channels;
    for (int y = 0; y < stored.Height; ++y)
        place.Place(y, stored.Data.data() + y * stride, out.Data.data(),
                    static_cast<std::size_t>(out.Width) * out.Channels);
    return out;
}

// Where the decoded rows go: into the resampler, or the part kept copied as it is. Rows
// come as stored; what the sink made is stood upright at the end, when it is no larger than
// the page.
class RowSink {
public:
    // `p` is the upright size the page gets: fitted when stretching, else the upright
    // top-left part kept (at most the source).
    RowSink(int srcWidth, int srcHeight, int channels, PagePlacement p, bool stretch,
            int orientation)
        : channels_(channels), orientation_(orientation), srcWidth_(srcWidth) {
        const PagePlacement stored =
            codec::SwapsSides(orientation) ? PagePlacement{p.Height, p.Width} : p;
        if (stretch && (stored.Width != srcWidth || stored.Height != srcHeight)) {
            resampler_ = std::make_unique<Resampler>(srcWidth, srcHeight, stored.Width,
                                                     stored.Height, channels);
            rows_ = srcHeight;
        } else {
            // The upright top-left part is a rectangle at one corner of the stored picture.
            const codec::OrientedRows whole(orientation, srcWidth, srcHeight, channels);
            const codec::PixelPoint a = whole.Stored(0, 0);
            const codec::PixelPoint b = whole.Stored(p.Width - 1, p.Height - 1);
            left_ = std::min(a.X, b.X);
            top_ = std::min(a.Y, b.Y);
            cut_.Width = stored.Width;
            cut_.Height = stored.Height;
            cut_.Channels = channels;
            cut_.Data.resize(static_cast<std::size_t>(stored.Width) * stored.Height * channels);
            rows_ = top_ + stored.Height;
        }
    }

    // Rows the sink needs from the top, and the columns [FirstColumn, EndColumn) it reads
    // of each (the rest may be left out).
    int RowsNeeded() const { return rows_; }
    int FirstColumn() const { return resampler_ ? 0 : left_; }
    int EndColumn() const { return resampler_ ? srcWidth_ : left_ + cut_.Width; }
    // The rows pushed start at this column of the source (the decoder cropped them).
    void SetRowStart(int column) { rowStart_ = column; }

    void Push(const std::uint8_t* row) {
        if (resampler_) {
            resampler_->Push(row);
            return;
        }
        const int y = pushed_++ - top_;
        if (y < 0 || y >= cut_.Height)
            return;
        const std::size_t n = static_cast<std::size_t>(cut_.Width) * channels_;
        std::memcpy(cut_.Data.data() + static_cast<std::size_t>(y) * n,
                    row + static_cast<std::size_t>(left_ - rowStart_) * channels_, n);
    }

    PixelImage Take() {
        return Upright(resampler_ ? resampler_->Take() : std::move(cut_), orientation_);
    }

private:
    int channels_;
    int orientation_;
    int srcWidth_;
    int rows_ = 0;
    int pushed_ = 0;
    int left_ = 0, top_ = 0, rowStart_ = 0;
    std::unique_ptr<Resampler> resampler_;
    PixelImage cut_;
};

// ---- JPEG through libjpeg-turbo ----
//
using namespace jpeg_errors;

struct DecodeState : Decompressor {
    std::unique_ptr<RowSink> Sink;
    std::vector<std::uint8_t> Row;
    PixelImage Full;
};

enum class JpegOutcome { Done, Failed, NotHandled };

// The smallest scale in eighths at which a width x height picture still covers `target`
// in both directions; 8 when the target is not smaller.
int DctScaleFor(int width, int height, PagePlacement target) {
    for (int m = 1; m < 8; ++m) {
        const std::int64_t w = (static_cast<std::int64_t>(width) * m + 7) / 8;
        const std::int64_t h = (static_cast<std::int64_t>(height) * m + 7) / 8;
        if (w >= target.Width && h >= target.Height)
            return m;
    }
    return 8;
}

// Decodes a JPEG into the sink the settings call for, or whole when `settings` is null.
JpegOutcome DecodeJpeg(std::string_view content, const PageImageSettings* settings,
                       PixelImage& result, std::string* error) {
    auto st = std::make_unique<DecodeState>();
    jpeg_decompress_struct& info = st->Info;
    if (setjmp(st->Errors.Jump)) {
        SetError(error, std::string("JPEG file: ") + st->Errors.Message);
        return JpegOutcome::Failed;
    }
    if (!ReadJpegHeaderWithin(*st, content, ImageLoadLimits{}.MaxPixels, error))
        return JpegOutcome::Failed;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return JpegOutcome::NotHandled;
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The page is placed by its upright size; DctScaleFor gives the same scale either way up.
    const bool sideways = codec::SwapsSides(st->Orientation);
    const int uprightWidth = static_cast<int>(sideways ? info.image_height : info.image_width);
    const int uprightHeight = static_cast<int>(sideways ? info.image_width : info.image_height);
    PagePlacement placement;
    if (settings) {
        placement = PlacePageImage(uprightWidth, uprightHeight, settings->AvailableWidth,
                                   settings->AvailableHeight, settings->Stretch);
        // A fitted page that gets smaller is decoded straight at the smallest DCT scale
        // (in eighths) that still covers the target, as a scanner's big page would
        // otherwise cost a full decode; area averaging then makes the exact size.
        const int scale = DctScaleFor(uprightWidth, uprightHeight, placement);
        if (settings->Stretch && scale < 8) {
            info.scale_num = static_cast<unsigned>(scale);
            info.scale_denom = 8;
        }
    }
    jpeg_start_decompress(&info);

    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    const int channels = grey ? 1 : 3;
    const codec::OrientedRows whole(st->Orientation, width, height, channels);
    int rows = height;
    if (settings) {
        st->Sink = std::make_unique<RowSink>(width, height, channels, placement, settings->Stretch,
                                             st->Orientation);
        rows = st->Sink->RowsNeeded();
        const int first = st->Sink->FirstColumn(), end = st->Sink->EndColumn();
        if (end - first < width) {
            // Decode only the columns kept, plus two iMCUs on either side so that the kept
            // pixels still see their neighbours through the chroma upsampling and come out
            // exactly as in a full decode. libjpeg moves the start left to an iMCU boundary.
            const int imcu = info.max_h_samp_factor * DCTSIZE;
            JDIMENSION x = static_cast<JDIMENSION>(std::max(0, first - 2 * imcu));
            JDIMENSION w = static_cast<JDIMENSION>(std::min(width, end + 2 * imcu)) - x;
            jpeg_crop_scanline(&info, &x, &w);
            st->Sink->SetRowStart(static_cast<int>(x));
        }
    } else {
        st->Full.Width = whole.UprightWidth();
        st->Full.Height = whole.UprightHeight();
        st->Full.Channels = channels;
        st->Full.Data.resize(static_cast<std::size_t>(width) * height * channels);
    }
    // A whole picture that stands as stored is decoded straight into place; every other row
    // passes through one row of room.
    const bool direct = !st->Sink && whole.Orientation() == 1;
    st->Row.resize(static_cast<std::size_t>(info.output_width) * channels);
    while (static_cast<int>(info.output_scanline) < rows) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = direct
                           ? st->Full.Data.data() + static_cast<std::size_t>(y) * width * channels
                           : st->Row.data();
        jpeg_read_scanlines(&info, &row, 1);
        if (st->Sink)
            st->Sink->Push(row);
        else if (!direct)
            whole.Place(y, row, st->Full.Data.data(),
                        static_cast<std::size_t>(st->Full.Width) * channels);
    }
    // The rows below the cut are entropy-decoded only, so a damaged file is still refused.
    // (A skip to the very end would not decode them at all: the last row is read.)
    if (info.output_scanline < info.output_height) {
        if (info.output_height - info.output_scanline > 1)
            jpeg_skip_scanlines(&info, info.output_height - info.output_scanline - 1);
        JSAMPROW row = st->Row.data();
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    result = st->Sink ? st->Sink->Take() : std::move(st->Full);
    return JpegOutcome::Done;
}

bool IsGreyPalette(const Bitmap& image) {
    for (std::uint32_t c : image.Palette())
        if (((c >> 16) & 0xFF) != (c & 0xFF) || ((c >> 8) & 0xFF) != (c & 0xFF))
            return false;
    return true;
}

// One row of a bitmap as grey or RGB bytes, the first `count` pixels.
void BitmapRow(const Bitmap& image, int y, bool grey, int count, std::uint8_t* dst) {
    const std::uint8_t* row = image.Row(y);
    if (image.Format() == PixelFormat::Rgb24) {
        std::memcpy(dst, row, static_cast<std::size_t>(count) * 3);
        return;
    }
    const auto& palette = image.Palette();
    if (image.Format() == PixelFormat::Bits8) {
        // The palette as a table of samples first: a page decoded elsewhere is mostly 8-bit
        // grey, and a lookup per pixel is most of the work of placing it.
        std::uint8_t table[256 * 3] = {};
        const int channels = grey ? 1 : 3;
        for (std::size_t i = 0; i < 256 && i < palette.size(); ++i)
            for (int c = 0; c < channels; ++c)
                table[i * channels + c] =
                    static_cast<std::uint8_t>(palette[i] >> (grey ? 0 : 8 * (2 - c)));
        if (grey) {
            for (int x = 0; x < count; ++x)
                dst[x] = table[row[x]];
        } else {
            for (int x = 0; x < count; ++x)
                std::memcpy(dst + 3 * x, table + 3 * row[x], 3);
        }
        return;
    }
    for (int x = 0; x < count; ++x) {
        std::uint32_t index = 0;
        switch (image.Format()) {
        case PixelFormat::Bits8:
            index = row[x];
            break;
        case PixelFormat::Bits4:
            index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
            break;
        case PixelFormat::Bits1:
            index = (row[x / 8] >> (7 - x % 8)) & 1;
            break;
        case PixelFormat::Rgb24:
            break;
        }
        const std::uint32_t c = index < palette.size() ? palette[index] : 0;
        if (grey) {
            dst[x] = static_cast<std::uint8_t>(c);
        } else {
            dst[3 * x] = static_cast<std::uint8_t>(c >> 16);
            dst[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
            dst[3 * x + 2] = static_cast<std::uint8_t>(c);
        }
    }
}

} // namespace

PagePlacement PlacePageImage(int width, int height, int availableWidth, int availableHeight,
                             bool stretch) {
    const std::int64_t w = std::max(width, 1), h = std::max(height, 1);
    const std::int64_t aw = std::max(availableWidth, 1), ah = std::max(availableHeight, 1);
    std::int64_t newWidth, newHeight;
    if (stretch) {
        // Fitted keeping the aspect: the side that is relatively longer fills the area.
        // Exact integer arithmetic, so a fit of the width never comes out one pixel short.
        if (w * ah > h * aw) {
            newWidth = aw;
            newHeight = h * aw / w;
        } else {
            newHeight = ah;
            newWidth = w * ah / h;
        }
    } else {
        newWidth = std::min(w, aw);
        newHeight = std::min(h, ah);
    }
    return {static_cast<int>(std::max<std::int64_t>(newWidth, 1)),
            static_cast<int>(std::max<std::int64_t>(newHeight, 1))};
}

int ClampQuality(int quality) {
    return std::clamp(quality, 50, 100);
}

PixelImage ResamplePixels(const PixelImage& source, int width, int height) {
    Resampler resampler(source.Width, source.Height, std::max(width, 1), std::max(height, 1),
                        source.Channels);
    const std::size_t stride = static_cast<std::size_t>(source.Width) * source.Channels;
    for (int y = 0; y < source.Height; ++y)
        resampler.Push(source.Data.data() + y * stride);
    return resampler.Take();
}

std::optional<PixelImage> DecodeJpegPixels(std::string_view content, std::string* error) {
    PixelImage image;
    if (DecodeJpeg(content, nullptr, image, error) != JpegOutcome::Done) {
        SetError(error, "JPEG file: not decoded");
        return std::nullopt;
    }
    return image;
}

PixelImage PlacePagePixels(const Bitmap& image, const PageImageSettings& settings) {
    return PlacePagePixels(image, image.Width(), image.Height(), settings);
}

PixelImage PlacePagePixels(const Bitmap& image, int pageWidth, int pageHeight,
                           const PageImageSettings& settings) {
    // A page cut to the area rather than fitted is cut from its pixels as they are.
    if (!settings.Stretch) {
        pageWidth = image.Width();
        pageHeight = image.Height();
    }
    const bool grey = image.Format() != PixelFormat::Rgb24 && IsGreyPalette(image);
    const int channels = grey ? 1 : 3;
    RowSink sink(image.Width(), image.Height(), channels,
                 PlacePageImage(pageWidth, pageHeight, settings.AvailableWidth,
                                settings.AvailableHeight, settings.Stretch),
                 settings.Stretch, 1);
    const int count = sink.EndColumn();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.Width()) * channels);
    for (int y = 0; y < sink.RowsNeeded(); ++y) {
        BitmapRow(image, y, grey, count, row.data());
        sink.Push(row.data());
    }
    return sink.Take();
}

std::optional<PixelImage> PlacePagePixels(std::string_view content,
                                          const PageImageSettings& settings, std::string* error) {
    if (DetectImageFormat(content) == ImageFormat::Jpeg) {
        PixelImage image;
        switch (DecodeJpeg(content, &settings, image, error)) {
        case JpegOutcome::Done:
            return image;
        case JpegOutcome::Failed:
            return std::nullopt;
        case JpegOutcome::NotHandled:
            break; // CMYK: the general loader knows how to lay the inks on paper
        }
    }
    std::optional<Bitmap> bitmap = DecodeImage(content, error);
    if (!bitmap || bitmap->Empty()) {
        if (bitmap)
            SetError(error, "the picture has no pixels");
        return std::nullopt;
    }
    return PlacePagePixels(*bitmap, settings);
}

std::optional<JpegPicture> EncodeBaselineJpeg(const PixelImage& image, int quality,
                                              std::string* error) {
    if (image.Width <= 0 || image.Height <= 0) {
        SetError(error, "JPEG file: the picture has no pixels");
        return std::nullopt;
    }
    if (image.Width > JPEG_MAX_DIMENSION || image.Height > JPEG_MAX_DIMENSION) {
        SetError(error, "JPEG file: the picture is too large for this format");
        return std::nullopt;
    }
    auto st = std::make_unique<Compressor>();
    jpeg_compress_struct& info = st->Info;
    if (setjmp(st->Errors.Jump)) {
        SetError(error, std::string("JPEG file: ") + st->Errors.Message);
        return std::nullopt;
    }
    // Always three components: the PDF declares every page image DeviceRGB.
    StartJpegCompress(*st, image.Width, image.Height, 3, ClampQuality(quality));
    const std::size_t width = static_cast<std::size_t>(image.Width);
    if (image.Channels == 1)
        st->Row.resize(width * 3);
    for (int y = 0; y < image.Height; ++y) {
        JSAMPROW row;
        const std::uint8_t* src = image.Data.data() + y * width * image.Channels;
        if (image.Channels == 3) {
            row = const_cast<JSAMPROW>(src);
        } else {
            for (std::size_t x = 0; x < width; ++x)
                st->Row[3 * x] = st->Row[3 * x + 1] = st->Row[3 * x + 2] = src[x];
            row = st->Row.data();
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return JpegPicture{image.Width, image.Height, st->Bytes()};
}

std::optional<JpegPicture> ComposePageImage(std::string_view content,
                                            const PageImageSettings& settings, std::string* error) {
    std::optional<PixelImage> pixels = PlacePagePixels(content, settings, error);
    if (!pixels)
        return std::nullopt;
    return EncodeBaselineJpeg(*pixels, settings.Quality, error);
}

std::optional<JpegPicture> ComposePageImage(const Bitmap& image, const PageImageSettings& settings,
                                            std::string* error) {
    return ComposePageImage(image, image.Width(), image.Height(), settings, error);
}

std::optional<JpegPicture> ComposePageImage(const Bitmap& image, int pageWidth, int pageHeight,
                                            const PageImageSettings& settings, std::string* error) {
    if (image.Empty()) {
        SetError(error, "the picture has no pixels");
        return std::nullopt;
    }
    return EncodeBaselineJpeg(PlacePagePixels(image, pageWidth, pageHeight, settings),
                              settings.Quality, error);
}

} // namespace pendlar
