// "連続読み取り": the flow over SANE's test backend with a scripted person, every way a run
// ends as the clerk is told it, and the menu entry with its progress dialog.
#include "app/FeederScan.h"
#include "intake/scanner/SaneScanner.h"
#include "logs/Logs.h"
#include "settings/Registory.h"
#include "util/FileSystem.h"
#include "util/ScriptedUserInterface.h"
#include "util/Sjis.h"

#include "SaneTestBackend.h"
#include "Station.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace pendlar {
namespace {

// The scanner folder's file names in the order a listing by name gives them.
std::vector<std::string> SortedNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Utf8(const std::vector<std::string>& sjis) {
    std::vector<std::string> out;
    for (const auto& s : sjis)
        out.push_back(SjisToUtf8(s));
    return out;
}

class FeederScanFlow : public test::SaneTest {};

TEST_F(FeederScanFlow, EachEndKeepsThePagesAndTellsTheClerk) {
    struct Case {
        const char* Name;
        test::FeederScript Script;
        int StopAfterPages; // the person cancels once this many pages are written; 0: never
        FeederScanEnd End;
        std::size_t Files;
        const char* Status;  // status panel 1 at the end
        const char* Message; // the one message shown, "" none
        MsgIcon Icon;
    } cases[] = {
        {"a stack of seven",
         {.Sheets = 7},
         0,
         FeederScanEnd::FeederEmpty,
         7,
         "7 枚を読み取りました。「取込」で取り込んでください。",
         "",
         MsgIcon::None},
        {"a jam at sheet 4",
         {.Sheets = 7, .FaultAtSheet = 4, .Fault = SANE_STATUS_JAMMED},
         0,
         FeederScanEnd::Failed,
         3,
         "＊＊＊ 連続読み取りに失敗しました。",
         "スキャナーのエラーで読み取りが止まりました。\n"
         "紙詰まりです。詰まった用紙を取り除いてください。\n"
         "（スキャナーの知らせ: Document feeder jammed）\n\n"
         "ここまでに読み取った 3 枚はスキャナフォルダーに残っています。\n"
         "読み取れなかった用紙から、もう一度セットしてください。",
         MsgIcon::Error},
        {"the cover opened before the first sheet",
         {.Sheets = 7, .FaultAtSheet = 1, .Fault = SANE_STATUS_COVER_OPEN, .FaultAtStart = true},
         0,
         FeederScanEnd::Failed,
         0,
         "＊＊＊ 連続読み取りに失敗しました。",
         "スキャナーのエラーで読み取りが止まりました。\n"
         "スキャナーのカバーが開いています。カバーを閉じてください。\n"
         "（スキャナーの知らせ: Scanner cover is open）\n\n"
         "読み取った用紙はありません。",
         MsgIcon::Error},
        {"cancelled after page 2",
         {.Sheets = 7},
         2,
         FeederScanEnd::Cancelled,
         2,
         "読み取りを中止しました。読み取った 2 枚はスキャナフォルダーにあります。",
         "",
         MsgIcon::None},
        {"an empty feeder",
         {.Sheets = 0},
         0,
         FeederScanEnd::NoSheets,
         0,
         "",
         "フィーダーに用紙がありません。\n用紙をセットしてから、もう一度「連続読み取り」を選んで"
         "ください。",
         MsgIcon::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::LoadFeeder(c.Script);
        const std::filesystem::path folder = dir.Path() / c.Name / "スキャン";
        std::filesystem::create_directories(folder);
        TRegistory settings;
        settings.ScannerDir = FileNameToSjisPath(folder.string());
        TLogs logs;
        ScriptedUserInterface ui;
        SaneScanner sane;
        FeederScan scan(sane, settings, logs, ui);
        std::vector<std::string> shown; // what the progress display was told, in order
        scan.OnStart = [&] { shown.push_back("(open)"); };
        scan.OnEnd = [&] {
            shown.push_back("(close)");
            EXPECT_TRUE(ui.Messages.empty()) << "the display is gone before the end is told";
        };
        int pages = 0;
        scan.OnProgress = [&](const std::string& text) {
            shown.push_back(SjisToUtf8(text));
            pages += text.find(SjisOf("枚目")) != std::string::npos;
        };
        scan.StopRequested = [&] { return c.StopAfterPages && pages == c.StopAfterPages; };

        const FeederScanResult result = scan.Run(FeederScanOptionsFor(""));

        EXPECT_EQ(result.End, c.End) << result.Message;
        // The pages in feed order, and "取込", which lists the folder by name, sees that order.
        ASSERT_EQ(result.Files.size(), c.Files);
        const std::vector<std::string> names = SortedNames(folder);
        ASSERT_EQ(names.size(), c.Files) << "nothing else in the folder";
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(SjisPathToFileName(result.Files[i]), (folder / names[i]).string());
            EXPECT_EQ(names[i].substr(names[i].size() - 8), "000" + std::to_string(i + 1) + ".jpg");
        }
        std::vector<std::string> expected{"(open)", "用紙を読み取っています。"};
        for (std::size_t i = 1; i <= c.Files; ++i)
            expected.push_back(std::to_string(i) + " 枚目を読み取りました。");
        expected.push_back("(close)");
        EXPECT_EQ(shown, expected);

        EXPECT_EQ(SjisToUtf8(ui.Status[1]), c.Status);
        if (*c.Message) {
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_EQ(SjisToUtf8(ui.Messages[0].Text), c.Message);
            EXPECT_EQ(ui.Messages[0].Icon, c.Icon);
        } else {
            EXPECT_TRUE(ui.Messages.empty()) << SjisToUtf8(ui.Messages[0].Text);
        }
        // Only a device fault goes to the error log, in its own words.
        EXPECT_EQ(logs.Error.Lines().size(), c.End == FeederScanEnd::Failed ? 1u : 0u);
        if (c.End == FeederScanEnd::Failed) {
            EXPECT_EQ(logs.Error.Lines()[0], "* Feeder Scan Error " + result.Message);
        }
    }
}

TEST_F(FeederScanFlow, NoScannerFolderScansNothingAndAHiddenFileTypeIsPointedOut) {
    TRegistory settings;
    TLogs logs;
    ScriptedUserInterface ui;
    SaneScanner sane;
    FeederScan scan(sane, settings, logs, ui);
    bool opened = false;
    scan.OnStart = [&] { opened = true; };

    settings.ScannerDir = dir.Sjis("none");
    test::LoadFeeder({.Sheets = 2});
    EXPECT_EQ(scan.Run({}).End, FeederScanEnd::Failed);
    EXPECT_FALSE(opened) << "no paper moves";
    EXPECT_EQ(Utf8(ui.MessageTexts()),
              std::vector<std::string>{"スキャナフォルダーがありません。\n読込設定でスキャナフォル"
                                       "ダーを指定してください。\n" +
                                       (dir.Path() / "none").string()});
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "none"));

    // The pages are JPEG: with JPEG off in 読込設定, "取込" would list none of them.
    settings.ScannerDir = dir.Sjis("");
    settings.JpegType = false;
    ASSERT_EQ(scan.Run({}).Files.size(), 2u);
    EXPECT_EQ(SjisToUtf8(ui.Status[1]), "2 枚を読み取りました。「取込」で取り込んでください。"
                                        "（読込設定で JPEG を選んでください）");
}

class FeederScanMenu : public test::SaneTest {};

// The menu entry opens the dialog over the main window; its キャンセル stops the run and
// keeps what was read. Each block of the device's data takes a while, so the run is still
// going when the dialog is looked at.
TEST_F(FeederScanMenu, TheEntryOpensACancellableProgressDialog) {
    test::Station st;
    st.MakeDatabase();
    const std::filesystem::path folder = st.Dir.Path() / "scan";
    std::filesystem::create_directories(folder);
    st.StoreSettings([&](TRegistory& s) { s.ScannerDir = st.Dir.Sjis("scan"); });
    TMainForm& m = st.Start();
    ASSERT_EQ(m.FeederScanMenu->text().toStdString(), "連続読み取り");
    EXPECT_TRUE(m.FilePopMenu->actions().contains(m.FeederScanMenu));

    Configure("read-limit true\nread-limit-size 400\nread-delay true\n"
              "read-delay-duration 20000\n");
    test::LoadFeeder({.Sheets = 7});
    struct Seen {
        std::string Title, Cancel, Label;
        bool ControlsLocked = false;
    } seen;
    test::OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QProgressDialog*>(w);
        ASSERT_TRUE(dialog) << w->metaObject()->className();
        seen.Title = dialog->windowTitle().toStdString();
        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_TRUE(cancel);
        seen.Cancel = cancel->text().toStdString();
        seen.ControlsLocked = !m.ScannerOpenNew->isEnabled();
        // Once the first page is in, the person cancels. The run goes on meanwhile: it lets
        // the events run, and this check is one of them.
        auto* watch = new QTimer(dialog);
        QObject::connect(watch, &QTimer::timeout, dialog, [&seen, dialog, cancel, watch] {
            const QString label = dialog->findChild<QLabel*>()->text();
            if (!label.contains(QString::fromUtf8("枚目")))
                return;
            watch->stop();
            seen.Label = label.toStdString();
            cancel->click();
        });
        watch->start(5);
    });
    m.FeederScanMenu->trigger();

    EXPECT_EQ(seen.Title, "連続読み取り");
    EXPECT_EQ(seen.Cancel, "キャンセル");
    EXPECT_TRUE(seen.ControlsLocked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The page on the dialog when the person cancelled is the last one kept.
    const std::size_t kept = SortedNames(folder).size();
    EXPECT_GE(kept, 1u);
    EXPECT_EQ(seen.Label, std::to_string(kept) + " 枚目を読み取りました。");
    EXPECT_EQ(m.StatusPanel1->text().toStdString(), "読み取りを中止しました。読み取った " +
                                                        std::to_string(kept) +
                                                        " 枚はスキャナフォルダーにあります。");
    EXPECT_TRUE(m.ScannerOpenNew->isEnabled());
}

} // namespace
} // namespace pendlar
