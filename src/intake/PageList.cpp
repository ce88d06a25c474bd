/*
 * Works out the thumbnail side from a size setting, keeps a list of thumbnail bitmaps that share
 * one side, and draws a page into a square white RGB thumbnail. The page is either stretched over
 * the whole square or scaled to keep its aspect and centred. Reset clears the list and sets its
 * side; Add returns the index that Replace and Image then accept.
 */
#include "intake/PageList.h"

#include "intake/codecs/ImageFile.h"

#include <algorithm>
#include <cstring>

namespace pendlar {

// Settings 0 to 4 give 64, 96, 128, 160 and 192 pixels; values outside that range are clamped
// first.
int ThumbnailSide(int imSize) {
    return 32 * std::clamp(imSize, 0, 4) + 64;
}

void ThumbnailImageList::Reset(int side) {
    images_.clear();
    side_ = side;
}

int ThumbnailImageList::Add(Bitmap image) {
    images_.push_back(std::move(image));
    return static_cast<int>(images_.size()) - 1;
}

bool ThumbnailImageList::Replace(int index, Bitmap image) {
    if (index < 0 || index >= Count())
        return false;
    images_[static_cast<std::size_t>(index)] = std::move(image);
    return true;
}

const Bitmap* ThumbnailImageList::Image(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return &images_[static_cast<std::size_t>(index)];
}

Bitmap MakeThumbnailBitmap(const Bitmap& source, int pageWidth, int pageHeight, int side,
                           bool stretch) {
    Bitmap out(side, side, PixelFormat::Rgb24);
    std::fill(out.Data().begin(), out.Data().end(), std::uint8_t{255});
    if (source.Empty() || pageWidth <= 0 || pageHeight <= 0)
        return out;

    int w = side, h = side;
    if (!stretch) {
        const double wr = static_cast<double>(pageWidth) / side;
        const double hr = static_cast<double>(pageHeight) / side;
        // Scales by the side the page is longest against. For example, a 2000 x 1000 page on side
        // 128 gives s = 0.064, so w = 128, h = 64, x0 = 0 and y0 = 32.
        const double s = wr > hr ? static_cast<double>(side) / pageWidth
                                 : static_cast<double>(side) / pageHeight;
        w = static_cast<int>(pageWidth * s);
        h = static_cast<int>(pageHeight * s);
    }
    // A page hundreds of times longer than wide still gets a visible line.
    w = std::clamp(w, 1, side);
    h = std::clamp(h, 1, side);
    const int x0 = (side - w) / 2;
    const int y0 = (side - h) / 2;

    const Bitmap scaled = ResizeImage(source, w, h);
    if (scaled.Empty())
        return out;
    // rgb stays empty when the scaled image is already Rgb24, so src then refers to scaled and no
    // copy is made.
    const Bitmap rgb = scaled.Format() == PixelFormat::Rgb24 ? Bitmap() : scaled.ToRgb24();
    const Bitmap& src = rgb.Empty() ? scaled : rgb;
    for (int y = 0; y < h; ++y)
        std::memcpy(out.Row(y0 + y) + static_cast<std::size_t>(x0) * 3, src.Row(y),
                    static_cast<std::size_t>(w) * 3);
    return out;
}

} // namespace pendlar
