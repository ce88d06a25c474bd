// pendlar-tool's filing commands under faults made for real: pages that cannot be loaded,
// files the intake never took, a billing record under another key, record files that are
// no files, a key file others can read and a database another program holds.
#include "FaultFiles.h"
#include "TempDir.h"

#include "intake/codecs/ImageFile.h"
#include "store/sqlite/Database.h"
#include "store/sqlite/Query.h"
#include "util/Sjis.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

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

    // The profile's iji.key, private to its owner unless said otherwise.
    fs::path WriteKey(const std::string& key,
                      fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
        const fs::path file = Profile() / "iji.key";
        WriteFile(file, key + "\n");
        fs::permissions(file, mode);
        return file;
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
    station.WriteKey("TheBillingSystemsOwnKeyAbcdefghijKlmnopq");
    WriteFile(station.dir.Path() / "record.txt", "PName=山田 太郎\n");
    ASSERT_EQ(station.Tool("iji-put '" + station.dir.Path().string() + "' 1234567 '" +
                           (station.dir.Path() / "record.txt").string() + "'"),
              0);
    station.WriteKey("AStationThatWasGivenAnotherKeyAbcdefghij");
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
        const fs::path key = station.WriteKey("TheBillingSystemsOwnKeyAbcdefghijKlmnopq", c.Mode);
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
    station.WriteKey("TheBillingSystemsOwnKeyAbcdefghijKlmnopq");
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

// The kill test: file-chart in a child process, killed with SIGKILL at points of its save,
// then a plain retry. The retry files the chart; every chart file has its row or was moved
// aside whole; no temporary file is left and no file is deleted.
enum class KillPoint {
    WhileWritten, // the chart's temporary file has just been created
    BeforeCommit, // the chart file is in place; the commit waits for the reader's lock
};

// Starts file-chart and kills it the moment a file whose name `wanted` accepts appears in
// the chart folder. True when the child was killed (not ended by itself).
bool KillFileChartWhen(ToolStation& station, const fs::path& folder,
                       const std::function<bool(const std::string&)>& wanted) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    const std::string tool = PENDLAR_TOOL, profile = station.Profile().string();
    std::vector<std::string> args = {tool,    "file-chart", "--patient", "1234567",
                                     "--sub", "0",          "--profile", profile};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string epoch = "SOURCE_DATE_EPOCH=1714727107";
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(epoch.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    EXPECT_EQ(::posix_spawn(&child, tool.c_str(), &quiet, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&quiet);

    bool seen = false;
    alignas(inotify_event) char buffer[4096];
    for (pollfd p{watch, POLLIN, 0}; !seen && ::poll(&p, 1, 60000) > 0;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n && !seen;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            seen = event->len > 0 && wanted(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(watch);
    return seen && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(FileChartKilled, APlainRetryFilesTheChartAndLosesNothing) {
    const std::string name = "HP1234_1234567_0_2024_5_3_0.pdf";
    const std::string aside = "HP1234_1234567_0_2024_5_3_0.unregistered-20240503-090507";
    enum Point { WhileWritten, BeforeCommit };
    const struct {
        const char* Name;
        std::vector<Point> Kills;
    } cases[] = {
        {"while the chart is written", {WhileWritten}},
        {"with the chart in place before its commit", {BeforeCommit}},
        {"at every point, one after the other", {WhileWritten, BeforeCommit, BeforeCommit}},
    };
    // Pages large enough that the chart takes a while to write.
    std::mt19937 random(11);
    FolderContent pages;
    for (int i = 0; i < 6; ++i) {
        TempDir scratch;
        Bitmap page(900, 1200);
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < page.Width(); ++x)
                page.SetPixel(x, y,
                              Rgb{static_cast<std::uint8_t>(random()),
                                  static_cast<std::uint8_t>(random()),
                                  static_cast<std::uint8_t>(random())});
        ASSERT_TRUE(SaveImageFile(page, scratch.Sjis("p.png")));
        pages["p" + std::to_string(i) + ".png"] = ReadFile(scratch.Path() / "p.png");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ToolStation station;
        WriteContent(station.Scan(), pages);
        const fs::path folder = station.Charts() / "01/23/45/67";
        fs::create_directories(folder);
        FolderContent asides; // every chart a killed save put in place, as the retry keeps it
        for (Point point : c.Kills) {
            // A reader holds the database: the save takes its write lock, but its commit
            // waits, so whenever it is killed, its chart file has no row.
            for (int attempt = 0;; ++attempt) {
                ASSERT_LT(attempt, 10) << "the kill never came while the chart was written";
                Database reader;
                reader.SetFileName(FileNameToSjisPath(station.DbFile()));
                ASSERT_TRUE(reader.Execute("BEGIN; SELECT COUNT(*) FROM PDF_PATH;"));
                // While written, the chart is in the PDF writer's own temporary file: the
                // save's temporary name with a dot before it and a random part after it.
                ASSERT_TRUE(KillFileChartWhen(station, folder, [&](const std::string& file) {
                    return point == WhileWritten ? file.rfind(".." + name, 0) == 0 : file == name;
                }));
                ASSERT_TRUE(reader.Execute("ROLLBACK;"));
                EXPECT_EQ(ContentBelow(station.Scan()), pages);
                EXPECT_TRUE(station.PdfPathRows().empty());
                const FolderContent left = ContentBelow(folder);
                if (left.count(name)) {
                    // Whole and without its row: the next save moves it aside under the
                    // next free name of the moment (SOURCE_DATE_EPOCH holds the moment).
                    const std::size_t n = asides.size();
                    asides[aside + (n ? "-" + std::to_string(n + 1) : "") + ".pdf"] = left.at(name);
                    if (point == BeforeCommit)
                        break;
                    continue; // too late for the point wanted: the chart was already in place
                }
                EXPECT_EQ(point, WhileWritten);
                break;
            }
        }

        std::string out, err;
        ASSERT_EQ(station.Tool("file-chart --patient 1234567 --sub 0", &out, &err), 0) << err;
        const Rows rows = station.PdfPathRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].at("FILEPATH"), FileNameToSjisPath((folder / name).string()));
        FolderContent after = ContentBelow(folder);
        ASSERT_EQ(after.count(name), 1u);
        EXPECT_EQ(after[name].substr(0, 5), "%PDF-");
        after.erase(name);
        EXPECT_EQ(Digest(after), Digest(asides)) << "no temporary file left, no chart lost";
        EXPECT_TRUE(ContentBelow(station.Scan()).empty());
    }
}

} // namespace
} // namespace pendlar::test
