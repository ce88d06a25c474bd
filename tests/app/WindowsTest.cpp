/*
 * Drives the real application windows through their menus and buttons. Each test builds its own
 * Station, usually with a database, queues answers with OnNextModal, then triggers the action
 * whose dialog blocks. Afterwards it checks the stored settings, the written files and what st.UI
 * recorded. st.UI.FileAnswers holds the answers the file dialogs will take, FileDialogs records
 * how each dialog was asked, and Messages records the message boxes. Texts in the application are
 * Shift-JIS, so comparisons go through SjisToUtf8 or SjisOf.
 */
#include "Station.h"

#include "intake/ui/ShowImageUnit.h"
#include "logs/ui/ErrorLogUnit.h"
#include "logs/ui/LogFileUnit.h"
#include "logs/ui/LogWarningUnit.h"
#include "pdf/ui/WriteSettingUnit.h"
#include "store/ChartDatabase.h"
#include "store/ui/DBUnit.h"
#include "util/CaruteDate.h"
#include "util/FileSystem.h"
#include "util/Profile.h"
#include "util/Sjis.h"
#include "util/ui/TimeSettingUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include <functional>

#include <gtest/gtest.h>

namespace pendlar {
namespace {

using test::OnNextModal;
using test::Station;

// QString::toStdString yields UTF-8, matching the UTF-8 literals in these tests.
std::string Utf8(const QString& text) {
    return text.toStdString();
}

// Cancel on the warning must leave both the line and the unsaved flag, and OK must clear both. The
// error log is the contrast case, since it has no warning.
TEST(SaveLogCommands, ClearAsksFirstAndCancelKeepsLinesAndFlag) {
    Station st;
    st.MakeDatabase();
    TMainForm& m = st.Start();
    m.Logs.AddSaveLog("7,/charts/a.pdf");
    // Queued before the trigger, because the warning is modal and the trigger returns only after
    // it closes.
    OnNextModal([](QWidget* w) {
        auto* warning = dynamic_cast<TLogWarningForm*>(w);
        ASSERT_NE(warning, nullptr);
        warning->CancelButton->click();
    });
    m.LogClearMenu->trigger();
    EXPECT_EQ(m.Logs.Save.Lines().size(), 1u);
    EXPECT_TRUE(m.Logs.Save.HasUnsavedLines());

    OnNextModal([](QWidget* w) { dynamic_cast<TLogWarningForm*>(w)->OkButton->click(); });
    m.LogClearMenu->trigger();
    EXPECT_TRUE(m.Logs.Save.Lines().empty());
    EXPECT_FALSE(m.Logs.Save.HasUnsavedLines());

    // The error log is cleared at once, without a question.
    m.Logs.AddErrorLog("*** DataBase Connect Error");
    m.ErrorLogMemu->trigger();
    EXPECT_TRUE(m.Logs.Error.Lines().empty());
    // An empty Messages list shows that no message box was raised either.
    EXPECT_TRUE(st.UI.Messages.empty());
}

TEST(SaveLogWindow, AppendsTwiceToTheChosenFileAndFollowsItsFolder) {
    Station st;
    st.MakeDatabase();
    TMainForm& m = st.Start();
    TLog& log = *st.Windows->Log;
    std::filesystem::create_directories(st.Dir.Path() / "out");
    const std::string file = st.Dir.Sjis("out/log.txt");

    m.Logs.AddSaveLog("7,/charts/a.pdf");
    st.UI.FileAnswers = {std::nullopt};
    log.FileAddClick(); // cancelled: nothing changes
    EXPECT_TRUE(m.Logs.Save.HasUnsavedLines());
    // LogOutFolder still points at the home folder, which Station set up under its temporary
    // folder.
    EXPECT_EQ(m.Registory->LogOutFolder, HomeFolder());

    st.UI.FileAnswers = {file};
    log.FileAddClick();
    // The first real dialog opens in the home folder, because the cancelled one did not move
    // LogOutFolder.
    EXPECT_EQ(st.UI.FileDialogs.back().InitialDir, HomeFolder());
    EXPECT_EQ(SjisToUtf8(st.UI.FileDialogs.back().Filter), "テキスト|*.txt");
    EXPECT_EQ(st.UI.FileDialogs.back().DefaultExt, ".txt");
    EXPECT_FALSE(m.Logs.Save.HasUnsavedLines());
    // After a save, LogOutFolder becomes the chosen file's folder with a trailing slash, so the
    // next dialog opens there.
    EXPECT_EQ(m.Registory->LogOutFolder, st.Dir.Sjis("out") + "/");
    // A successful save also empties the memo.
    EXPECT_EQ(Utf8(log.LogMemo->toPlainText()), "");

    m.Logs.AddSaveLog(SjisOf("/charts/b.pdf を消去しました。"));
    st.UI.FileAnswers = {file};
    log.FileAddClick();
    // Both saves appended to the same file, each line ending in CRLF, and the text stays in
    // Shift-JIS bytes.
    EXPECT_EQ(test::ReadFile(st.Dir.Path() / "out" / "log.txt"),
              "7,/charts/a.pdf\r\n" + SjisOf("/charts/b.pdf を消去しました。") + "\r\n");

    // A file that cannot be written keeps the lines and says so in the window.
    m.Logs.AddSaveLog("7,/charts/c.pdf");
    // This path cannot be written because its folder does not exist.
    st.UI.FileAnswers = {st.Dir.Sjis("no/such/folder/log.txt")};
    log.FileAddClick();
    EXPECT_TRUE(m.Logs.Save.HasUnsavedLines());
    EXPECT_EQ(Utf8(log.StatusBar1->currentMessage()), "*** ファイル追加エラーが発生しました。");
    // After the failed write, the memo shows only the lines still unsaved.
    EXPECT_EQ(Utf8(log.LogMemo->toPlainText()), "7,/charts/c.pdf");
}

// The modal form shows the lines joined by newlines and saves them with CRLF endings. Text typed
// into its memo is taken back into the log when the form closes, so the log grows from two lines
// to three.
TEST(ErrorLogWindow, ShowsTheLinesAndSavesThemWithEdits) {
    Station st;
    st.MakeDatabase();
    TMainForm& m = st.Start();
    m.Logs.AddErrorLog("*** DataBase Connect Error");
    m.Logs.AddErrorLog(SjisOf("*** DataBase 続柄 Table Error"));
    TErrorLogForm& form = *st.Windows->ErrorLogForm;
    const std::string file = st.Dir.Sjis("errors.txt");
    OnNextModal([&](QWidget* w) {
        EXPECT_EQ(w, &form);
        EXPECT_EQ(Utf8(form.ErrorLogMemo->toPlainText()),
                  "*** DataBase Connect Error\n*** DataBase 続柄 Table Error");
        // Set inside the modal action, because NSave asks its file dialog only at that moment.
        st.UI.FileAnswers = {file};
        form.NSave->trigger();
        form.ErrorLogMemo->appendPlainText(QString::fromUtf8("調査済み"));
        form.NClose->trigger();
    });
    m.ErrorLogDisp->trigger();
    EXPECT_EQ(test::ReadFile(st.Dir.Path() / "errors.txt"),
              "*** DataBase Connect Error\r\n" + SjisOf("*** DataBase 続柄 Table Error") + "\r\n");
    // This filter adds an all-files choice that the save-log filter above does not have.
    EXPECT_EQ(SjisToUtf8(st.UI.FileDialogs.back().Filter), "テキスト|*.txt|全て|*.*");
    // The edit made in the window is part of the log now; saving never cleared it.
    ASSERT_EQ(m.Logs.Error.Lines().size(), 3u);
    EXPECT_EQ(m.Logs.Error.Lines()[2], SjisOf("調査済み"));
}

// The stored settings choose what the dialog preselects. Closing the dialog by its window, with no
// OK button, still stores the new choice.
TEST(CalendarDialog, PresetsFromTheSettingsAndTakesWhatIsSelectedOnClose) {
    Station st;
    st.MakeDatabase();
    st.StoreSettings([](TRegistory& s) {
        s.Koyomi = true;
        s.SKugiri = 2;
        s.WKugiri = 0;
    });
    TMainForm& m = st.Start();
    // At start, CaruteDate takes Western from Koyomi and Style from SKugiri.
    EXPECT_TRUE(m.CaruteDate->Western);
    EXPECT_EQ(m.CaruteDate->Style, 2);
    TTimeSet& dialog = *st.Windows->TimeSet;
    OnNextModal([&](QWidget*) {
        // Koyomi true is item 0 of KoyomiSet, and it enables only the Western group.
        EXPECT_EQ(dialog.KoyomiSet->ItemIndex(), 0);
        EXPECT_EQ(dialog.SeirekiGroup->ItemIndex(), 2);
        EXPECT_TRUE(dialog.SeirekiGroup->isEnabled());
        EXPECT_FALSE(dialog.warekiGroup->isEnabled());
        // Radio buttons are picked by their position in findChildren.
        dialog.KoyomiSet->findChildren<QRadioButton*>()[1]->click(); // 和暦
        EXPECT_FALSE(dialog.SeirekiGroup->isEnabled());
        EXPECT_TRUE(dialog.warekiGroup->isEnabled());
        dialog.warekiGroup->findChildren<QRadioButton*>()[1]->click(); // 全表示
        dialog.close();
    });
    m.DateSetMenu->trigger();
    // Only the settings of the chosen calendar change: WKugiri becomes 1, SKugiri keeps 2, and
    // Style follows the calendar now in effect.
    EXPECT_FALSE(m.Registory->Koyomi);
    EXPECT_EQ(m.Registory->SKugiri, 2);
    EXPECT_EQ(m.Registory->WKugiri, 1);
    EXPECT_FALSE(m.CaruteDate->Western);
    EXPECT_EQ(m.CaruteDate->Style, 1);
    m.CaruteDate->SetDate(EncodeDate(2010, 1, 15));
    // With 和暦 and style 1, a full era date is expected.
    EXPECT_EQ(SjisToUtf8(m.CaruteDate->FormatDate()), "平成22年01月15日");
}

// The prefixes, suffixes and codes become folder and file names: "/", ".." and control
// characters are refused in the window, with the first such field named in its status bar.
TEST(WriteSettingsWindow, RefusesPathPiecesThatWouldLeaveTheirLevel) {
    Station st;
    st.MakeDatabase();
    TMainForm& m = st.Start();
    TWriteSetForm& form = *st.Windows->WriteSetForm;
    const std::string refused = "に「/」「..」や制御文字は使えません。";
    // Each case edits the form and presses SetButton. A refused case keeps the window open with a
    // status message and is then cancelled; an accepted case closes the window.
    const struct {
        std::function<void()> change;
        std::string status; // "" when the window accepts
    } cases[] = {
        {[&] { form.LFront[0]->setText("a/b"); }, "フォルダー１" + refused},
        {[&] { form.LBack[2]->setText(".."); }, "フォルダー３" + refused},
        {[&] { form.LFront[3]->setText("x\ty"); }, "フォルダー４" + refused},
        {[&] { form.HPCodeEdit->setText("../1"); }, "医療機関コード" + refused},
        {[&] { form.KaCode->setText("1/2"); }, "科別区分番号" + refused},
        // The size check of a level comes first, as before.
        {[&] { form.LBack[1]->setText("ABCDEFGHIJ/"); }, "フォルダー２サイズエラー"},
        {[&] {
             form.LFront[0]->setText(QString::fromUtf8("表"));
             form.LBack[3]->setText("A.B");
         },
         ""},
    };
    // The same form object is used for every case, in order. Only the last case is accepted, so
    // only its values can reach the settings, and HPCode stays empty after the refused "../1".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        std::string status;
        bool stillOpen = false;
        OnNextModal([&](QWidget*) {
            c.change();
            form.SetButton->click();
            stillOpen = form.isVisible();
            status = Utf8(form.StatusBar1->currentMessage());
            // Cancelling closes the modal, which lets the trigger below return before the next
            // case.
            if (stillOpen)
                form.CancelButton->click();
        });
        m.SaveSetting->trigger();
        EXPECT_EQ(stillOpen, !c.status.empty());
        if (!c.status.empty()) {
            EXPECT_EQ(status, c.status);
            // L1Front stays empty for as long as every save has been refused.
            EXPECT_EQ(m.Registory->L1Front, "");
        }
    }
    EXPECT_EQ(m.Registory->L1Front, SjisOf("表"));
    EXPECT_EQ(m.Registory->L4Back, "A.B");
    EXPECT_EQ(m.Registory->HPCode, "");
}

// Only Create is called, so the dialog is never shown and its buttons are clicked directly. The
// folder, the folder with a slash, and a file inside the folder all lead to the same fixed file
// name in that folder.
TEST(DatabaseDialog, CreatesANewDatabaseInTheFolderOfThePath) {
    Station st;
    st.Create();
    TDBForm& form = *st.Windows->DBForm;
    std::filesystem::create_directories(st.Dir.Path() / "新規");
    const std::string folder = st.Dir.Sjis("新規");
    for (const std::string& typed : {folder, folder + "/", folder + "/whatever.sqb"}) {
        SCOPED_TRACE(SjisToUtf8(typed));
        // Removed before each round, so every round creates the file anew.
        std::filesystem::remove(st.Dir.Path() / "新規" / "QuilmoCaruteDb.sqb");
        form.PathEdit->setText(QString::fromStdString(SjisToUtf8(typed)));
        form.CreateButton->click();
        EXPECT_EQ(Utf8(form.PathEdit->text()), SjisToUtf8(folder + "/QuilmoCaruteDb.sqb"));
        EXPECT_TRUE(FileExists(folder + "/QuilmoCaruteDb.sqb"));
        EXPECT_TRUE(st.UI.Messages.empty());
    }
    // A second time the existing database is kept and the clerk is told why.
    const std::string before = test::ReadFile(st.Dir.Path() / "新規" / "QuilmoCaruteDb.sqb");
    form.CreateButton->click();
    ASSERT_EQ(st.UI.Messages.size(), 1u);
    EXPECT_NE(SjisToUtf8(st.UI.Messages[0].Text).find("既にあります"), std::string::npos);
    EXPECT_EQ(test::ReadFile(st.Dir.Path() / "新規" / "QuilmoCaruteDb.sqb"), before);
    // Pressing Create again keeps the existing file byte for byte, shows one message and fills
    // ErrLabel.
    EXPECT_FALSE(form.ErrLabel->text().isEmpty());
}

TEST(DatabaseDialog, NewInstallationCreatesItsDatabaseAndStartsWithIt) {
    Station st;
    std::filesystem::create_directories(st.Dir.Path() / "db");
    const std::string folder = st.Dir.Sjis("db");
    // The clerk types the folder, presses 新規作成, then Ok; the dialog comes twice (the path
    // is too short, then names no file) and the second time already holds the new file.
    int shown = 0;
    std::function<void(QWidget*)> answer = [&](QWidget* w) {
        auto* form = dynamic_cast<TDBForm*>(w);
        ASSERT_NE(form, nullptr);
        if (++shown == 1) {
            form->PathEdit->setText(QString::fromStdString(SjisToUtf8(folder)));
            form->CreateButton->click();
        }
        form->OkButton->click();
    };
    // With no database path, Start brings up the database dialog before the main form is ready.
    st.StoreSettings([](TRegistory& s) { s.DatabasePath = ""; });
    // The answer is queued only once, so it runs a single time: shown must be 1.
    OnNextModal(answer);
    TMainForm& m = st.Start();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(m.Registory->DatabasePath, folder + "/QuilmoCaruteDb.sqb");
    EXPECT_TRUE(m.Database->CaruteDatabase.Connected());
    EXPECT_TRUE(st.UI.Messages.empty());
    m.close();
    // Read back from disk, so the new path has been stored by the time the main form closes.
    EXPECT_EQ(st.StoredSettings().DatabasePath, folder + "/QuilmoCaruteDb.sqb");
}

// Cancel keeps the path and writes one line to the error log. OK with a newly chosen path changes
// Registory at once but keeps the open connection on the old file, and a message tells the user
// about the next start.
TEST(DatabaseDialog, PathCommandCancelLogsAndOkTakesEffectNextStart) {
    Station st;
    const std::string db = st.MakeDatabase();
    TMainForm& m = st.Start();
    TDBForm& form = *st.Windows->DBForm;
    OnNextModal([&](QWidget*) {
        EXPECT_EQ(Utf8(form.PathEdit->text()), SjisToUtf8(db));
        form.CancelButton->click();
    });
    m.DBSetMenu->trigger();
    EXPECT_EQ(m.Registory->DatabasePath, db);
    std::vector<std::string> log = st.ErrorLog();
    EXPECT_EQ(log, std::vector<std::string>{"* DataBase Setting is Cancel"});

    // PathButton opens the file dialog that takes this answer.
    st.UI.FileAnswers = {std::string("/srv/other/QuilmoCaruteDb.sqb")};
    OnNextModal([&](QWidget*) {
        form.PathButton->click();
        form.OkButton->click();
    });
    m.DBSetMenu->trigger();
    EXPECT_EQ(SjisToUtf8(st.UI.FileDialogs.back().Filter), "データベース|*.sqb");
    EXPECT_EQ(m.Registory->DatabasePath, "/srv/other/QuilmoCaruteDb.sqb");
    EXPECT_TRUE(m.Database->CaruteDatabase.Connected());
    // The connection still uses the database made at the start of the test.
    EXPECT_EQ(m.Database->CaruteDatabase.FileName(), db);
    EXPECT_EQ(SjisToUtf8(st.UI.Messages.back().Text),
              "データベースの設定は、次回起動時に有効になります。");
}

} // namespace
} // namespace pendlar
