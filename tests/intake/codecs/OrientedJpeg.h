// Fixtures for pages that say which way up they belong: a picture of four coloured
// quarters, JPEG files of it with an Exif segment written here byte by byte, and where each
// stored quarter must stand once the page is upright.
#pragma once

#include "util/Bitmap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pendlar::test {

// The colours of the quarters as stored: top left, top right, bottom left, bottom right.
// Each pair differs by far more than JPEG loses, in colour and in grey alike.
constexpr std::array<Rgb, 4> kQuarterColours = {Rgb{220, 30, 30}, Rgb{30, 200, 40},
                                                Rgb{40, 40, 210}, Rgb{240, 230, 40}};
constexpr std::array<std::uint8_t, 4> kQuarterGreys = {0, 80, 160, 240};

// For each orientation (index 1-8), the stored quarter that stands at the upright picture's
// top left, top right, bottom left and bottom right. Written from the meaning of the
// numbers (where the stored first row and first column belong), not from the code.
constexpr std::array<std::array<int, 4>, 9> kUprightQuarters = {{
    {},
    {0, 1, 2, 3}, // top, left: as stored
    {1, 0, 3, 2}, // top, right: mirrored left to right
    {3, 2, 1, 0}, // bottom, right: half turn
    {2, 3, 0, 1}, // bottom, left: upside down
    {0, 2, 1, 3}, // left, top: the first row is the left column
    {2, 0, 3, 1}, // right, top: the first row is the right column, read downwards
    {3, 1, 2, 0}, // right, bottom
    {1, 3, 0, 2}, // left, bottom
}};

// A width x height picture of the four quarters, Rgb24 or (grey) Bits8.
inline Bitmap Quarters(int width, int height, bool grey = false) {
    Bitmap b(width, height, grey ? PixelFormat::Bits8 : PixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int q = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
            if (grey)
                b.Row(y)[x] = kQuarterGreys[q];
            else
                b.SetPixel(x, y, kQuarterColours[q]);
        }
    return b;
}

// Which quarter colour (or grey) a pixel is nearest to.
inline int QuarterOf(Rgb c, bool grey = false) {
    int best = 0, bestDistance = 1 << 30;
    for (int q = 0; q < 4; ++q) {
        const Rgb k =
            grey ? Rgb{kQuarterGreys[q], kQuarterGreys[q], kQuarterGreys[q]} : kQuarterColours[q];
        const int d =
            (c.R - k.R) * (c.R - k.R) + (c.G - k.G) * (c.G - k.G) + (c.B - k.B) * (c.B - k.B);
        if (d < bestDistance) {
            best = q;
            bestDistance = d;
        }
    }
    return best;
}

// The quarters seen near the four corners of a picture, in the order of kUprightQuarters;
// `at(x, y)` gives a pixel's colour. The corners are looked at an eighth of the shorter
// side in, clear of the edges that JPEG blurs.
template <typename PixelAt>
std::array<int, 4> CornerQuarters(int width, int height, PixelAt at, bool grey = false) {
    const int in = std::max(1, std::min(width, height) / 8);
    return {QuarterOf(at(in, in), grey), QuarterOf(at(width - 1 - in, in), grey),
            QuarterOf(at(in, height - 1 - in), grey),
            QuarterOf(at(width - 1 - in, height - 1 - in), grey)};
}

inline std::array<int, 4> CornerQuarters(const Bitmap& b, bool grey = false) {
    return CornerQuarters(
        b.Width(), b.Height(), [&](int x, int y) { return b.Pixel(x, y); }, grey);
}

// One entry of an image directory: tag, type (3 SHORT, 4 LONG), count, and the value held in
// the entry itself.
struct ExifEntry {
    std::uint16_t Tag;
    std::uint16_t Type;
    std::uint32_t Count;
    std::uint32_t Value;
};

// The data of an Exif APP1 segment: "Exif\0\0", a TIFF header in the byte order asked for,
// and at offset 8 one directory of the entries given, followed by the offset of the next
// directory.
inline std::string ExifData(const std::vector<ExifEntry>& entries, bool bigEndian = false,
                            std::uint32_t nextDirectory = 0) {
    std::string out("Exif\0\0", 6);
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
            out.push_back(static_cast<char>(v >> shift & 0xFF));
        }
    };
    out += bigEndian ? "MM" : "II";
    put(42, 2);
    put(8, 4);
    put(static_cast<std::uint32_t>(entries.size()), 2);
    for (const ExifEntry& e : entries) {
        put(e.Tag, 2);
        put(e.Type, 2);
        put(e.Count, 4);
        if (e.Type == 3 && e.Count == 1) { // a SHORT sits in the first two bytes
            put(e.Value, 2);
            put(0, 2);
        } else {
            put(e.Value, 4);
        }
    }
    put(nextDirectory, 4);
    return out;
}

inline std::string OrientationExif(int orientation, bool bigEndian = false) {
    return ExifData({{0x0112, 3, 1, static_cast<std::uint32_t>(orientation)}}, bigEndian);
}

// The JPEG file with an APP1 segment of `data` put right after its start-of-image marker.
inline std::string WithApp1(const std::string& jpeg, const std::string& data) {
    const std::size_t length = data.size() + 2;
    std::string segment = "\xFF\xE1";
    segment.push_back(static_cast<char>(length >> 8));
    segment.push_back(static_cast<char>(length & 0xFF));
    return jpeg.substr(0, 2) + segment + data + jpeg.substr(2);
}

} // namespace pendlar::test
