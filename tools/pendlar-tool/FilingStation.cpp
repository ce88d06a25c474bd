#include "FilingStation.h"

#include "Command.h"

#include "store/ChartChoice.h"
#include "store/PatientConfirm.h"
#include "store/SaveChart.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"

#include <cstdio>

#include <sqlite3.h>

namespace pendlar::tool {
namespace {

// The database path is taken from the settings only: a tool has nobody to ask.
class NoPrompt : public DatabasePathPrompt {
public:
    std::optional<std::string> AskDatabasePath(const std::string&) override { return std::nullopt; }
};

// A message as one line of standard error.
std::string OneLine(const std::string& sjisText) {
    std::string text = SjisToUtf8(sjisText);
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

} // namespace

std::optional<QRFrameRect> ParseQRFrame(const std::string& text) {
    int v[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', start);
        if ((i < 3) != (comma != std::string::npos))
            return std::nullopt;
        const std::optional<int> n =
            ParseInt(text.substr(start, i < 3 ? comma - start : std::string::npos), 0, 1000000);
        if (!n)
            return std::nullopt;
        v[i] = *n;
        start = comma + 1;
    }
    if (v[0] >= v[2] || v[1] >= v[3])
        return std::nullopt;
    return QRFrameRect{v[0], v[1], v[2], v[3]};
}

MsgResult StationUserInterface::Message(const std::string& text, const std::string& caption,
                                        MsgIcon icon, MsgButtons buttons) {
    if (buttons == MsgButtons::RetryAbort && MessageAnswers.empty())
        MessageAnswers.push_back(MsgResult::Abort);
    return ScriptedUserInterface::Message(text, caption, icon, buttons);
}

FilingStation::FilingStation(TRegistory& settings)
    : Settings(settings), context_{.Settings = Settings,
                                   .Logs = Logs,
                                   .Ui = Ui,
                                   .Db = Db,
                                   .Calendar = Calendar,
                                   .DirFile = dirFile_,
                                   .Record = Record,
                                   .Intake = Intake,
                                   .Composer = composer_,
                                   .Window = Window,
                                   .State = State,
                                   .ApplySecurityPolicy =
                                       [this](const std::string& path) {
                                           return policy_.ApplySecurityPolicy(path);
                                       },
                                   .Protect = &protect_} {
    Calendar.SetDisplayMode(Settings.Koyomi, Settings.SKugiri, Settings.WKugiri);
    // Nobody looks at a station's thumbnails: a stack's pages are decoded once for the
    // cover-sheet check, the thumbnail and the chart's page image.
    Intake.SetThumbnailsFromCoverCheck(true);
    Intake.SetDecodedPageHook(
        [this](const std::string& name, const FileStamp& when, const ThumbnailSource& page,
               const Bitmap& half) { prepared_.Prepare(name, when, page, half); });
    composer_.PreparedPicture = [this](const std::string& file, const PageImageSettings& image) {
        return prepared_.Take(file, image);
    };
    Window.ClearRecord();
    if (const std::string warning = protect_.TakeKeyFileWarning(); !warning.empty()) {
        Logs.AddErrorLog(warning);
        Warn(SjisToUtf8(warning));
    }
}

std::optional<std::string> FilingStation::IntakeFailure() const {
    const std::optional<PageIntake::IntakeFailure>& failure = Intake.LastFailure();
    if (!failure)
        return std::nullopt;
    return SjisToUtf8(failure->File) + ": " + OneLine(failure->Message);
}

std::optional<int> FilingStation::IntakeStopped() const {
    if (std::optional<std::string> failure = IntakeFailure())
        return Fail(*failure);
    return std::nullopt;
}

bool FilingStation::OpenDatabase() {
    NoPrompt prompt;
    return OpenChartDatabase(Db, Settings, Logs, Ui, prompt, nullptr) !=
           OpenDatabaseResult::CloseProgram;
}

std::optional<std::string> FilingStation::Confirm(const std::string& patient) {
    Window.PatientText = patient;
    const std::size_t before = Ui.Messages.size();
    const std::size_t logged = Logs.Error.Lines().size();
    PidBtnClick(context_);
    if (!Window.IsEnabled(FilingControl::SubNoBtn))
        return FailureText(before, "the patient number was not confirmed");
    // A billing record that could not be taken over (a wrong key, a damaged record) leaves
    // the header empty; nobody is here to type it, so the station stops at that failure
    // instead of at whatever later check the empty header fails.
    bool importFailed = Logs.Error.Lines().size() > logged;
    for (std::size_t i = before; i < Ui.Messages.size(); ++i)
        importFailed = importFailed || Ui.Messages[i].Icon == MsgIcon::Error;
    if (importFailed)
        return FailureText(before, "the billing record was not taken over", false);
    return std::nullopt;
}

std::optional<std::string> FilingStation::Choose(const std::string& sub, const char* cannotSave) {
    Window.SubNoText = sub;
    const std::size_t before = Ui.Messages.size();
    SubNoBtnClick(context_);
    if (!Window.IsEnabled(FilingControl::SaveButton))
        return FailureText(before, cannotSave);
    return std::nullopt;
}

std::optional<int> FilingStation::ConfirmAndChoose(const std::string& patient,
                                                   const std::string& sub, const char* cannotSave) {
    std::optional<std::string> failure = Confirm(patient);
    if (!failure)
        failure = Choose(sub, cannotSave);
    if (failure)
        return Fail(*failure);
    return std::nullopt;
}

std::optional<std::string> FilingStation::SaveChart(const char* notSaved) {
    const std::size_t savedBefore = Logs.Save.Lines().size();
    const std::size_t messagesBefore = Ui.Messages.size();
    pendlar::SaveChart(context_);
    // An add that only replaces the keywords writes no chart-saved line; it ends with the
    // information "保存しました。" like a stored chart.
    bool reportedSaved = Logs.Save.Lines().size() > savedBefore;
    for (std::size_t i = messagesBefore; i < Ui.Messages.size(); ++i)
        if (Ui.Messages[i].Icon == MsgIcon::Information)
            reportedSaved = true;
    if (!reportedSaved)
        return FailureText(messagesBefore, notSaved);
    for (std::size_t i = savedBefore; i < Logs.Save.Lines().size(); ++i)
        std::printf("%s\n", SjisToUtf8(Logs.Save.Lines()[i]).c_str());
    return std::nullopt;
}

int FilingStation::Save(const char* notSaved) {
    if (std::optional<std::string> failure = SaveChart(notSaved))
        return Fail(*failure);
    return kOk;
}

void FilingStation::NextChart() {
    Window.ClearRecord();
    const int addFiles = State.AddFileCounter;
    State = FilingState{};
    State.AddFileCounter = addFiles;
}

bool FilingStation::DatabaseWritable() {
    Database& db = Db.CaruteDatabase;
    // A connection keeps working on a file that was deleted under it.
    if (!FileExists(db.FileName()))
        return false;
    // A flow that failed may have left its transaction open; the probe needs its own.
    if (db.Handle() && !sqlite3_get_autocommit(db.Handle()))
        db.RollbackTransaction();
    if (!db.BeginImmediateTransaction())
        return false;
    db.RollbackTransaction();
    return true;
}

// The window names the faulty field in its status bar; without a window it follows the
// message in brackets, so that an administrator can mend the record or the settings.
std::string FilingStation::FailureText(std::size_t from, const char* fallback,
                                       bool withStatus) const {
    for (std::size_t i = from; i < Ui.Messages.size(); ++i) {
        const auto& m = Ui.Messages[i];
        if (m.Icon == MsgIcon::Error || m.Icon == MsgIcon::Warning) {
            std::string text = OneLine(m.Text);
            if (withStatus && !Ui.Status[1].empty() && Ui.Status[1] != m.Text) {
                text += " (";
                if (!Ui.Status[0].empty())
                    text += SjisToUtf8(Ui.Status[0]) + ": ";
                text += SjisToUtf8(Ui.Status[1]) + ")";
            }
            return text;
        }
    }
    if (!Ui.Status[1].empty())
        return SjisToUtf8(Ui.Status[1]);
    return fallback;
}

int FilingStation::FirstFailure(std::size_t from, const char* fallback, bool withStatus) const {
    return Fail(FailureText(from, fallback, withStatus));
}

} // namespace pendlar::tool
