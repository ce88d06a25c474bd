/*
 * Runs the feeder scan command. It first checks that the scanner folder named in the settings
 * exists. It then calls SheetFeeder::ScanFeeder, whose page and stop events are forwarded to the
 * optional hooks. Finally it reports how the run ended through status panel 1, a message box and
 * the error log. Each hook is checked before it is called, so a run with no hooks set works. The
 * order is OnStart, progress, the scan, OnEnd, then TellEnd, so that the progress display is
 * closed before any message about the end appears.
 */
#include "app/FeederScan.h"

#include "logs/Logs.h"
#include "settings/Registory.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"
#include "util/UserInterface.h"

namespace pendlar {
namespace {

// Turns a page count into the Shift-JIS count text, e.g. 3 gives "3 枚".
std::string Count(std::size_t pages) {
    return std::to_string(pages) + SjisOf(" 枚");
}

// What the clerk can do about the two faults a feeder meets every day; the device's own
// words (sane_strstatus) are English.
std::string FaultHint(const std::string& deviceMessage) {
    // Matches the device's exact English text. Any other message gives an empty hint, so the error
    // box then carries only the device's own words.
    if (deviceMessage == "Document feeder jammed")
        return SjisOf("紙詰まりです。詰まった用紙を取り除いてください。\n");
    if (deviceMessage == "Scanner cover is open")
        return SjisOf("スキャナーのカバーが開いています。カバーを閉じてください。\n");
    return {};
}

// Whether "取込" lists pages of the kind this run writes: it takes only the file types
// chosen in 読込設定.
bool IntakeTakes(const TRegistory& settings, ScanMode mode) {
    // Lineart pages are checked against TiffType, every other mode against JpegType. For example,
    // a grey JPEG run with JpegType off counts as not taken.
    return mode == ScanMode::Lineart ? settings.TiffType : settings.JpegType;
}

} // namespace

// Only the device is set; every other choice keeps the defaults of FeederScanOptions.
FeederScanOptions FeederScanOptionsFor(const std::string& device) {
    FeederScanOptions options;
    options.Device = device;
    return options;
}

FeederScan::FeederScan(SheetFeeder& feeder, const TRegistory& settings, TLogs& logs,
                       UserInterface& ui)
    : feeder_(feeder), settings_(settings), logs_(logs), ui_(ui) {}

std::string FeederScan::PageText(int page) {
    return std::to_string(page) + SjisOf(" 枚目を読み取りました。");
}

FeederScanResult FeederScan::Run(const FeederScanOptions& options) {
    // Clears status panel 1 first so that an older prompt does not remain during the run.
    ui_.SetStatus(1, {});
    const std::string folder = settings_.ScannerDir;
    // A missing folder ends the run before any hook is called and without TellEnd. The person gets
    // only the warning, and nothing is written to the error log.
    if (!FolderExists(folder)) {
        ui_.Message(SjisOf("スキャナフォルダーがありません。\n読込設定でスキャナフォルダーを指定"
                           "してください。\n") +
                        folder,
                    {}, MsgIcon::Warning, MsgButtons::Ok);
        return {FeederScanEnd::Failed, {}, "the scanner folder does not exist: " + folder};
    }

    if (OnStart)
        OnStart();
    if (OnProgress)
        OnProgress(SjisOf("用紙を読み取っています。"));
    FeederScanEvents events;
    events.PageWritten = [this](int page, const std::string&) {
        if (OnProgress)
            OnProgress(PageText(page));
    };
    // With no StopRequested hook set, the run never stops on request.
    events.StopRequested = [this] { return StopRequested && StopRequested(); };
    const FeederScanResult result = feeder_.ScanFeeder(folder, options, events);
    if (OnEnd)
        OnEnd();
    TellEnd(result, options);
    return result;
}

void FeederScan::TellEnd(const FeederScanResult& result, const FeederScanOptions& options) {
    // The number of files written is used in every end's text, including after a cancel or a
    // failure.
    const std::size_t pages = result.Files.size();
    switch (result.End) {
    case FeederScanEnd::FeederEmpty: {
        std::string text =
            Count(pages) + SjisOf("を読み取りました。「取込」で取り込んでください。");
        // The TIFF or JPEG hint is added only when 取込 would not list pages of this run's kind.
        if (!IntakeTakes(settings_, options.Mode))
            text += options.Mode == ScanMode::Lineart
                        ? SjisOf("（読込設定で TIFF を選んでください）")
                        : SjisOf("（読込設定で JPEG を選んでください）");
        ui_.SetStatus(1, text);
        break;
    }
    case FeederScanEnd::NoSheets:
        ui_.Message(SjisOf("フィーダーに用紙がありません。\n用紙をセットしてから、もう一度"
                           "「連続読み取り」を選んでください。"),
                    {}, MsgIcon::Information, MsgButtons::Ok);
        break;
    case FeederScanEnd::Cancelled:
        ui_.SetStatus(1, pages == 0 ? SjisOf("読み取りを中止しました。")
                                    : SjisOf("読み取りを中止しました。読み取った ") + Count(pages) +
                                          SjisOf("はスキャナフォルダーにあります。"));
        break;
    case FeederScanEnd::Failed: {
        // The device's message goes to the error log unchanged, before the person is told.
        logs_.AddErrorLog("* Feeder Scan Error " + result.Message);
        ui_.SetStatus(1, SjisOf("＊＊＊ 連続読み取りに失敗しました。"));
        // Depends on what was written before the fault: with 0 pages the person is told none were
        // read; with 4, that the 4 pages stay in the scanner folder and that the remaining sheets
        // should be set again.
        const std::string kept =
            pages == 0 ? SjisOf("読み取った用紙はありません。")
                       : SjisOf("ここまでに読み取った ") + Count(pages) +
                             SjisOf("はスキャナフォルダーに残っています。\n読み取れなかった用紙"
                                    "から、もう一度セットしてください。");
        ui_.Message(SjisOf("スキャナーのエラーで読み取りが止まりました。\n") +
                        FaultHint(result.Message) + SjisOf("（スキャナーの知らせ: ") +
                        result.Message + SjisOf("）\n\n") + kept,
                    {}, MsgIcon::Error, MsgButtons::Ok);
        break;
    }
    }
}

} // namespace pendlar
