// A corpus of scanned pages for the blank-page detector, drawn at run time from fixed
// seeds: blank backs as scanners deliver them (noise and dust, show-through of the front
// side, punch holes, dark borders and shadows, grey and yellowish paper) and near-blank
// pages that must be kept (one handwritten line in pen or in light pencil, a signature, a
// small red stamp, a page number alone, one short typed line), each of them on one of the
// blank backgrounds. Pages come in several paper sizes and resolutions and reach the
// detector as a scanner folder would hold them: grey or colour, JPEG-compressed (decoded
// whole, or at the reduced scale that keeps kBlankPageInputSide pixels), or bilevel.
//
// The physical figures (stroke widths, ink and show-through contrasts, hole and border
// sizes) are those of real pages and scanners; they are fixed here, not tuned to the
// detector.
#pragma once

#include "util/Bitmap.h"

#include <string>
#include <vector>

namespace pendlar::test {

enum class PageKind {
    // Blank backs.
    Noise,
    ShowThrough,
    PunchHoles,
    DarkBorder,
    GreyPaper,
    YellowPaper,
    // Near-blank pages.
    PenLine,
    PencilLine,
    Signature,
    Stamp,
    PageNumber,
    TypedLine,
};

const std::vector<PageKind>& AllPageKinds();
bool IsBlankKind(PageKind kind);
const char* KindName(PageKind kind);

// How many pages of each kind the corpus holds.
constexpr int kCorpusPagesPerKind = 12;

struct CorpusPage {
    PageKind Kind;
    // Size, resolution and form, e.g. "A4 200 dpi, JPEG q80 decoded at 1/2".
    std::string Description;
    Bitmap Image;
};

// Page `index` (0 to kCorpusPagesPerKind - 1) of a kind; equal arguments give equal pages.
CorpusPage MakeCorpusPage(PageKind kind, int index);

} // namespace pendlar::test
