// Crops of cover-sheet QR symbols degraded the way scanners, faxes and copiers degrade
// them, generated from fixed seeds so that every run sees the same pixels.
//
// Each crop holds the symbol a cover sheet carries (a patient number as decimal text,
// version 1, level L, byte mode, mask 0, made by our encoder) in the QR frame a clerk
// draws around it: the quiet zone and a little paper. One kind of damage per kind, and
// a mix of them in "combined":
//
//   blur      Gaussian blur, σ 0.5 to 1.5 pixels
//   skew      the sheet turned by up to ±10°
//   resample  1.5 to 3 pixels per module, scaled down from a sharper scan by area
//             averaging, bilinear or nearest-neighbour resampling
//   noise     Gaussian noise, σ 8 to 30 grey levels
//   jpeg      stored as JPEG at quality 30
//   contrast  grey ink on grey paper, 35 to 90 levels apart
//   combined  two to five of the above at once
//
// Outside "resample" a crop has 2.5 to 5 pixels per module and a slight skew (±0.5°).
#pragma once

#include "qrcode/QRMatrix.h"
#include "util/Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pendlar::test {

struct DegradedCrop {
    std::string Kind;
    std::string Number; // the text the symbol holds
    Bitmap Image;
};

// The kinds, in the order of the table above.
const std::vector<std::string>& DegradationKinds();

// `perKind` crops of every kind, kind after kind.
std::vector<DegradedCrop> MakeDegradedCorpus(int perKind);

// Any symbol of our encoder, degraded as one kind above with the damage drawn from `seed`.
Bitmap DegradeSymbol(const QRMatrix& symbol, const std::string& kind, std::uint64_t seed);

} // namespace pendlar::test
