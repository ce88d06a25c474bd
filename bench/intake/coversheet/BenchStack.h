// The pages of the cover-sheet bench: A4 sheets scanned at 200 dpi as a scanner folder
// holds them (grey JPEG at quality 80, photographs in colour), drawn once into a folder
// of the system's temporary folder by the tests' page generator from fixed seeds; and
// zbarimg, the reference reader, on any of them.
#pragma once

#include "CoverSheetPages.h"

#include <string>
#include <vector>

namespace pendlar::bench {

enum Group { CoverSheets, UpsideDown, Ordinary, GroupCount };
extern const char* const kGroupNames[GroupCount];

struct BenchPage {
    std::string File;
    long Patient = 0; // of a cover sheet
    bool UpsideDown = false;
    std::string Kind;
};

// The timed pages of a group: twelve cover sheets each way up, and six of each kind of
// ordinary page (text, table, handwriting, photograph, X-ray, QR codes elsewhere), every
// other one upside down.
const std::vector<BenchPage>& TimedPages(Group group);

// Cover sheets damaged the way scanners, faxes and copiers damage them, ten of a kind,
// every other one fed upside down; the kinds in the order of the figures.
const std::vector<std::string>& DegradedKinds();
std::vector<BenchPage> DegradedSheets(const std::string& kind);

// Four pages of a kind that shows a finder triple in the zone without being a cover sheet.
std::vector<BenchPage> LookAlikes(test::PageKind kind);

// The texts of the QR symbols zbarimg finds on a page, one per line (empty: none).
std::string Zbarimg(const std::string& file);

} // namespace pendlar::bench
