// Telling the blank backs of a duplex scan from pages that carry something, however little.
//
// A page is blank when, after a band at each edge is set aside, nothing on it is ink: ink
// is what is darker than the page's own paper tone by a clear margin (so grey, yellowish
// and recycled paper are paper, and faint show-through of the other side is not ink), in
// strokes of some extent (so scanner specks and dust are not ink), and not part of the
// scan's frame (dark borders and shadows that reach the edge of the image, punch holes near
// an edge). What remains is measured as the share of ink in the densest small window of
// the page, weighed more in the centre than towards the margins, and a page is blank when
// that share stays below the threshold. Measuring a window rather than the whole page
// keeps a page number, a stamp or one pencilled line from vanishing in the page's area.
//
// Pages of any size, aspect and pixel format are taken; the detector works on a reduced
// copy, so a page decoded at half its size (a scaled JPEG decode) is judged as well as the
// whole page, as long as its shorter side keeps kBlankPageInputSide pixels. A page it
// cannot judge (empty, under 600 pixels on its shorter side, no paper tone to be seen) is
// never called blank.
#pragma once

#include "util/Bitmap.h"

#include <string>

namespace pendlar {

// The default threshold, per mille, chosen by measurement on the test corpus: every blank
// back there (noise, show-through, punch holes, borders, grey and yellowish paper) scores
// 0, and the weakest near-blank page (a faint pencil line near the top of a page decoded
// at half size) 5.1; 2 is the largest whole threshold that keeps that page at more than
// twice the threshold.
inline constexpr int kDefaultBlankThreshold = 2;

// The shorter side, in pixels, that a page should keep when it is decoded for the detector:
// a JPEG may be decoded at a reduced scale as long as it stays at least this large (a box
// of kBlankPageInputSide x kBlankPageInputSide for the intake's thumbnail decode).
inline constexpr int kBlankPageInputSide = 800;

struct BlankPageOptions {
    // Per mille: a page whose score is below this is blank. 0 calls no page blank.
    int ThresholdPerMille = kDefaultBlankThreshold;
};

struct BlankPageVerdict {
    bool Blank = false;
    // False when the page could not be judged: empty, too small, or without an even paper
    // tone to measure ink against (a photograph, a dark or mostly covered page). Such a
    // page is kept.
    bool Judged = false;
    // Per mille: the weighted share of ink in the page's densest window; 0 for a page
    // without any ink.
    double Score = 0;
    // The paper's grey level (0-255) that ink was measured against.
    int PaperLevel = 0;
};

BlankPageVerdict AssessPage(const Bitmap& page, const BlankPageOptions& options = {});

// The verdict on a page file of the scanner folder (Shift-JIS path), decoded no larger
// than the detector needs. A file that is not a picture the loaders read (a DICOM image,
// a damaged or empty file) is not judged, so it is kept, and the intake says what is wrong
// with it as for any other page.
BlankPageVerdict AssessPageFile(const std::string& sjisPath, const BlankPageOptions& options = {});

} // namespace pendlar
