// The work of file-batch as one call, so that a command that watches the scanner folder
// can run it again and again in one process.
//
// One run cuts the scanner folder at each cover sheet and files every chart as file-chart
// files one; a chart that cannot be filed goes whole into review/<stamp>-<patient or
// unknown>/ inside the scanner folder with reason.txt, and the run goes on with the next
// chart. One line per chart on standard output: the chart-saved line, or
// "REVIEW <folder>: <message>"; with SkipBlankPages on, the blank pages left out are moved
// into review/blank-<stamp>/ first, with the line "BLANK <folder>: <n> pages left out".
#pragma once

#include "intake/coversheet/CoverSheet.h"

#include <functional>
#include <optional>
#include <string>

namespace pendlar {
class StationLogs;
class TRegistory;
} // namespace pendlar

namespace pendlar::tool {

// The run stopped at a chart that is not at fault: the database is held by another
// program past the busy wait, or missing, or cannot be opened, or another run is filing
// the folder. Nothing of that chart or the later ones has moved; run again later. The
// message is on standard error. (The value is sysexits' EX_TEMPFAIL.)
constexpr int kRetryLater = 75;

struct FileBatchOptions {
    // The QR frame of a first page (--qr-frame); nullopt for the layout's symbol place.
    std::optional<CoverSheetZone> Frame;
    // A fixed sub number (--sub N, Shift-JIS digits); nullopt for the BatchSubNo policy.
    std::optional<std::string> FixedSub;
};

// Files every chart of the scanner folder of `settings` (which the run reads and does not
// change). Every save-log and error-log line also goes to `logs`. `stopAsked` is asked
// between two charts: true ends the run after the chart in hand.
//
// Returns 0 (kOk) when every chart was filed, an empty folder or a stop included; 1 when
// any chart went to review, or when the folder cannot be read or the run could not go on
// (the message on standard error); kRetryLater as above.
int RunFileBatchOnce(TRegistory& settings, StationLogs& logs,
                     const std::function<bool()>& stopAsked, const FileBatchOptions& options = {});

} // namespace pendlar::tool
