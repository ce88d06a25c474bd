// A quick look for the finder patterns of a QR symbol, made before a decode is worth its
// cost: most pictures a caller looks at hold no symbol at all, and the decoder spends most
// of its time proving that (its second look at a crop without a symbol costs many times
// its first).
//
// The grey picture is binarised once, halfway between its ink and its paper (the darkest
// hundredth of its pixels and its median), the threshold at which a blurred module edge
// lies where the module's edge is; then the finder search of the decoder (the 1:1:3:1:1
// runs along rows and columns, and where they cross) runs on it. A picture whose ink is
// hardly darker than its paper has nothing to find.
#pragma once

#include "qrdecode/FindPattern.h"
#include "qrdecode/Planes.h"

namespace pendlar {

struct TFinderSighting {
    // Places where a row and a column cross a dark and light run pattern in the ratio
    // 1:1:3:1:1: the candidates for finder centres.
    int Candidates = 0;
    // Three of the candidates pass the closer look of the finder search (every line
    // through the centre holds the ratio, with light around) and lie as the finders of
    // one symbol do.
    bool Symbol = false;
    // With Symbol: the three centres (the corner finder first, then the one along the
    // symbol's first row, then the one along its first column) and their mean module
    // size, in pixels of the picture.
    TPoint Centres[3];
    double Module = 0;
};

class TFinderScout {
public:
    // Grey levels 0-255, indexed [x][y].
    TFinderSighting Look(const TPlaneInteger& grey);

    // The binary picture of the last look.
    const TPlaneBoolean& Binary() const { return binary_; }

    // The least difference between ink and paper, in grey levels, that may hold a symbol:
    // the decoder still reads a symbol printed less than twenty levels darker than its
    // paper, and sensor noise alone spreads a blank picture over about as much.
    static constexpr int kLeastContrast = 12;

private:
    TPlaneBoolean binary_;
    TFindPattern finder_;
};

} // namespace pendlar
