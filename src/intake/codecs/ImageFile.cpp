/*
 * Routes page images between bytes, files and the format codecs. A load picks its decoder from the
 * file's first bytes, and a save picks its encoder from the path's extension. The file functions
 * read or write whole files around DecodeImage and EncodeImage. Thumbnail decoding asks for a
 * reduced JPEG scale when that still covers the box, and ThumbnailDecodeBytes estimates that
 * decode's memory from the header alone.
 */
#include "intake/codecs/ImageFile.h"

#include "intake/codecs/ImageCodecs.h"
#include "util/FileSystem.h"

#include <cstring>

namespace pendlar {

using codec::SetError;

namespace codec {

// True only when the first 2^bits palette entries form an even grey ramp from black to white.
// Rgb24 and short palettes give false; entries past the ramp are not checked.
bool IsGreyRamp(const Bitmap& image) {
    if (image.Format() == PixelFormat::Rgb24)
        return false;
    const std::size_t entries = std::size_t{1} << BitsPerPixel(image.Format());
    const std::vector<std::uint32_t>& pal = image.Palette();
    if (pal.size() < entries)
        return false;
    for (std::size_t i = 0; i < entries; ++i) {
        // Step is 255/(entries-1): Bits1 gives 0 and 255, and Bits4 entry 1 gives 17, so it must
        // be 0x111111.
        std::uint32_t v = static_cast<std::uint32_t>(i * 255 / (entries - 1));
        if (pal[i] != ((v << 16) | (v << 8) | v))
            return false;
    }
    return true;
}

// Every entry must have R = G = B, in any order and of any length, so an empty palette passes.
bool PaletteIsGrey(const Bitmap& image) {
    if (image.Format() == PixelFormat::Rgb24)
        return false;
    for (std::uint32_t c : image.Palette())
        if (((c >> 16) & 0xFF) != (c & 0xFF) || ((c >> 8) & 0xFF) != (c & 0xFF))
            return false;
    return true;
}

std::string CannotFillText(std::uint64_t width, std::uint64_t height) {
    return "the file's data cannot fill a picture of " + std::to_string(width) + " x " +
           std::to_string(height);
}

} // namespace codec

// Each check tests the length before reading bytes. TIFF accepts 42 and 43 (BigTIFF) in both byte
// orders. BMP, with only two bytes to match, is tried last.
ImageFormat DetectImageFormat(std::string_view c) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(c[i]); };
    if (c.size() >= 3 && at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF)
        return ImageFormat::Jpeg;
    if (c.size() >= 8 && std::memcmp(c.data(), "\x89PNG\r\n\x1A\n", 8) == 0)
        return ImageFormat::Png;
    if (c.size() >= 4 && ((c.substr(0, 2) == "II" && (at(2) == 42 || at(2) == 43) && at(3) == 0) ||
                          (c.substr(0, 2) == "MM" && at(2) == 0 && (at(3) == 42 || at(3) == 43))))
        return ImageFormat::Tiff;
    if (c.size() >= 2 && c.substr(0, 2) == "BM")
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

// Only a dot after the last '/' starts an extension, so "scans.v2/page" is Unknown while
// "PAGE.JPG" is Jpeg; backslashes are not separators.
ImageFormat ImageFormatFromExtension(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return ImageFormat::Unknown;
    std::string ext(path.substr(dot + 1));
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe")
        return ImageFormat::Jpeg;
    if (ext == "tif" || ext == "tiff")
        return ImageFormat::Tiff;
    if (ext == "bmp")
        return ImageFormat::Bmp;
    if (ext == "png")
        return ImageFormat::Png;
    return ImageFormat::Unknown;
}

std::optional<Bitmap> DecodeImage(std::string_view content, std::string* error,
                                  const ImageLoadLimits& limits) {
    // Checked first so an empty file gets its own message rather than the unknown-format one.
    if (content.empty()) {
        SetError(error, "the file is empty");
        return std::nullopt;
    }
    switch (DetectImageFormat(content)) {
    case ImageFormat::Jpeg:
        return codec::DecodeJpeg(content, limits, error);
    case ImageFormat::Png:
        return codec::DecodePng(content, limits, error);
    case ImageFormat::Tiff:
        return codec::DecodeTiff(content, limits, error);
    case ImageFormat::Bmp:
        return codec::DecodeBmp(content, limits, error);
    case ImageFormat::Unknown:
        break;
    }
    SetError(error, "not a JPEG, TIFF, BMP or PNG file");
    return std::nullopt;
}

std::optional<std::string> EncodeImage(const Bitmap& image, ImageFormat format,
                                       const ImageSaveOptions& options, std::string* error) {
    switch (format) {
    case ImageFormat::Jpeg:
        return codec::EncodeJpeg(image, options.JpegQuality, error);
    case ImageFormat::Png:
        return codec::EncodePng(image, error);
    case ImageFormat::Tiff:
        return codec::EncodeTiff(image, error);
    case ImageFormat::Bmp:
        return codec::EncodeBmp(image, error);
    case ImageFormat::Unknown:
        break;
    }
    SetError(error, "unknown image file type (use .jpg, .tif, .bmp or .png)");
    return std::nullopt;
}

namespace {

// The error is set only on failure; the content is returned as read.
std::optional<std::string> ReadImageBytes(const std::string& sjisPath, std::string* error) {
    std::optional<std::string> content = ReadWholeFile(sjisPath);
    if (!content)
        SetError(error, "cannot read the file " + sjisPath);
    return content;
}

} // namespace

std::optional<Bitmap> LoadImageFile(const std::string& sjisPath, std::string* error) {
    std::optional<std::string> content = ReadImageBytes(sjisPath, error);
    if (!content)
        return std::nullopt;
    // Loads from disk use the default ImageLoadLimits.
    return DecodeImage(*content, error);
}

bool SaveImageFile(const Bitmap& image, const std::string& sjisPath, std::string* error) {
    return SaveImageFile(image, sjisPath, ImageSaveOptions{}, error);
}

bool SaveImageFile(const Bitmap& image, const std::string& sjisPath,
                   const ImageSaveOptions& options, std::string* error) {
    // An unrecognised extension makes EncodeImage fail, so nothing is written to disk.
    std::optional<std::string> bytes =
        EncodeImage(image, ImageFormatFromExtension(sjisPath), options, error);
    if (!bytes)
        return false;
    // Reached only with a fully encoded file, so a failed encode never touches the target.
    if (!WriteFileAtomically(sjisPath, *bytes)) {
        SetError(error, "cannot write the file " + sjisPath);
        return false;
    }
    return true;
}

namespace {

// The largest reduction (1/2, 1/4, 1/8) of a JPEG picture that still covers the box.
int ThumbnailDenominator(std::string_view jpeg, int boxWidth, int boxHeight) {
    int w = 0, h = 0;
    // Tries the strongest reduction first, rounding each side up. A 4000 x 3000 page with a 400 x
    // 300 box gives 8 (500 x 375); with a 600 x 400 box, 8 falls short (500 < 600), so 4 is chosen
    // (1000 x 750).
    if (codec::JpegSize(jpeg, &w, &h))
        for (int d : {8, 4, 2})
            if ((w + d - 1) / d >= boxWidth && (h + d - 1) / d >= boxHeight)
                return d;
    // Also the answer when the JPEG header cannot be read: decode at full size.
    return 1;
}

} // namespace

// JPEG is costed at the scale the thumbnail decode will use. Other formats are decoded whole, so
// their header size at three bytes per pixel bounds them. An unreadable header gives 0.
std::uint64_t ThumbnailDecodeBytes(std::string_view content, int boxWidth, int boxHeight) {
    std::uint64_t w = 0, h = 0;
    switch (DetectImageFormat(content)) {
    case ImageFormat::Jpeg:
        return codec::JpegDecodeBytes(content, ThumbnailDenominator(content, boxWidth, boxHeight));
    case ImageFormat::Png:
        if (!codec::PngSize(content, &w, &h))
            return 0;
        break;
    case ImageFormat::Bmp:
        if (!codec::BmpSize(content, &w, &h))
            return 0;
        break;
    case ImageFormat::Tiff:
        if (!codec::TiffSize(content, &w, &h))
            return 0;
        break;
    case ImageFormat::Unknown:
        return 0;
    }
    // Saturates instead of wrapping when w * h * 3 would exceed 64 bits; w == 0 skips the division
    // and gives 0.
    if (w != 0 && h > UINT64_MAX / 3 / w)
        return UINT64_MAX;
    return w * h * 3; // the largest pixel format
}

std::optional<ThumbnailSource> DecodeImageForThumbnail(std::string_view content, int boxWidth,
                                                       int boxHeight, std::string* error,
                                                       const ImageLoadLimits& limits) {
    ThumbnailSource out;
    // Only JPEG can be decoded reduced, so the decoder reports the page's full upright size. Other
    // formats are decoded whole, and their image size is the full size.
    if (DetectImageFormat(content) == ImageFormat::Jpeg) {
        std::optional<Bitmap> image = codec::DecodeJpeg(
            content, limits, error, ThumbnailDenominator(content, boxWidth, boxHeight),
            &out.FullWidth, &out.FullHeight);
        if (!image)
            return std::nullopt;
        out.Image = std::move(*image);
        return out;
    }
    std::optional<Bitmap> image = DecodeImage(content, error, limits);
    if (!image)
        return std::nullopt;
    out.FullWidth = image->Width();
    out.FullHeight = image->Height();
    out.Image = std::move(*image);
    return out;
}

} // namespace pendlar
