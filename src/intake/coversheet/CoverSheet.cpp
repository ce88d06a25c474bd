#include "intake/coversheet/CoverSheet.h"

namespace pendlar {

CoverSheetZone CoverSheetZoneOf(const TRegistory&, int pageWidth, int pageHeight,
                                const std::optional<CoverSheetZone>& drawnFrame) {
    return drawnFrame ? *drawnFrame : CoverSheetZone{0, 0, pageWidth, pageHeight};
}

CoverSheetVerdict CheckCoverSheet(const Bitmap&, const TRegistory&,
                                  const std::optional<CoverSheetZone>&, TQRDecode&) {
    return {};
}

CoverSheetVerdict CheckCoverSheetFile(const std::string&, const TRegistory&,
                                      const std::optional<CoverSheetZone>&, TQRDecode&) {
    return {};
}

} // namespace pendlar
