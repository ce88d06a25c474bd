// pendlar-tool's filing commands under faults made for real: pages that cannot be loaded,
// files the intake never took, a billing record under another key, record files that are
// no files, a key file others can read and a database another program holds.
#include "FaultFiles.h"
#include "TempDir.h"

#include "store/Database.h"
#include "store/Query.h"
#include "util/Sjis.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

namespace pendlar::test {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::map<std::string, std::string>>;

// A station profile over a new database, a scanner folder and a charts folder.
class ToolStation {
public:
    ToolStation() {
        fs::create_directories(Scan());
        EXPECT_EQ(RunCommand(std::string(PENDLAR_TOOL) + " db-create '" + dir.Path().string() +
                             "' > /dev/null"),
                  0);
        Set({"DatabasePath=" + DbFile(), "ScannerDir=" + Scan().string() + "/",
             "Target=" + Charts().string(), "HPCode=1234", "UseIryoData=0", "FirstPage=1",
             "WriteInhibit=0"});
    }

    fs::path Scan() const { return dir.Path() / "scan"; }
    fs::path Charts() const { return dir.Path() / "charts"; }
    fs::path Profile() const { return dir.Path() / "profile"; }
    std::string DbFile() const { return (dir.Path() / "QuilmoCaruteDb.sqb").string(); }

    void Set(const std::vector<std::string>& assignments) {
        std::string sets;
        for (const std::string& a : assignments)
            sets += " --set '" + a + "'";
        ASSERT_EQ(RunCommand(std::string(PENDLAR_TOOL) + " settings --profile '" +
                             Profile().string() + "'" + sets + " > /dev/null"),
                  0);
    }

    // Runs a command of the tool on the profile; its standard output and error.
    int Tool(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        const fs::path errFile = dir.Path() / "stderr.txt";
        const int status =
            RunCommand("SOURCE_DATE_EPOCH=1714727107 " + std::string(PENDLAR_TOOL) + " " + args +
                           " --profile '" + Profile().string() + "' 2>'" + errFile.string() + "'",
                       out);
        if (err)
            *err = ReadFile(errFile);
        return status;
    }

    Rows PdfPathRows() {
        Database db;
        db.SetFileName(FileNameToSjisPath(DbFile()));
        Query q(db);
        q.SQL = "SELECT * FROM PDF_PATH ORDER BY CARUTENO, CARUTESUBNO;";
        Rows rows;
        EXPECT_TRUE(q.Open()) << q.LastError();
        for (; q.Active() && !q.Eof(); q.Next())
            rows.push_back({{"CARUTENO", q.FieldText("CARUTENO").value_or("")},
                            {"CARUTESUBNO", q.FieldText("CARUTESUBNO").value_or("")},
                            {"FILEPATH", q.FieldText("FILEPATH").value_or("")},
                            {"KEY1", q.FieldText("KEY1").value_or("")}});
        return rows;
    }

    TempDir dir;
};

// A page the intake cannot load stops file-chart and add-pages before anything is written:
// exit 1, the page and the intake's message on standard error, the chart, the rows and
// every file of the scanner folder as they were.
TEST(ToolIntakeFault, NoChartIsFiledOrExtendedWithoutAPage) {
    const struct {
        const char* Kind;
        std::string Bytes;
    } pages[] = {
        {"damaged", DamagedPage()}, {"empty", ""}, {"claims 20000 x 20000", HugeClaimPage()}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Kind);
        ToolStation station;
        const FolderContent scanner = {
            {"a1.png", GoodPage(1)}, {"b.png", page.Bytes}, {"c1.png", GoodPage(2)}};
        const std::string expectedError =
            "pendlar-tool: " + (station.Scan() / "b.png").string() + ": ファイル形式エラー\n";

        WriteContent(station.Scan(), scanner);
        std::string out, err;
        EXPECT_EQ(station.Tool("file-chart --patient 1234567 --sub 0", &out, &err), 1);
        EXPECT_EQ(err, expectedError);
        EXPECT_EQ(out, "");
        EXPECT_EQ(ContentBelow(station.Scan()), scanner);
        EXPECT_FALSE(fs::exists(station.Charts()));
        EXPECT_TRUE(station.PdfPathRows().empty());

        // The same pages for a chart stored already.
        fs::remove_all(station.Scan());
        WriteContent(station.Scan(), {{"z.png", GoodPage(3)}});
        ASSERT_EQ(station.Tool("file-chart --patient 1234567 --sub 0", &out), 0);
        const FolderContent charts = ContentBelow(station.Charts());
        const Rows rows = station.PdfPathRows();
        WriteContent(station.Scan(), scanner);
        EXPECT_EQ(station.Tool("add-pages --patient 1234567 --sub 0", &out, &err), 1);
        EXPECT_EQ(err, expectedError);
        EXPECT_EQ(ContentBelow(station.Scan()), scanner);
        EXPECT_EQ(ContentBelow(station.Charts()), charts);
        EXPECT_EQ(station.PdfPathRows(), rows);
    }
}

// After file-chart and add-pages, the scanner folder keeps every file their intake did
// not take in: other types, hidden files, sub-folders.
TEST(ToolScannerClear, LeavesWhatTheIntakeDidNotTake) {
    ToolStation station;
    const FolderContent untaken = {
        {"notes.txt", "call back"}, {".scan0001.png", GoodPage(5)}, {"later/a9.png", GoodPage(6)}};
    WriteContent(station.Scan(), untaken);
    WriteContent(station.Scan(), {{"a1.png", GoodPage(1)}, {"a2.png", GoodPage(2)}});
    std::string out, err;
    ASSERT_EQ(station.Tool("file-chart --patient 1234567 --sub 0", &out, &err), 0) << err;
    EXPECT_EQ(ContentBelow(station.Scan()), untaken);

    WriteContent(station.Scan(), {{"b1.png", GoodPage(3)}});
    ASSERT_EQ(station.Tool("add-pages --patient 1234567 --sub 0", &out, &err), 0) << err;
    EXPECT_EQ(ContentBelow(station.Scan()), untaken);
}

// A billing record written under another key fails at its signature: file-chart says so,
// not what the empty header would fail later.
TEST(ToolConfirmation, ReportsTheFirstFailureOfTheBillingRecord) {
    ToolStation station;
    fs::create_directories(station.Profile());
    const fs::path key = station.Profile() / "iji.key";
    WriteFile(key, "TheBillingSystemsOwnKeyAbcdefghijKlmnopq\n");
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    WriteFile(station.dir.Path() / "record.txt", "PName=山田 太郎\n");
    ASSERT_EQ(station.Tool("iji-put '" + station.dir.Path().string() + "' 1234567 '" +
                           (station.dir.Path() / "record.txt").string() + "'"),
              0);
    WriteFile(key, "AStationThatWasGivenAnotherKeyAbcdefghij\n");
    station.Set({"UseIryoData=1", "HeaderOut=1"});
    WriteContent(station.Scan(), {{"a1.png", GoodPage(1)}});

    std::string out, err;
    EXPECT_EQ(station.Tool("file-chart --patient 1234567 --sub 0", &out, &err), 1);
    EXPECT_EQ(err, "pendlar-tool: 医事データエラー：署名情報の形式に誤りがあります。 "
                   "読み込みを終了します。\n");
    EXPECT_TRUE(station.PdfPathRows().empty());
}

// The key opens every billing record: a key file its group or others may read is warned
// about once, on standard error.
TEST(ToolKeyFile, ReadableByOthersIsWarnedAbout) {
    const struct {
        fs::perms Mode;
        bool Warned;
    } cases[] = {
        {fs::perms::owner_read | fs::perms::owner_write, false},
        {fs::perms::owner_read | fs::perms::group_read, true},
        {fs::perms::owner_all | fs::perms::others_read, true},
    };
    for (const auto& c : cases) {
        ToolStation station;
        fs::create_directories(station.Profile());
        const fs::path key = station.Profile() / "iji.key";
        WriteFile(key, "TheBillingSystemsOwnKeyAbcdefghijKlmnopq\n");
        fs::permissions(key, c.Mode);
        std::string out, err;
        station.Tool("iji-show '" + station.dir.Path().string() + "' 5", &out, &err);
        const std::string warning = "pendlar-tool: warning: ** Key File can be read by other users "
                                    "(chmod 600) : " +
                                    key.string() + "\n";
        EXPECT_EQ(err.rfind(warning, 0) == 0, c.Warned) << err;
        EXPECT_EQ(err.find("warning", warning.size()), std::string::npos) << "once: " << err;
    }
}

// iji-put reads the whole record file or writes nothing: a folder, a pipe or a file that
// fails to read would otherwise replace the patient's record by an empty one.
TEST(ToolIjiPut, RefusesARecordFileThatCannotBeRead) {
    ToolStation station;
    fs::create_directories(station.Profile());
    const fs::path key = station.Profile() / "iji.key";
    WriteFile(key, "TheBillingSystemsOwnKeyAbcdefghijKlmnopq\n");
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    const std::string db = "'" + station.dir.Path().string() + "'";
    WriteFile(station.dir.Path() / "record.txt", "PName=山田 太郎\n");
    ASSERT_EQ(
        station.Tool("iji-put " + db + " 5 '" + (station.dir.Path() / "record.txt").string() + "'"),
        0);
    std::string before;
    ASSERT_EQ(station.Tool("iji-show " + db + " 5", &before), 0);

    const fs::path folder = station.dir.Path() / "records";
    fs::create_directories(folder);
    const fs::path pipe = station.dir.Path() / "record.fifo";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string File, Why;
    } cases[] = {
        {folder.string(), "it is a folder"},
        {pipe.string(), "it is not a regular file"},
        // A file whose every read fails, for root too.
        {"/proc/self/mem", "Input/output error"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(station.Tool("iji-put " + db + " 5 '" + c.File + "'", &out, &err), 1);
        EXPECT_EQ(err, "pendlar-tool: cannot read " + c.File + ": " + c.Why + "\n");
        std::string after;
        EXPECT_EQ(station.Tool("iji-show " + db + " 5", &after), 0);
        EXPECT_EQ(after, before);
    }
}

// A database another program holds longer than the busy timeout: the station does not wait
// for a person, it gives up with the question it would have asked.
TEST(ToolLockedDatabase, GivesUpWithoutClearingTheDatabasePath) {
    ToolStation station;
    WriteContent(station.Scan(), {{"a1.png", GoodPage(1)}});
    Database holder;
    holder.SetFileName(FileNameToSjisPath(station.DbFile()));
    ASSERT_TRUE(holder.Execute("BEGIN EXCLUSIVE;")) << holder.LastError();
    std::string out, err;
    EXPECT_EQ(station.Tool("file-chart --patient 1234567 --sub 0", &out, &err), 1);
    EXPECT_EQ(err, "pendlar-tool: データベースは他のプログラムが使用中です。 "
                   "再試行しますか？（中止するとシステムを終了します。）\n");
    ASSERT_TRUE(holder.Execute("ROLLBACK;"));
    std::string settings;
    ASSERT_EQ(station.Tool("settings", &settings), 0);
    EXPECT_NE(settings.find("DatabasePath=" + station.DbFile()), std::string::npos) << settings;
    EXPECT_EQ(ContentBelow(station.Scan()).size(), 1u);
}

} // namespace
} // namespace pendlar::test
