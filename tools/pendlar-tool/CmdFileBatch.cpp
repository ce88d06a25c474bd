// file-batch: files every chart of a stack in the scanner folder in one run. The folder is
// cut at each cover sheet (BatchSplit, whatever the settings say), and each chart is taken
// in and filed as file-chart files one: 取込, the patient number of its cover sheet, 確認
// (with the billing record when UseIryoData is on), 選択 of the sub number the policy
// gives, and 保存 (or the add to a stored chart), whose folder clear removes exactly that
// chart's files.
//
// A chart that cannot be filed goes whole into review/<stamp>-<patient or unknown>/ inside
// the scanner folder with reason.txt, and the run goes on with the next chart. One line
// per chart on standard output: the chart-saved line, or "REVIEW <folder>: <message>".
// Exit 0 when every chart was filed (an empty folder included), 1 when any went to review
// or the run could not go on (the message on standard error), 2 for a usage error.
#include "Command.h"
#include "FilingStation.h"

#include "intake/PageIntake.h"
#include "intake/ReviewFolder.h"
#include "store/ChartChoice.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pendlar::tool {
namespace {

constexpr const char* kName = "file-batch";

std::optional<CoverSheetZone> ParseZone(const std::string& text) {
    const std::optional<QRFrameRect> frame = ParseQRFrame(text);
    if (!frame)
        return std::nullopt;
    return CoverSheetZone{frame->Left, frame->Top, frame->Right, frame->Bottom};
}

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

int RunFileBatch(Args& args) {
    const std::optional<std::string> frameText = args.TakeOption("qr-frame");
    const std::optional<std::string> subText = args.TakeOption("sub");
    if (std::optional<int> refused = RejectLeftovers(args, kName))
        return *refused;
    std::optional<CoverSheetZone> frame;
    if (frameText && !(frame = ParseZone(*frameText)))
        return UsageError(kName, "--qr-frame takes L,T,R,B with L < R and T < B");
    std::optional<int> policy;
    std::optional<std::string> fixedSub;
    if (subText == "new")
        policy = 0;
    else if (subText == "latest")
        policy = 1;
    else if (subText && ParseInt(*subText, 0, 999))
        fixedSub = std::to_string(*ParseInt(*subText, 0, 999));
    else if (subText)
        return UsageError(kName, "--sub takes new, latest or a number from 0 to 999");

    TRegistory settings;
    LoadToolSettings(settings);
    settings.BatchSplit = true;
    if (policy)
        settings.BatchSubNo = *policy;
    // The next run takes whatever is still in the folder: a filed chart left there would be
    // filed again.
    if (!settings.FolderClear)
        return Fail("file-batch needs FolderClear on: the pages of a filed chart must leave "
                    "the scanner folder");
    if (!FolderExists(settings.ScannerDir))
        return FailSjis(SjisOf("指定のフォルダーがありません。"));

    // Two runs on one folder would take the same chart twice; the second one leaves. The
    // lock is held until the process ends.
    const int lock =
        ::open(FsPath(settings.ScannerDir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0)
        return Fail(SjisToUtf8(settings.ScannerDir) + ": " + std::strerror(errno));
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0)
        return Fail("another file-batch is filing this scanner folder");

    FilingStation station(settings);
    if (!station.OpenDatabase())
        return station.FirstFailure(0, "the database cannot be opened");
    PageIntake& intake = station.Intake;
    intake.SetCoverSheetFrame(frame);

    bool anyReview = false;
    std::set<std::string> seen; // the first files of the charts handled in this run
    for (;;) {
        station.NextChart();
        const std::size_t messagesBefore = station.Ui.Messages.size();
        intake.ScannerReadClick(false);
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

        const std::optional<std::string> failure = FileTakenChart(station, *chart, fixedSub);
        if (!failure)
            continue;
        anyReview = true;
        const long patient = chart->Cover.Kind == CoverSheetKind::Cover ? chart->Cover.Patient : 0;
        const ReviewMove moved =
            MoveToReview(settings.ScannerDir, chart->Files, patient, *failure, std::time(nullptr));
        if (!moved.Folder.empty())
            std::printf("REVIEW %s: %s\n", SjisToUtf8(moved.Folder).c_str(), failure->c_str());
        if (!moved.Error.empty())
            return Fail("the chart cannot be moved to review: " + moved.Error);
        std::fflush(stdout);
    }
    return anyReview ? kFailed : kOk;
}

PENDLAR_TOOL_COMMAND(kName, "[--profile DIR] [--qr-frame L,T,R,B] [--sub new|latest|N]",
                     RunFileBatch);

} // namespace
} // namespace pendlar::tool
