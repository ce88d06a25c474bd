#include "FileBatch.h"

#include "Command.h"
#include "FilingStation.h"

#include "intake/PageIntake.h"
#include "intake/ReviewFolder.h"
#include "logs/StationLogs.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pendlar::tool {
namespace {

// Files the chart the intake has just taken; nullopt when it is filed, else why not.
std::optional<std::string> FileTakenChart(FilingStation& station, const BatchChart& chart,
                                          const std::optional<std::string>& fixedSub) {
    if (std::optional<std::string> stopped = station.IntakeFailure())
        return stopped;
    if (const char* reason = NoPatientReason(chart))
        return reason;
    // The status bar still shows the intake's page count; a failure names its own.
    station.Ui.SetStatus(0, "");
    if (std::optional<std::string> failed = station.Confirm(std::to_string(chart.Cover.Patient)))
        return failed;
    // 確認 has put the policy's sub number into VolNoEdit, as in the window.
    const std::string sub = fixedSub ? *fixedSub : station.Window.SubNoText;
    if (std::optional<std::string> failed = station.Choose(sub, "the chart cannot be saved"))
        return failed;
    return station.SaveChart("the chart was not saved");
}

// The scanner folder held for one run: two runs on one folder would take the same chart
// twice.
class FolderLock {
public:
    explicit FolderLock(const std::string& sjisFolder)
        : fd_(::open(FsPath(sjisFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0)
            error_ = SjisToUtf8(sjisFolder) + ": " + std::strerror(errno);
        else if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
            error_ = "another file-batch is filing this scanner folder";
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Why the folder is not held; "" when it is.
    const std::string& Error() const { return error_; }

private:
    int fd_;
    std::string error_;
};

} // namespace

int RunFileBatchOnce(TRegistory& settings, StationLogs& logs,
                     const std::function<bool()>& stopAsked, const FileBatchOptions& options) {
    // A copy: the database start-up clears DatabasePath when it fails, and a caller that
    // runs again later must still find the database once it is back.
    TRegistory run = settings;
    run.BatchSplit = true;
    // The next run takes whatever is still in the folder: a filed chart left there would be
    // filed again.
    if (!run.FolderClear)
        return Fail("file-batch needs FolderClear on: the pages of a filed chart must leave "
                    "the scanner folder");
    if (!FolderExists(run.ScannerDir))
        return FailSjis(SjisOf("指定のフォルダーがありません。"));
    const FolderLock lock(run.ScannerDir);
    if (!lock.Error().empty()) {
        Fail(lock.Error());
        return kRetryLater;
    }

    FilingStation station(run);
    station.Logs.Listener = &logs;
    if (!station.OpenDatabase()) {
        station.FirstFailure(0, "the database cannot be opened");
        return kRetryLater;
    }
    PageIntake& intake = station.Intake;
    intake.SetCoverSheetFrame(options.Frame);

    bool anyReview = false;
    std::set<std::string> seen; // the first files of the charts handled in this run
    for (bool first = true;; first = false) {
        if (!first && stopAsked && stopAsked())
            break;
        station.NextChart();
        const std::size_t messagesBefore = station.Ui.Messages.size();
        intake.ScannerReadClick(false);
        // Blank pages leave the folder at the first intake of a run, all at once.
        if (intake.BlankPagesLeftOut() > 0) {
            std::printf("BLANK %s: %d pages left out\n",
                        SjisToUtf8(intake.BlankPagesFolder()).c_str(), intake.BlankPagesLeftOut());
            std::fflush(stdout);
        }
        const std::optional<BatchChart> chart = intake.BatchChartTaken();
        if (!chart) {
            // An empty folder is a run with nothing to do; anything else stopped the intake.
            if (intake.Pages().empty() && !intake.LastFailure() &&
                station.Ui.Status[1] == SjisOf("読込みファイルが指定されていません。"))
                break;
            station.FirstFailure(messagesBefore, "the scanner folder cannot be read");
            return kFailed;
        }
        // A chart that neither left the folder by its save nor by its move would come back
        // for ever.
        if (!seen.insert(chart->Files.front()).second)
            return Fail(SjisToUtf8(intake.PageFile(chart->Files.front())) +
                        ": this chart is still in the scanner folder; the run stops");

        const std::optional<std::string> failure =
            FileTakenChart(station, *chart, options.FixedSub);
        if (!failure)
            continue;
        // A database another program holds, or one that is gone, fails every chart alike;
        // none of them belongs in review. The chart stays where it is for the next run.
        if (!station.DatabaseWritable()) {
            Fail(*failure);
            return kRetryLater;
        }
        anyReview = true;
        const long patient = chart->Cover.Kind == CoverSheetKind::Cover ? chart->Cover.Patient : 0;
        const ReviewMove moved =
            MoveToReview(run.ScannerDir, chart->Files, patient, *failure, std::time(nullptr));
        if (!moved.Folder.empty())
            std::printf("REVIEW %s: %s\n", SjisToUtf8(moved.Folder).c_str(), failure->c_str());
        std::fflush(stdout);
        if (!moved.Error.empty())
            return Fail("the chart cannot be moved to review: " + moved.Error);
    }
    return anyReview ? kFailed : kOk;
}

} // namespace pendlar::tool
