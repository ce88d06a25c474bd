/*
 * Drives OpenChartDatabase through each start-up branch with a scripted path prompt, a scripted
 * message box and a recorder of combo-box fills. Each run then checks the result, the messages
 * shown, the error log, how often the path was asked for and the DatabasePath left in the
 * settings. Folders builds a fresh temporary tree per case, with a new database in a and only a
 * text file in b. The OpenCase table names one branch per row. Separate tests cover empty lookup
 * tables and row order, a database locked by another connection, and DatabasePathCommand, which
 * only stores a path for the next start.
 */
#include "logs/Logs.h"
#include "settings/Registory.h"
#include "store/ChartDatabase.h"
#include "store/NewChartDatabase.h"
#include "util/ScriptedUserInterface.h"
#include "util/Sjis.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

namespace pendlar {
namespace {

// Answers are handed out front first. Either an explicit nullopt in the queue or an empty queue
// returns nullopt, which the code under test treats as Cancel.
struct ScriptedPrompt : DatabasePathPrompt {
    std::deque<std::optional<std::string>> Answers; // empty queue: Cancel
    std::vector<std::string> Asked;
    std::optional<std::string> AskDatabasePath(const std::string& current) override {
        // The shown path is recorded before answering, so the count of prompts includes cancelled
        // ones.
        Asked.push_back(current);
        if (Answers.empty())
            return std::nullopt;
        std::optional<std::string> answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
};

// Keeps only the last item list given to each combo name; a combo that was never filled has no key
// at all.
struct RecordedChoices : LookupChoiceTarget {
    std::map<std::string, std::vector<std::string>> Filled;
    void ReplaceChoices(const std::string& combo, const std::vector<std::string>& items) override {
        Filled[combo] = items;
    }
};

// Two folders: `a` with a fresh database, `b` with only an unrelated file.
struct Folders {
    // dir must stay declared first: members are initialised in declaration order, and a, b and dbA
    // below call dir.Sjis.
    test::TempDir dir;
    std::string a = dir.Sjis("a");
    std::string b = dir.Sjis("b");
    std::string dbA = a + "/QuilmoCaruteDb.sqb";
    Folders() {
        std::filesystem::create_directories(dir.Path() / "a");
        test::WriteFile(dir.Path() / "a" / "other.txt", "x");
        test::WriteFile(dir.Path() / "b" / "other.txt", "x");
        // The database is created last, so folder a holds other.txt and QuilmoCaruteDb.sqb.
        EXPECT_TRUE(CreateChartDatabase(a).Ok);
    }
    // Opens its own connection to dbA so a case can alter the fresh database before
    // OpenChartDatabase runs.
    void Sql(const std::string& sql) {
        Database db;
        db.SetFileName(dbA);
        ASSERT_TRUE(db.Execute(sql)) << db.LastError();
    }
};

// Expected texts are UTF-8; the shown texts are converted from Shift-JIS before comparing.
const char* const kCancelAndQuit = "データベース設定をキャンセルします。\nシステムを終了します。";
const char* const kConnectError = "データベース接続エラー：データベースを再設定します。";

// Setup prepares the folders and returns the starting DatabasePath. Answers builds the prompt's
// queue, Prompts is the expected number of prompts, and FinalPath is the DatabasePath expected
// afterwards.
struct OpenCase {
    const char* Name;
    std::function<std::string(Folders&)> Setup; // returns DatabasePath
    std::function<std::deque<std::optional<std::string>>(Folders&)> Answers;
    bool Opened;
    std::vector<std::string> Messages; // UTF-8
    std::vector<std::string> LogLines; // UTF-8
    std::size_t Prompts;
    std::function<std::string(Folders&)> FinalPath;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in failure
// output instead of the struct's raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.Name;
}

// An empty queue makes every prompt a Cancel.
std::deque<std::optional<std::string>> Cancel(Folders&) {
    return {};
}
// Serves both as a Setup, giving an empty starting path, and as a FinalPath, expecting the path
// cleared.
std::string Empty(Folders&) {
    return "";
}

class OpenChartDatabaseCases : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenChartDatabaseCases, EndsAsTheStartUpRequires) {
    const OpenCase& c = GetParam();
    Folders f;
    TRegistory settings;
    settings.DatabasePath = c.Setup(f);
    TLogs logs;
    ScriptedUserInterface ui;
    ScriptedPrompt prompt;
    prompt.Answers = c.Answers(f);
    ChartDatabase db;
    RecordedChoices choices;

    // Any branch may prompt, show messages and log, so all of these are checked on every case.
    OpenDatabaseResult result = OpenChartDatabase(db, settings, logs, ui, prompt, &choices);

    EXPECT_EQ(result == OpenDatabaseResult::Opened, c.Opened);
    std::vector<std::string> messages;
    // Every message in these branches is expected with the error icon and only a Yes button.
    for (const auto& m : ui.Messages) {
        messages.push_back(SjisToUtf8(m.Text));
        EXPECT_EQ(m.Icon, MsgIcon::Error);
        EXPECT_EQ(m.Buttons, MsgButtons::Yes);
    }
    EXPECT_EQ(messages, c.Messages);
    std::vector<std::string> lines;
    for (const auto& l : logs.Error.Lines())
        lines.push_back(SjisToUtf8(l));
    EXPECT_EQ(lines, c.LogLines);
    EXPECT_EQ(prompt.Asked.size(), c.Prompts);
    EXPECT_EQ(settings.DatabasePath, c.FinalPath(f));
    if (c.Opened) {
        EXPECT_TRUE(db.CaruteDatabase.Connected());
        EXPECT_EQ(db.ZokugaraList.size(), 28u);
        // Two combos share the zokugara list and two share the tenki list; the combos named here
        // each get their list only after a successful open.
        EXPECT_EQ(choices.Filled["Hzokugara"], db.ZokugaraList);
        EXPECT_EQ(choices.Filled["Rzokugara"], db.ZokugaraList);
        EXPECT_EQ(choices.Filled["Gtenki14"], db.TenkiList);
        EXPECT_EQ(choices.Filled["Ntenki1"], db.TenkiList);
        EXPECT_EQ(choices.Filled["Ntenki"], db.NtenkiList);
        EXPECT_EQ(choices.Filled["NtenkiTo"], db.TenkisakiList);
        // The lists keep the database's Shift-JIS bytes, hence SjisOf on the expected words.
        EXPECT_EQ(db.TenkiList, (std::vector<std::string>{SjisOf("治癒"), SjisOf("中断")}));
    }
    // Close must disconnect whether or not the open succeeded.
    db.Close();
    EXPECT_FALSE(db.CaruteDatabase.Connected());
}

// From the rows: a path naming any existing file opens QuilmoCaruteDb.sqb in that file's folder,
// while a path ending in a slash counts as missing. A cancelled prompt ends with the path cleared.
// Table errors end the start-up without a prompt. The last lambda gives each test the case's Name,
// so names must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Branches, OpenChartDatabaseCases,
    testing::Values(
        OpenCase{"EmptyPathCancelled",
                 Empty,
                 Cancel,
                 false,
                 {kCancelAndQuit},
                 {"*** DataBase Path Error"},
                 1,
                 Empty},
        OpenCase{"FolderWithoutFileCancelled",
                 [](Folders& f) { return f.a + "/"; },
                 Cancel,
                 false,
                 {kCancelAndQuit},
                 {"*** DataBase not ExistError"},
                 1,
                 Empty},
        OpenCase{"ValidPath",
                 [](Folders& f) { return f.dbA; },
                 Cancel,
                 true,
                 {},
                 {},
                 0,
                 [](Folders& f) { return f.dbA; }},
        // Only the folder counts: another existing file there opens QuilmoCaruteDb.sqb.
        OpenCase{"OtherFileInTheFolder",
                 [](Folders& f) { return f.a + "/other.txt"; },
                 Cancel,
                 true,
                 {},
                 {},
                 0,
                 [](Folders& f) { return f.a + "/other.txt"; }},
        OpenCase{"EmptyPathAnswered",
                 Empty,
                 [](Folders& f) { return std::deque<std::optional<std::string>>{f.dbA}; },
                 true,
                 {},
                 {},
                 1,
                 [](Folders& f) { return f.dbA; }},
        OpenCase{"ConnectFailsCancelled",
                 [](Folders& f) { return f.b + "/other.txt"; },
                 Cancel,
                 false,
                 {kConnectError, kCancelAndQuit},
                 {"*** DataBase Connect Error"},
                 1,
                 Empty},
        // The path given after a failed connect is the one the lookups then use.
        OpenCase{"ConnectFailsThenAnotherDatabase",
                 [](Folders& f) { return f.b + "/other.txt"; },
                 [](Folders& f) { return std::deque<std::optional<std::string>>{f.dbA}; },
                 true,
                 {kConnectError},
                 {},
                 1,
                 [](Folders& f) { return f.dbA; }},
        OpenCase{"MissingTable",
                 [](Folders& f) {
                     // With PDF_TENKI gone the connection still succeeds, and the tenki lookup
                     // fails after it.
                     f.Sql("DROP TABLE PDF_TENKI;");
                     return f.dbA;
                 },
                 Cancel,
                 false,
                 {"転帰テーブルオープンエラー：システムを終了します。"},
                 {"*** DataBase 転帰 Table Error"},
                 0,
                 Empty},
        OpenCase{"MissingTextColumn",
                 [](Folders& f) {
                     // The table is rebuilt with its order column but with the text column renamed
                     // to X, so the lookup query's read of the text column fails.
                     f.Sql("DROP TABLE PDF_NTENKI; CREATE TABLE PDF_NTENKI (TENKI INTEGER, X "
                           "TEXT); INSERT INTO PDF_NTENKI VALUES (1, 'a');");
                     return f.dbA;
                 },
                 Cancel,
                 false,
                 {"入院転帰テーブルオープンエラー：システムを終了します。"},
                 {"*** DataBase 入院転帰 Table Error"},
                 0,
                 Empty},
        OpenCase{"NotADatabase",
                 [](Folders& f) {
                     // 2048 bytes that are not an SQLite file. SQLite reads the header only at the
                     // first statement, so no connect error is shown and the first lookup query
                     // reports the table error.
                     test::WriteFile(std::filesystem::path(f.b) / "QuilmoCaruteDb.sqb",
                                     std::string(2048, 'z'));
                     return f.b + "/QuilmoCaruteDb.sqb";
                 },
                 Cancel,
                 false,
                 {"続柄テーブルオープンエラー：システムを終了します。"},
                 {"*** DataBase 続柄 Table Error"},
                 0,
                 Empty}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.Name); });

TEST(OpenChartDatabase, EmptyTableKeepsTheBuiltInChoicesAndOrderIsByTheOrderColumn) {
    Folders f;
    // PDF_FUTAN is left empty, and PDF_TENKISAKI gets rows out of order plus a NULL text.
    f.Sql("DELETE FROM PDF_FUTAN; DELETE FROM PDF_TENKISAKI;"
          "INSERT INTO PDF_TENKISAKI VALUES (2, 'second'), (1, 'first'), (3, NULL);");
    TRegistory settings;
    settings.DatabasePath = f.dbA;
    TLogs logs;
    ScriptedUserInterface ui;
    ScriptedPrompt prompt;
    ChartDatabase db;
    RecordedChoices choices;
    ASSERT_EQ(OpenChartDatabase(db, settings, logs, ui, prompt, &choices),
              OpenDatabaseResult::Opened);
    EXPECT_TRUE(db.FutanList.empty());
    // No fill is made for an empty table, so that combo keeps whatever items it already had.
    EXPECT_EQ(choices.Filled.count("FFutanKubun"), 0u);
    // Rows come back sorted by the order column (1, 2, 3), and the NULL text reads as an empty
    // string.
    EXPECT_EQ(db.TenkisakiList, (std::vector<std::string>{"first", "second", ""}));
    EXPECT_EQ(choices.Filled["NtenkiTo"], db.TenkisakiList);
    EXPECT_TRUE(ui.Messages.empty());
}

// A database another program holds longer than the busy timeout is the right database:
// the clerk is asked to retry or stop, and DatabasePath is never cleared for it.
TEST(OpenChartDatabase, ALockIsAskedAboutAndNeverClearsThePath) {
    // ReleaseAtQuestion is compared with the count of messages shown so far, including the one
    // being shown. For example, 1 releases during the first question, and 0 never matches, so the
    // lock is held throughout.
    const struct {
        const char* Name;
        std::deque<MsgResult> Answers;
        int ReleaseAtQuestion; // the other program lets go while this question is shown
        bool Opened;
        std::size_t Questions;
    } cases[] = {
        {"stop", {MsgResult::Cancel}, 0, false, 1},
        {"retry while still locked, then stop", {MsgResult::Retry, MsgResult::Cancel}, 0, false, 2},
        {"retry once the lock is gone", {MsgResult::Retry}, 1, true, 1},
    };
    const char* const question = "データベースは他のプログラムが使用中です。\n"
                                 "再試行しますか？（中止するとシステムを終了します。）";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Folders f;
        Database holder;
        holder.SetFileName(f.dbA);
        // An exclusive transaction on a second connection blocks every read the opening connection
        // tries.
        ASSERT_TRUE(holder.Execute("BEGIN EXCLUSIVE;")) << holder.LastError();
        TRegistory settings;
        settings.DatabasePath = f.dbA;
        TLogs logs;
        ScriptedUserInterface ui;
        ui.MessageAnswers = c.Answers;
        // Runs while each question is up, before its scripted answer is returned, so a release
        // here takes effect before the Retry.
        ui.OnMessage = [&](const ScriptedUserInterface::ShownMessage&) {
            if (static_cast<int>(ui.Messages.size()) == c.ReleaseAtQuestion) {
                // Rolling back ends the exclusive transaction and frees the database for the
                // retry.
                ASSERT_TRUE(holder.Execute("ROLLBACK;"));
            }
        };
        ScriptedPrompt prompt;
        ChartDatabase db;
        // A short busy timeout makes each locked attempt give up quickly and show the question.
        db.CaruteDatabase.SetBusyTimeout(20);

        const OpenDatabaseResult result =
            OpenChartDatabase(db, settings, logs, ui, prompt, nullptr);

        EXPECT_EQ(result == OpenDatabaseResult::Opened, c.Opened);
        ASSERT_EQ(ui.Messages.size(), c.Questions);
        for (const auto& m : ui.Messages) {
            EXPECT_EQ(SjisToUtf8(m.Text), question);
            EXPECT_EQ(m.Icon, MsgIcon::Warning);
            EXPECT_EQ(m.Buttons, MsgButtons::RetryAbort);
        }
        EXPECT_EQ(logs.Error.Lines(),
                  std::vector<std::string>(c.Questions, "*** DataBase Locked Error : " + f.dbA));
        EXPECT_TRUE(prompt.Asked.empty());
        // Unlike a connect failure, a lock neither prompts for a new path nor clears the old one.
        EXPECT_EQ(settings.DatabasePath, f.dbA);
        // The lookup lists stay empty when the clerk stops.
        EXPECT_EQ(db.ZokugaraList.size(), c.Opened ? 28u : 0u);
        db.Close();
    }
}

TEST(DatabasePathCommand, CancelLogsAndOkStoresForTheNextStart) {
    TRegistory settings;
    settings.DatabasePath = "/old/QuilmoCaruteDb.sqb";
    TLogs logs;
    ScriptedUserInterface ui;
    ScriptedPrompt prompt;
    // The empty answer queue makes this first call a Cancel: the path is kept, one message is
    // shown and one line is logged.
    DatabasePathCommand(settings, logs, ui, prompt);
    EXPECT_EQ(settings.DatabasePath, "/old/QuilmoCaruteDb.sqb");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(SjisToUtf8(ui.Messages[0].Text), "データベース設定をキャンセルします。");
    EXPECT_EQ(ui.Messages[0].Icon, MsgIcon::Error);
    EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::Yes);
    EXPECT_EQ(logs.Error.Lines(), std::vector<std::string>{"* DataBase Setting is Cancel"});

    // The answer is stored as given, without checking that it exists.
    prompt.Answers = {std::string("no such place")}; // stored unchecked
    DatabasePathCommand(settings, logs, ui, prompt);
    EXPECT_EQ(settings.DatabasePath, "no such place");
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(SjisToUtf8(ui.Messages[1].Text),
              "データベースの設定は、次回起動時に有効になります。");
    EXPECT_EQ(ui.Messages[1].Icon, MsgIcon::Information);
    // The prompt was shown the current path as its starting value.
    EXPECT_EQ(prompt.Asked.back(), "/old/QuilmoCaruteDb.sqb");
    // Ok adds no error-log line; the count is still the one from the cancel.
    EXPECT_EQ(logs.Error.Lines().size(), 1u);
}

} // namespace
} // namespace pendlar
