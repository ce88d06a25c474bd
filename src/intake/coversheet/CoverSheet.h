// Whether a scanned page is the cover sheet of a chart, and whose: the check that lets a
// stack of charts scanned into one folder be cut into charts at their cover sheets.
//
// A page is a cover sheet when the QR zone of the page decodes to a patient number (1 to
// 99,999,999). The zone is the drawn QR frame when there is one; otherwise it is the
// symbol's place in the cover-sheet layout of the settings, scaled to the page, with a
// margin for the scanner's shift. A sheet fed upside down is recognised too. A zone that
// shows a symbol (its finder patterns are found) which does not read as a patient number
// is reported as unreadable, never as an ordinary page: a missed cover sheet would merge
// one patient's pages into another patient's chart.
#pragma once

#include "intake/codecs/ImageFile.h"
#include "util/Bitmap.h"

#include <optional>
#include <string>

namespace pendlar {

class TQRDecode;
class TRegistory;

// A rectangle of a page in its own pixels; Right and Bottom are exclusive.
struct CoverSheetZone {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const CoverSheetZone&, const CoverSheetZone&) = default;
};

enum class CoverSheetKind {
    NotCover,   // no symbol in the zone: an ordinary page of a chart
    Cover,      // the zone's symbol holds a valid patient number
    Unreadable, // a symbol is in the zone but does not read as a valid patient number
};

struct CoverSheetVerdict {
    CoverSheetKind Kind = CoverSheetKind::NotCover;
    long Patient = 0;        // the patient number, with Cover
    bool UpsideDown = false; // found in the zone of the page turned by 180 degrees
};

// The zone of a page of pageWidth x pageHeight pixels: `drawnFrame` when given, otherwise
// the symbol's place in the layout (QRCodeImage, PageWidth, PageHeight) scaled to the page,
// with a margin; always within the page.
CoverSheetZone CoverSheetZoneOf(const TRegistory& settings, int pageWidth, int pageHeight,
                                const std::optional<CoverSheetZone>& drawnFrame);

// Checks one page image.
CoverSheetVerdict CheckCoverSheet(const Bitmap& page, const TRegistory& settings,
                                  const std::optional<CoverSheetZone>& drawnFrame,
                                  TQRDecode& decoder);

// Checks one page file (Shift-JIS path), decoded only as far as the check needs. A file
// that cannot be read, and a DICOM file, is not a cover sheet.
CoverSheetVerdict CheckCoverSheetFile(const std::string& sjisPath, const TRegistory& settings,
                                      const std::optional<CoverSheetZone>& drawnFrame,
                                      TQRDecode& decoder);
// The same, handing out the page as it was decoded for the check (a JPEG at a reduced
// size), so that a caller which needs the page small does not decode it again; `decoded`
// stays nullopt when the file was not decoded as an image (unreadable, DICOM).
CoverSheetVerdict CheckCoverSheetFile(const std::string& sjisPath, const TRegistory& settings,
                                      const std::optional<CoverSheetZone>& drawnFrame,
                                      TQRDecode& decoder, std::optional<ThumbnailSource>& decoded);

} // namespace pendlar
