// JPEG through libjpeg-turbo. libjpeg reports a fatal error by calling error_exit, which
// must not return; ours jumps back to the decode call, where the decoder is destroyed and
// the failure returned. Data that libjpeg only warns about but that leaves part of the
// page grey or scrambled (a file cut short, broken entropy data) is refused the same way:
// a half page must not be filed as if it were whole. A picture whose Exif segment says it
// was stored turned or mirrored comes out upright, whatever scale it is decoded at.
#include "intake/codecs/ImageCodecs.h"
#include "intake/codecs/JpegErrors.h"
#include "intake/codecs/Orientation.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace pendlar::codec {
namespace {

using namespace jpeg_errors;

// Everything that must survive a jump back to setjmp lives in here, not in registers.
struct DecodeState : Decompressor {
    std::optional<Bitmap> Image;
    std::vector<std::uint8_t> Row;
};

std::uint8_t Mul255(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

} // namespace

bool JpegSize(std::string_view content, int* width, int* height) {
    auto st = std::make_unique<DecodeState>();
    if (setjmp(st->Errors.Jump))
        return false;
    if (!ReadJpegHeader(*st, content))
        return false;
    const bool sideways = SwapsSides(st->Orientation);
    *width = static_cast<int>(sideways ? st->Info.image_height : st->Info.image_width);
    *height = static_cast<int>(sideways ? st->Info.image_width : st->Info.image_height);
    return true;
}

std::uint64_t JpegDecodeBytes(std::string_view content, int scaleDenominator) {
    auto st = std::make_unique<DecodeState>();
    if (setjmp(st->Errors.Jump))
        return 0;
    if (!ReadJpegHeader(*st, content))
        return 0;
    const jpeg_decompress_struct& info = st->Info;
    const std::uint64_t d = static_cast<std::uint64_t>(std::max(scaleDenominator, 1));
    std::uint64_t bytes = (info.image_width + d - 1) / d * ((info.image_height + d - 1) / d) *
                          (info.num_components == 1 ? 1 : 3);
    if (info.progressive_mode || info.comps_in_scan < info.num_components)
        for (int c = 0; c < info.num_components; ++c)
            bytes += static_cast<std::uint64_t>(info.comp_info[c].width_in_blocks) *
                     info.comp_info[c].height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
    return bytes;
}

std::optional<Bitmap> DecodeJpeg(std::string_view content, const ImageLoadLimits& limits,
                                 std::string* error, int scaleDenominator, int* fullWidth,
                                 int* fullHeight) {
    if (content.size() < 4) {
        SetError(error, "JPEG file: the file is too short");
        return std::nullopt;
    }
    auto st = std::make_unique<DecodeState>();
    jpeg_decompress_struct& info = st->Info;
    if (setjmp(st->Errors.Jump)) {
        SetError(error, std::string("JPEG file: ") + st->Errors.Message);
        return std::nullopt;
    }
    if (!ReadJpegHeaderWithin(*st, content, limits.MaxPixels, error))
        return std::nullopt;
    const bool sideways = SwapsSides(st->Orientation);
    if (fullWidth)
        *fullWidth = static_cast<int>(sideways ? info.image_height : info.image_width);
    if (fullHeight)
        *fullHeight = static_cast<int>(sideways ? info.image_width : info.image_height);

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    info.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
    if (scaleDenominator == 2 || scaleDenominator == 4 || scaleDenominator == 8) {
        info.scale_num = 1;
        info.scale_denom = static_cast<unsigned>(scaleDenominator);
    }
    jpeg_start_decompress(&info);

    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    const OrientedRows place(st->Orientation, w, h, grey ? 1 : 3);
    st->Image.emplace(place.UprightWidth(), place.UprightHeight(),
                      grey ? PixelFormat::Bits8 : PixelFormat::Rgb24);
    // Rows that are converted or turned pass through one row of room; the others are
    // decoded straight into the picture.
    const bool direct = !cmyk && place.Orientation() == 1;
    if (!direct)
        st->Row.resize(static_cast<std::size_t>(w) * (cmyk ? 4 : grey ? 1 : 3));
    // Files written by Adobe programs store CMYK inverted (0 = full ink).
    const bool inverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = direct ? st->Image->Row(y) : st->Row.data();
        jpeg_read_scanlines(&info, &row, 1);
        if (direct)
            continue;
        if (cmyk) {
            // Each pixel's three bytes go where its four were, from the left, so the
            // conversion never overwrites an ink not yet read.
            for (int x = 0; x < w; ++x) {
                unsigned c = row[4 * x], m = row[4 * x + 1], ye = row[4 * x + 2],
                         k = row[4 * x + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    ye = 255 - ye;
                    k = 255 - k;
                }
                row[3 * x] = Mul255(c, k);
                row[3 * x + 1] = Mul255(m, k);
                row[3 * x + 2] = Mul255(ye, k);
            }
        }
        place.Place(y, row, st->Image->Data().data(), st->Image->Stride());
    }
    jpeg_finish_decompress(&info);
    return std::move(st->Image);
}

std::optional<std::string> EncodeJpeg(const Bitmap& image, int quality, std::string* error) {
    if (image.Empty()) {
        SetError(error, "JPEG file: the picture has no pixels");
        return std::nullopt;
    }
    if (image.Width() > JPEG_MAX_DIMENSION || image.Height() > JPEG_MAX_DIMENSION) {
        SetError(error, "JPEG file: the picture is too large for this format");
        return std::nullopt;
    }
    auto st = std::make_unique<Compressor>();
    jpeg_compress_struct& info = st->Info;
    if (setjmp(st->Errors.Jump)) {
        SetError(error, std::string("JPEG file: ") + st->Errors.Message);
        return std::nullopt;
    }
    const bool grey = image.Format() != PixelFormat::Rgb24 && PaletteIsGrey(image);
    StartJpegCompress(*st, image.Width(), image.Height(), grey ? 1 : 3,
                      quality < 1     ? 1
                      : quality > 100 ? 100
                                      : quality);

    const bool direct = image.Format() == PixelFormat::Rgb24 ||
                        (image.Format() == PixelFormat::Bits8 && IsGreyRamp(image));
    st->Row.resize(static_cast<std::size_t>(image.Width()) * (grey ? 1 : 3));
    for (int y = 0; y < image.Height(); ++y) {
        JSAMPROW row;
        if (direct) {
            row = const_cast<JSAMPROW>(image.Row(y));
        } else {
            for (int x = 0; x < image.Width(); ++x) {
                Rgb c = image.Pixel(x, y);
                if (grey) {
                    st->Row[x] = c.R;
                } else {
                    st->Row[3 * x] = c.R;
                    st->Row[3 * x + 1] = c.G;
                    st->Row[3 * x + 2] = c.B;
                }
            }
            row = st->Row.data();
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return st->Bytes();
}

} // namespace pendlar::codec
