// A filing station without a window, for the commands that file charts: the objects the
// main window owns, a person who answers every question with its first button and chooses
// no security policy, and the filing flows run on them step by step as the buttons would.
#pragma once

#include "PreparedPages.h"

#include "intake/PageIntake.h"
#include "intake/dicom/DicomImage.h"
#include "logs/Logs.h"
#include "pdf/chart/PdfWriteUnit.h"
#include "qrdecode/QRDecode.h"
#include "record/ChartRecord.h"
#include "settings/Registory.h"
#include "store/ChartDatabase.h"
#include "store/FilingContext.h"
#include "store/SecurityPolicyFlows.h"
#include "store/billing/ProtectData.h"
#include "util/CaruteDate.h"
#include "util/DirFile.h"
#include "util/ScriptedUserInterface.h"

#include <cstddef>
#include <optional>
#include <string>

namespace pendlar::tool {

// The station's person: answers every question with its first button, except that it does
// not wait for a database another program holds (the busy timeout has waited already).
class StationUserInterface : public ScriptedUserInterface {
public:
    MsgResult Message(const std::string& text, const std::string& caption, MsgIcon icon,
                      MsgButtons buttons) override;
};

// "--qr-frame L,T,R,B": a frame of first-page pixels with L < R and T < B, or nullopt.
std::optional<QRFrameRect> ParseQRFrame(const std::string& text);

class FilingStation {
public:
    // `settings` are loaded (and adjusted) by the caller and outlive the station.
    explicit FilingStation(TRegistory& settings);
    FilingStation(const FilingStation&) = delete;
    FilingStation& operator=(const FilingStation&) = delete;

    // Opens the database the settings name; false when it cannot be opened.
    bool OpenDatabase();

    // Each step as the button does it. nullopt when it succeeded; otherwise the message
    // that stopped it (UTF-8, one line), as FailureText gives it.
    // 確認 for the patient number (Shift-JIS).
    std::optional<std::string> Confirm(const std::string& patient);
    // 選択 for the sub number (Shift-JIS); `cannotSave` when the flows said nothing.
    std::optional<std::string> Choose(const std::string& sub, const char* cannotSave);
    // 保存: prints the chart-saved lines on standard output.
    std::optional<std::string> SaveChart(const char* notSaved);
    // After an intake: the page it stopped at and the intake's message; nullopt when it
    // took every page.
    std::optional<std::string> IntakeFailure() const;
    // Ready for the next chart of a run, as a new station would be: the chart record and
    // the window reset, no patient confirmed (the numbers of the add files keep counting).
    void NextChart();
    // Whether the database can be written now: false when another program holds it past
    // the busy wait, or its file is gone or cannot be opened. A chart that failed while it
    // cannot be written failed for the database, not for itself.
    bool DatabaseWritable();

    // The same steps for a command that files one chart: the exit status, with the message
    // on standard error.
    std::optional<int> ConfirmAndChoose(const std::string& patient, const std::string& sub,
                                        const char* cannotSave);
    int Save(const char* notSaved);
    std::optional<int> IntakeStopped() const;

    // The first warning or error shown since message `from`, followed by the status bar in
    // brackets when `withStatus` (where the window names the field); else status panel 1;
    // else `fallback`.
    std::string FailureText(std::size_t from, const char* fallback, bool withStatus = true) const;
    // The exit status for it, the text on standard error.
    int FirstFailure(std::size_t from, const char* fallback, bool withStatus = true) const;

    TRegistory& Settings;
    TLogs Logs;
    StationUserInterface Ui;
    TCaruteDate Calendar;
    ChartDatabase Db;
    TDicomImage Dicom{Ui};
    TQRDecode Decoder;
    IntakeHost Host;
    PageIntake Intake{Settings, Logs, Ui, Dicom, Decoder, Host};
    ChartRecord Record;
    FilingState State;
    PlainFilingWindow Window{Record, State};

private:
    // Nobody is there to choose a policy: preparing one ends as cancelled.
    class NoPolicyChoice : public SecurityPolicyChooser {
    public:
        std::optional<SecurityPolicy> ChooseSecurityPolicy() override { return std::nullopt; }
    };

    TDirFile dirFile_;
    PreparedPages prepared_{Settings};
    ChartPdfComposer composer_{Settings, Calendar, Ui, &Dicom};
    const TProtectData protect_;
    NoPolicyChoice noChoice_;
    SecurityPolicyFlows policy_{Settings, Logs, Ui, noChoice_};
    FilingContext context_;
};

} // namespace pendlar::tool
