// The format codecs behind ImageFile.h, one per file format. Each decoder takes the whole
// file content and checks every length and offset against it; each encoder returns the
// whole file content. Failures come back as nullopt with a short English text.
#pragma once

#include "intake/codecs/ImageFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pendlar::codec {

std::optional<Bitmap> DecodeBmp(std::string_view content, const ImageLoadLimits& limits,
                                std::string* error);
// The size a bitmap file's header claims, without decoding it.
bool BmpSize(std::string_view content, std::uint64_t* width, std::uint64_t* height);
std::optional<std::string> EncodeBmp(const Bitmap& image, std::string* error);

// scaleDenominator 1, 2, 4 or 8: the picture is decoded at that fraction of its size.
// fullWidth/fullHeight, when given, receive the size of the picture itself. The picture
// and both sizes are upright (after its Exif orientation).
std::optional<Bitmap> DecodeJpeg(std::string_view content, const ImageLoadLimits& limits,
                                 std::string* error, int scaleDenominator = 1,
                                 int* fullWidth = nullptr, int* fullHeight = nullptr);
// The upright size of a JPEG picture from its header, without decoding it.
bool JpegSize(std::string_view content, int* width, int* height);
// The bytes a decode at 1/scaleDenominator holds for the picture and, when the file has
// several scans, for the decoder's coefficients; 0 when the header cannot be read.
std::uint64_t JpegDecodeBytes(std::string_view content, int scaleDenominator);
std::optional<std::string> EncodeJpeg(const Bitmap& image, int quality, std::string* error);

std::optional<Bitmap> DecodePng(std::string_view content, const ImageLoadLimits& limits,
                                std::string* error);
// The size a PNG file's header claims, without decoding it.
bool PngSize(std::string_view content, std::uint64_t* width, std::uint64_t* height);
std::optional<std::string> EncodePng(const Bitmap& image, std::string* error);

std::optional<Bitmap> DecodeTiff(std::string_view content, const ImageLoadLimits& limits,
                                 std::string* error);
// The size of the first page of a TIFF file, without decoding it.
bool TiffSize(std::string_view content, std::uint64_t* width, std::uint64_t* height);
std::optional<std::string> EncodeTiff(const Bitmap& image, std::string* error);

// Deflate (PNG, and TIFF's zip compression) spends at least one bit on every code, and one
// code brings at most 258 bytes back (a match of the longest length), so a byte of
// compressed data inflates to at most this many bytes.
constexpr std::uint64_t kDeflateBestRatio = 1032;

// The failure text of a picture larger than its file's data can fill.
std::string CannotFillText(std::uint64_t width, std::uint64_t height);

// Shared small helpers of the codecs.
inline void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

// True when the palette is the plain grey ramp a Bitmap of that format gets by default
// (black to white in 2, 16 or 256 steps).
bool IsGreyRamp(const Bitmap& image);

// Every palette entry grey (red = green = blue).
bool PaletteIsGrey(const Bitmap& image);

} // namespace pendlar::codec
