#include "intake/codecs/Orientation.h"

#include <cstring>

namespace pendlar::codec {

namespace {

constexpr std::string_view kExif("Exif\0\0", 6);

} // namespace

bool IsExifSegment(std::string_view app1) {
    return app1.substr(0, kExif.size()) == kExif;
}

int ExifOrientation(std::string_view app1) {
    // "Exif\0\0", then a TIFF header: byte order ("II" little, "MM" big endian), 42, and
    // the offset of the first directory, counted like every offset from the header's start.
    if (!IsExifSegment(app1))
        return 1;
    const std::string_view tiff = app1.substr(kExif.size());
    if (tiff.size() < 8)
        return 1;
    bool little;
    if (tiff.substr(0, 2) == "II")
        little = true;
    else if (tiff.substr(0, 2) == "MM")
        little = false;
    else
        return 1;
    // Reads an unsigned number of `n` bytes at `at`; the caller has checked the bounds.
    auto number = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            const auto byte = static_cast<std::uint8_t>(tiff[at + (little ? n - 1 - i : i)]);
            v = v << 8 | byte;
        }
        return v;
    };
    if (number(2, 2) != 42)
        return 1;
    const std::uint64_t directory = number(4, 4);
    if (directory < 8 || directory > tiff.size() || tiff.size() - directory < 2)
        return 1;
    const std::uint64_t entries = number(static_cast<std::size_t>(directory), 2);
    // A directory cut off by the segment's end is damaged as a whole: its entries may be
    // anything.
    if ((tiff.size() - directory - 2) / 12 < entries)
        return 1;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const auto entry = static_cast<std::size_t>(directory + 2 + 12 * i);
        if (number(entry, 2) != 0x0112)
            continue;
        // One SHORT, held in the first two bytes of the entry's value field.
        if (number(entry + 2, 2) != 3 || number(entry + 4, 4) != 1)
            return 1;
        const std::uint32_t value = number(entry + 8, 2);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

OrientedRows::OrientedRows(int orientation, int storedWidth, int storedHeight, int bytesPerPixel)
    : orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1),
      storedWidth_(storedWidth), storedHeight_(storedHeight), bytesPerPixel_(bytesPerPixel) {}

PixelPoint OrientedRows::Upright(int x, int y) const {
    const int w = storedWidth_, h = storedHeight_;
    switch (orientation_) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {h - 1 - y, x};
    case 7:
        return {h - 1 - y, w - 1 - x};
    case 8:
        return {y, w - 1 - x};
    default:
        return {x, y};
    }
}

PixelPoint OrientedRows::Stored(int x, int y) const {
    // The way back is the same kind of placing, from the upright picture: every
    // orientation undoes itself, except the quarter turns 6 and 8, which undo each other.
    const int back = orientation_ == 6 ? 8 : orientation_ == 8 ? 6 : orientation_;
    return OrientedRows(back, UprightWidth(), UprightHeight(), bytesPerPixel_).Upright(x, y);
}

namespace {

template <int Bytes>
void CopyAlong(const std::uint8_t* row, int count, std::uint8_t* base, std::ptrdiff_t at,
               std::ptrdiff_t step) {
    for (int x = 0; x < count; ++x, at += step, row += Bytes)
        for (int b = 0; b < Bytes; ++b)
            base[at + b] = row[b];
}

} // namespace

void OrientedRows::Place(int y, const std::uint8_t* row, std::uint8_t* upright,
                         std::size_t stride) const {
    const auto pitch = static_cast<std::ptrdiff_t>(stride);
    const std::ptrdiff_t bpp = bytesPerPixel_;
    const PixelPoint first = Upright(0, y);
    const std::ptrdiff_t at = first.Y * pitch + first.X * bpp;
    if (orientation_ == 1 || orientation_ == 4) {
        std::memcpy(upright + at, row, static_cast<std::size_t>(storedWidth_ * bpp));
        return;
    }
    // The row runs backwards along an upright row (2, 3) or along a column (5 to 8).
    const PixelPoint second = Upright(1, y);
    const std::ptrdiff_t step = (second.Y - first.Y) * pitch + (second.X - first.X) * bpp;
    if (bpp == 3)
        CopyAlong<3>(row, storedWidth_, upright, at, step);
    else
        CopyAlong<1>(row, storedWidth_, upright, at, step);
}

} // namespace pendlar::codec
