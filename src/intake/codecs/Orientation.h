// Which way up a stored picture belongs. Cameras and phones store a page as the sensor saw
// it and say in the file how to stand it up: JPEG in its Exif segment, TIFF in its own
// header, both with the numbers of the TIFF Orientation tag (0x0112), which tell where the
// stored first row and first column belong:
//
//   1 top, left (as stored)      5 left, top (mirrored about the main diagonal)
//   2 top, right (mirrored)      6 right, top (stored a quarter turn to the left)
//   3 bottom, right (half turn)  7 right, bottom (mirrored about the other diagonal)
//   4 bottom, left (upside down) 8 left, bottom (stored a quarter turn to the right)
//
// 5 to 8 stand the picture on its side, so its width and height change places. The image
// loaders place every stored row straight where it belongs in the upright picture, so
// standing a page up takes no second copy of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pendlar::codec {

// Whether an APP1 segment's data are Exif (they start with "Exif\0\0"); other kinds, such
// as XMP, share the marker.
bool IsExifSegment(std::string_view app1);

// The orientation an APP1 segment's data (from its "Exif\0\0" on) gives in its first image
// directory; 1 when it gives none, gives a value outside 1-8, or cannot be read. Every
// offset is checked against the segment, and only that one directory is read, so no chain
// of directories can loop.
int ExifOrientation(std::string_view app1);

// Orientations 5 to 8 swap width and height; any value outside 1-8 counts as 1.
constexpr bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

struct PixelPoint {
    int X = 0;
    int Y = 0;
};

// The mapping between a stored picture of storedWidth x storedHeight pixels, 1 (grey) or 3
// (RGB) bytes a pixel, and its upright picture.
class OrientedRows {
public:
    OrientedRows(int orientation, int storedWidth, int storedHeight, int bytesPerPixel);

    int Orientation() const { return orientation_; }
    int UprightWidth() const { return SwapsSides(orientation_) ? storedHeight_ : storedWidth_; }
    int UprightHeight() const { return SwapsSides(orientation_) ? storedWidth_ : storedHeight_; }

    // Where stored pixel (x, y) stands in the upright picture, and the other way round.
    PixelPoint Upright(int x, int y) const;
    PixelPoint Stored(int x, int y) const;

    // Copies stored row y (storedWidth pixels) to its place in `upright`, a picture of
    // UprightWidth() x UprightHeight() pixels whose rows are `stride` bytes apart.
    void Place(int y, const std::uint8_t* row, std::uint8_t* upright, std::size_t stride) const;

private:
    int orientation_;
    int storedWidth_;
    int storedHeight_;
    int bytesPerPixel_;
};

} // namespace pendlar::codec
