/*
 * Binarises a grey picture at one threshold and runs the finder search on it, reporting a symbol
 * only when three centres pass the closer look.
 */
#include "qrdecode/FinderScout.h"

#include <algorithm>
#include <cstdint>

namespace pendlar {

TFinderSighting TFinderScout::Look(const TPlaneInteger& grey) {
    TFinderSighting sighting;
    const int w = grey.Width(), h = grey.Height();
    binary_.Reset(w, h);
    if (w == 0 || h == 0)
        return sighting;

    long long histogram[256] = {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ++histogram[std::clamp(grey.At(x, y), 0, 255)];
    const long long pixels = static_cast<long long>(w) * h;
    // The level below which `share` of the pixels lie.
    auto level = [&](long long share) {
        // Returns the first grey value at which the running count exceeds share: of 10,000 pixels,
        // ink is where more than 100 lie at or below.
        long long seen = 0;
        for (int v = 0; v < 256; ++v)
            if ((seen += histogram[v]) > share)
                return v;
        return 255;
    };
    const int ink = level(pixels / 100), paper = level(pixels / 2);
    if (paper - ink < kLeastContrast)
        return sighting;

    // Rounded up at the half, so ink 40 and paper 201 give 121; only pixels below 121 are dark.
    const int threshold = (ink + paper + 1) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            binary_.Set(x, y, grey.At(x, y) < threshold);

    const bool three = finder_.Search(binary_) == 0;
    // Counted even when the search found no three or none passed the closer look.
    sighting.Candidates = static_cast<int>(finder_.Dots().Dots().size());
    if (three && finder_.Confirmed()) {
        sighting.Symbol = true;
        for (int i = 0; i < 3; ++i) {
            sighting.Centres[i] = finder_.Center(i);
            sighting.Module += finder_.Module(i) / 3;
        }
    }
    return sighting;
}

} // namespace pendlar
