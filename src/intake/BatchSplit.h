// A scanner folder that holds a stack of charts, each headed by its cover sheet, cut into
// charts: every page the cover-sheet check takes for a cover sheet starts a chart that runs
// up to the next one.
//
// A page whose zone shows a symbol that does not read (CoverSheetKind::Unreadable) starts a
// chart too: were it taken for an ordinary page, its chart's pages would join the chart
// before it, under another patient's number. Pages before the first cover sheet form a
// chart of their own, without a patient.
#pragma once

#include "intake/codecs/ImageFile.h"
#include "intake/coversheet/CoverSheet.h"
#include "util/Bitmap.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pendlar {

class TRegistory;

struct BatchChart {
    std::vector<std::string> Files; // names (Shift-JIS) as listed, in intake order
    // The verdict on its first page: Cover or Unreadable, or NotCover for the pages before
    // the first cover sheet.
    CoverSheetVerdict Cover;
};

// A file as it was seen: its size and modification time.
struct FileStamp {
    std::uintmax_t Size = 0;
    std::int64_t Modified = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// nullopt when the file cannot be looked at.
std::optional<FileStamp> FileStampOf(const std::string& sjisPath);

// Why a chart of a stack has no patient number (UTF-8), shown by the window and written to
// the review folder by the station; nullptr for a chart whose cover sheet read.
const char* NoPatientReason(const BatchChart& chart);

// The verdict on one page, by its name as listed.
using CoverSheetCheckFn = std::function<CoverSheetVerdict(const std::string& name)>;

// Cuts `order` (names in intake order) into charts, asking `check` once for every page, in
// order. No page: no chart.
std::vector<BatchChart> SplitIntoCharts(const std::vector<std::string>& order,
                                        const CoverSheetCheckFn& check);

// The size and fitting of the thumbnails a check makes as it goes.
struct CheckThumbnails {
    int Side = 0;
    bool Stretch = false;
    friend bool operator==(const CheckThumbnails&, const CheckThumbnails&) = default;
};

// Called on a worker of the check for every page it decoded (by file name, the file as it
// was then, the page upright as decoded, and the same at half its size, or empty), so that
// a station can do other work on the page while it is decoded anyway. It must touch
// nothing the calling thread uses.
using DecodedPageFn = std::function<void(const std::string& name, const FileStamp& when,
                                         const ThumbnailSource& page, const Bitmap& half)>;

// The verdicts on the files of a folder, kept between intakes: a file is checked again only
// when its size or modification time changed, or when the folder, the settings or the
// drawn frame differ from those of the last check. Taking the charts of a stack one by one
// thus checks every page once.
class CoverSheetChecks {
public:
    // Checks the files of `names` (in `sjisFolder`) that have no valid verdict, on `threads`
    // worker threads (0 one per processor, 1 on the calling thread), each with a decoder of
    // its own; the verdicts of files not named are forgotten.
    // With `thumbnails`, each file it checks also gets its thumbnail, made from the page as
    // the check decoded it: an intake that takes it decodes the page once, not twice.
    void Check(const std::string& sjisFolder, const std::vector<std::string>& names,
               const TRegistory& settings, const std::optional<CoverSheetZone>& frame, int threads,
               const std::optional<CheckThumbnails>& thumbnails = std::nullopt,
               const DecodedPageFn& decoded = {});
    // The verdict of a file named in the last Check (NotCover for any other name).
    CoverSheetVerdict Verdict(const std::string& name) const;
    // Whether the last Check made a thumbnail of that size for the file, not yet taken.
    bool HasThumbnail(const std::string& name, const CheckThumbnails& size) const;
    // Hands it out once, and only while the file is as it was checked; nullopt otherwise
    // (also for a file whose decode failed: the caller's own decode then reports it).
    std::optional<Bitmap> TakeThumbnail(const std::string& name, const CheckThumbnails& size);

private:
    struct Entry {
        // nullopt: the file could not be looked at, and is checked every time.
        std::optional<FileStamp> When;
        CoverSheetVerdict Verdict;
        std::optional<Bitmap> Thumbnail; // of ThumbnailSize, until taken
        CheckThumbnails ThumbnailSize;
    };
    std::string context_; // the folder, the settings and the frame the verdicts hold for
    std::string folder_;  // with its trailing slash
    std::map<std::string, Entry> entries_;
};

} // namespace pendlar
