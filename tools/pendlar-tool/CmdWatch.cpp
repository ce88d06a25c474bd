// watch: the unattended scan station. Waits until what was dropped into the scanner folder
// has settled (no change for --settle seconds, 10 by default), files it as file-batch does,
// and waits again. SIGTERM or SIGINT ends it after the chart in hand, with exit 0. While the
// database is locked or missing the charts stay where they are and are tried again later,
// with a growing pause. Every save-log and error-log line goes to the daily files in the
// data folder's logs/; the file-batch lines and the error-log lines go to standard output,
// for the journal.
#include "Command.h"
#include "FileBatch.h"

#include "logs/StationLogs.h"
#include "settings/Registory.h"
#include "util/FolderSettle.h"
#include "util/Profile.h"
#include "util/Sjis.h"
#include "util/StopSignal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace pendlar::tool {
namespace {

using namespace std::chrono_literals;

constexpr const char* kName = "watch";
// The pause before a locked or missing database is tried again starts at the settle time
// (at least a second) and doubles up to the longest; the busy timeout of each try has
// waited already.
constexpr FolderSettle::Duration kDatabaseRetryLongest = 5min;

// Seconds as typed ("10", "0.5"), within 0.1 s and an hour.
std::optional<FolderSettle::Duration> ParseSeconds(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds >= 0.1 && seconds <= 3600))
        return std::nullopt;
    return FolderSettle::Duration(static_cast<long>(seconds * 1000));
}

int RunWatch(Args& args) {
    const std::optional<std::string> settleText = args.TakeOption("settle");
    if (std::optional<int> refused = RejectLeftovers(args, kName))
        return *refused;
    FolderSettle::Duration settleTime = 10s;
    if (settleText) {
        const std::optional<FolderSettle::Duration> parsed = ParseSeconds(*settleText);
        if (!parsed)
            return UsageError(kName, "--settle takes seconds from 0.1 to 3600");
        settleTime = *parsed;
    }
    // Before any thread starts, so that every thread inherits the blocked signals.
    StopSignal stop;
    // The journal reads standard output through a pipe; each line is to be there at once.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    TRegistory settings;
    LoadToolSettings(settings);
    // file-batch prints its own line for each chart, the chart-saved line among them.
    StationLogs logs(DataFolder(),
                     {.SaveEcho = nullptr, .ErrorEcho = stdout, .Warn = Warn, .Clock = Now});
    FolderSettle folder(settings.ScannerDir, {.Settle = settleTime,
                                              .RetryFirst = 1s,
                                              .RetryLongest = 1min,
                                              .StopFd = stop.Fd(),
                                              .Report = Warn});
    std::printf("watching %s\n", SjisToUtf8(settings.ScannerDir).c_str());

    const FolderSettle::Duration databaseRetryFirst =
        std::max<FolderSettle::Duration>(settleTime, 1s);
    FolderSettle::Duration databasePause = databaseRetryFirst;
    bool waitingForDatabase = false;
    while (folder.Wait() == FolderSettle::Outcome::Settled) {
        // A database that stays locked is logged at its first try, not at every try.
        logs.MuteRepeatedErrors(waitingForDatabase);
        const int status = RunFileBatchOnce(settings, logs, [&stop] { return stop.Requested(); });
        if (status == kRetryLater) {
            if (!waitingForDatabase)
                Warn("the database cannot be used; the charts wait in the scanner folder");
            waitingForDatabase = true;
            folder.RetryAfter(databasePause);
            databasePause = std::min(databasePause * 2, kDatabaseRetryLongest);
            continue;
        }
        if (waitingForDatabase)
            Warn("the database can be used again");
        waitingForDatabase = false;
        databasePause = databaseRetryFirst;
    }
    std::printf("stopped\n");
    return kOk;
}

PENDLAR_TOOL_COMMAND(kName, "[--profile DIR] [--settle SECONDS]", RunWatch);

} // namespace
} // namespace pendlar::tool
