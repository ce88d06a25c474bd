// Where a chart of a stack goes when it cannot be filed: whole, into a folder of its own
// under "review" in the scanner folder, beside a reason.txt that says what stopped it, for
// a person to look at. Nothing there is taken in again: the intake lists the plain files
// of the scanner folder, never its sub-folders.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace pendlar {

struct ReviewMove {
    // The chart's folder, review/<yyyymmdd-HHMMSS>-<patient or "unknown">[-n] (Shift-JIS);
    // empty when none could be made.
    std::string Folder;
    // Why the chart is not (wholly) there (UTF-8); empty when every file was moved. Files
    // not moved stay in the scanner folder as they were.
    std::string Error;
};

// Moves the files `names` (Shift-JIS names in the scanner folder `sjisScannerDir`) into a
// new review folder stamped with `now` (local time) and the patient number (0: unknown),
// after writing reason.txt there with `utf8Reason` and a line break. A file is renamed
// into place; across file systems it is copied, flushed and checked before its original
// is removed, never deleted before its copy is whole. A name that is no longer a regular
// file of the folder is left alone.
ReviewMove MoveToReview(const std::string& sjisScannerDir, const std::vector<std::string>& names,
                        long patient, const std::string& utf8Reason, std::time_t now);

// Moves pages the intake found blank (SkipBlankPages) the same way into a new folder
// review/blank-<yyyymmdd-HHMMSS>[-n], with a reason.txt that says how to get a page back.
ReviewMove MoveBlankPagesToReview(const std::string& sjisScannerDir,
                                  const std::vector<std::string>& names, std::time_t now);

} // namespace pendlar
