// file-batch: files every chart of a stack in the scanner folder in one run. The folder is
// cut at each cover sheet (BatchSplit, whatever the settings say), and each chart is taken
// in and filed as file-chart files one: 取込, the patient number of its cover sheet, 確認
// (with the billing record when UseIryoData is on), 選択 of the sub number the policy
// gives, and 保存 (or the add to a stored chart), whose folder clear removes exactly that
// chart's files.
//
// A chart that cannot be filed goes whole into review/<stamp>-<patient or unknown>/ inside
// the scanner folder with reason.txt, and the run goes on with the next chart; a database
// that is locked or gone stops the run and leaves the chart where it is. The save-log and
// error-log lines are kept in the data folder's logs/ as a station without a window keeps
// them. Exit 0 when every chart was filed (an empty folder included), 1 when any went to
// review or the run could not go on (the message on standard error), 2 for a usage error.
#include "Command.h"
#include "FileBatch.h"
#include "FilingStation.h"

#include "logs/StationLogs.h"
#include "settings/Registory.h"
#include "util/Profile.h"

#include <optional>
#include <string>

namespace pendlar::tool {
namespace {

constexpr const char* kName = "file-batch";

std::optional<CoverSheetZone> ParseZone(const std::string& text) {
    const std::optional<QRFrameRect> frame = ParseQRFrame(text);
    if (!frame)
        return std::nullopt;
    return CoverSheetZone{frame->Left, frame->Top, frame->Right, frame->Bottom};
}

int RunFileBatch(Args& args) {
    const std::optional<std::string> frameText = args.TakeOption("qr-frame");
    const std::optional<std::string> subText = args.TakeOption("sub");
    if (std::optional<int> refused = RejectLeftovers(args, kName))
        return *refused;
    FileBatchOptions options;
    if (frameText && !(options.Frame = ParseZone(*frameText)))
        return UsageError(kName, "--qr-frame takes L,T,R,B with L < R and T < B");
    std::optional<int> policy;
    if (subText == "new")
        policy = 0;
    else if (subText == "latest")
        policy = 1;
    else if (subText && ParseInt(*subText, 0, 999))
        options.FixedSub = std::to_string(*ParseInt(*subText, 0, 999));
    else if (subText)
        return UsageError(kName, "--sub takes new, latest or a number from 0 to 999");

    TRegistory settings;
    LoadToolSettings(settings);
    if (policy)
        settings.BatchSubNo = *policy;
    // Standard output keeps one line per chart; the logs go to their files only.
    StationLogs logs(DataFolder(), {.SaveEcho = nullptr, .ErrorEcho = nullptr, .Warn = Warn});
    const int status = RunFileBatchOnce(settings, logs, {}, options);
    return status == kRetryLater ? kFailed : status;
}

PENDLAR_TOOL_COMMAND(kName, "[--profile DIR] [--qr-frame L,T,R,B] [--sub new|latest|N]",
                     RunFileBatch);

} // namespace
} // namespace pendlar::tool
