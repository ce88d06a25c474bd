// Faults around a new chart's save as the window runs it: what the scanner-folder clear may
// delete, a chart file left without its row, temporary files left by killed saves, and
// keywords with any byte in them.
#include "FaultFiles.h"
#include "FilingDesk.h"

#include "store/ChartChoice.h"
#include "store/ChartFiling.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace pendlar::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The file name the tests expect a save of patient 1234567, sub 0, to get at the desk's pinned
// time.
constexpr const char* kName = "HP1234_1234567_0_2024_5_3_0.pdf";

// The chart folder the tests expect for patient 1234567.
std::string Folder(const FilingDesk& d) {
    return d.ChartsDir() + "/01/23/45/67";
}

// Clearing messages and the error log here leaves only what the later action produces for the
// checks to see.
void ConfirmAndSelect(FilingDesk& d) {
    d.Confirm("1234567");
    d.Select("0");
    d.Ui.Messages.clear();
    d.Logs.Error.Clear();
}

// The scanner folder's content, then the intake, whatever happens between it and Save, and
// what the folder holds after the save: exactly the files the intake did not take.
struct ClearCase {
    const char* Name;
    FolderContent Scanner;
    // May be null; when set, it runs after the patient and sub number are chosen and just before
    // Save.
    std::function<void(FilingDesk&)> BeforeSave;
    Strings Left; // files of the scanner folder after the save, unchanged
};

// gtest prints a parameter with this overload, so a failure shows the case name rather than the
// file bytes.
void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << c.Name;
}

class ClearAfterSave : public testing::TestWithParam<ClearCase> {};

TEST_P(ClearAfterSave, DeletesOnlyWhatTheIntakeTookIn) {
    const ClearCase& c = GetParam();
    FilingDesk desk;
    desk.Settings.FolderClear = true;
    desk.Settings.FirstPage = true;
    desk.Settings.JpegType = false;
    WriteContent(desk.ScanDir(), c.Scanner);
    // Reads the scanner folder as the case laid it out; where the intake stops or what it skips
    // decides what the save may delete.
    desk.Intake.ScannerReadClick(false);
    ConfirmAndSelect(desk);
    if (c.BeforeSave)
        c.BeforeSave(desk);
    desk.Save();

    ASSERT_EQ(desk.MessagesUtf8(), Strings{"保存しました。"});
    FolderContent left;
    for (const std::string& name : c.Left)
        left[name] = c.Scanner.count(name) ? c.Scanner.at(name) : GoodPage(7);
    // Exact map equality: any file deleted, changed or added beyond the expected list fails the
    // case.
    EXPECT_EQ(ContentBelow(desk.ScanDir()), left);
    EXPECT_TRUE(desk.Intake.Pages().empty());
    EXPECT_TRUE(desk.ErrorLogUtf8().empty()) << testing::PrintToString(desk.ErrorLogUtf8());
}

// Each case's Name becomes the test name, so names must be unique and usable as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, ClearAfterSave,
    testing::Values(
        ClearCase{"PagesAfterOneTheIntakeStoppedAt",
                  {{"a1.png", GoodPage(1)}, {"b.png", DamagedPage()}, {"c1.png", GoodPage(2)}},
                  [](FilingDesk& d) { ASSERT_EQ(d.Intake.Pages().size(), 1u); },
                  {"b.png", "c1.png"}},
        ClearCase{"APageThatArrivedWhileTheChartWasWorkedOn",
                  {{"a1.png", GoodPage(1)}, {"a2.png", GoodPage(2)}},
                  [](FilingDesk& d) { WriteFile(d.ScanDir() + "/a3.png", GoodPage(7)); },
                  {"a3.png"}},
        ClearCase{"FilesOfTypesNotTakenIn",
                  {{"a1.png", GoodPage(1)}, {"notes.txt", "call back"}, {"scan.jpg", "jpeg?"}},
                  nullptr,
                  {"notes.txt", "scan.jpg"}},
        ClearCase{"SubFoldersAndHiddenFiles",
                  {{"a1.png", GoodPage(1)}, {".a0.png", GoodPage(3)}, {"sub/a2.png", GoodPage(4)}},
                  nullptr,
                  {".a0.png", "sub/a2.png"}},
        ClearCase{"APageTheClerkRemovedFromTheListWasTakenToo",
                  {{"a1.png", GoodPage(1)}, {"a2.png", GoodPage(2)}},
                  [](FilingDesk& d) {
                      // Selects page 1 and removes it from the list, leaving one page; the case
                      // still expects both files cleared, because both had been taken in.
                      d.Intake.SetSelectedPage(1);
                      d.Intake.PageDeleteMenuClick();
                      ASSERT_EQ(d.Intake.Pages().size(), 1u);
                  },
                  {}}),
    [](const testing::TestParamInfo<ClearCase>& info) { return info.param.Name; });

// A file at the chart's name that no row names (a save was killed between putting it there
// and its commit) moves aside, and the chart is filed; a file that a row names stays and
// the save is refused. Temporary files of this station's dead saves go, others stay.
struct LeftoverCase {
    const char* Name;
    FolderContent Before; // in the chart folder; "<pid>" / "<host>" filled in
    FolderContent Kept;   // of Before, still there afterwards under these names
    Strings ErrorLog;     // "<folder>" filled in
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.Name;
}

std::string Host() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

std::string Filled(std::string text, const std::string& folder) {
    // <live> is the test's parent process, which is running while the test runs; <dead> is a
    // process id the cases treat as not running; <self> is the test process itself, whose
    // temporary file the cases expect to be removed.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"<folder>", folder},
                                     {"<host>", Host()},
                                     {"<live>", std::to_string(::getppid())},
                                     {"<dead>", "999999999"},
                                     {"<self>", std::to_string(::getpid())}})
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

class ChartFolderLeftovers : public testing::TestWithParam<LeftoverCase> {};

TEST_P(ChartFolderLeftovers, AreMovedAsideOrRemovedAndTheChartIsFiled) {
    const LeftoverCase& c = GetParam();
    FilingDesk desk;
    // The pages are scanned and the chart chosen before the leftovers are written, so only Save
    // meets them.
    desk.ScanPages(2);
    ConfirmAndSelect(desk);
    const std::string folder = Folder(desk);
    for (const auto& [name, bytes] : c.Before)
        WriteFile(folder + "/" + Filled(name, folder), bytes);

    desk.Save();

    EXPECT_EQ(desk.MessagesUtf8(), Strings{"保存しました。"});
    Strings log;
    for (const std::string& line : c.ErrorLog)
        log.push_back(Filled(line, folder));
    EXPECT_EQ(desk.ErrorLogUtf8(), log);
    FolderContent after = ContentBelow(folder);
    // The new chart must end up at kName whatever was there before, and it must begin like a PDF.
    ASSERT_EQ(after.count(kName), 1u);
    EXPECT_EQ(after[kName].substr(0, 5), "%PDF-");
    // Removing the new chart leaves exactly the leftovers, to compare with the case's Kept.
    after.erase(kName);
    FolderContent kept;
    for (const auto& [name, bytes] : c.Kept)
        kept[Filled(name, folder)] = bytes;
    EXPECT_EQ(after, kept);
    const std::vector<Row> rows = desk.Rows();
    ASSERT_EQ(rows.size(), 1u);
    // Exactly one row, naming the new file, means none of the leftovers gained a row.
    EXPECT_EQ(rows[0].at("FILEPATH"), desk.Dir.Sjis("charts/01/23/45/67/") + kName);
}

// The aside name carries the desk's pinned time, so the expected names are known in advance.
const std::string kAside = "HP1234_1234567_0_2024_5_3_0.unregistered-20240503-090507";

// The second case expects a taken aside name to get "-2" before the extension rather than be
// replaced. The third expects this station's temporary files removed when their process is dead or
// is the test itself, including a ".."-prefixed one with an extra part. The fourth keeps a running
// save's file, another station's, and another chart's.
INSTANTIATE_TEST_SUITE_P(
    Table, ChartFolderLeftovers,
    testing::Values(
        LeftoverCase{"AFileWithoutItsRowMovesAside",
                     {{kName, "%PDF-1.2 left by a killed save"}},
                     {{kAside + ".pdf", "%PDF-1.2 left by a killed save"}},
                     {"** Chart File without a Database row moved aside : <folder>/" +
                      std::string(kName) + " -> <folder>/" + kAside + ".pdf"}},
        LeftoverCase{"AnAsideNameAlreadyTakenIsNotReplaced",
                     {{kName, "second"}, {kAside + ".pdf", "first"}},
                     {{kAside + ".pdf", "first"}, {kAside + "-2.pdf", "second"}},
                     {"** Chart File without a Database row moved aside : <folder>/" +
                      std::string(kName) + " -> <folder>/" + kAside + "-2.pdf"}},
        LeftoverCase{"TemporaryFilesOfDeadSavesOfThisStationGo",
                     {{std::string(".") + kName + ".saving.<host>.<dead>", "whole"},
                      {std::string("..") + kName + ".saving.<host>.<dead>.x1Y2z3", "half"},
                      {std::string(".") + kName + ".saving.<host>.<self>", "whole"}},
                     {},
                     {"* Stale Temporary File Removed : <folder>/.." + std::string(kName) +
                          ".saving.<host>.<dead>.x1Y2z3",
                      "* Stale Temporary File Removed : <folder>/." + std::string(kName) +
                          ".saving.<host>.<self>",
                      "* Stale Temporary File Removed : <folder>/." + std::string(kName) +
                          ".saving.<host>.<dead>"}},
        LeftoverCase{"TemporaryFilesOfRunningSavesAndOtherStationsStay",
                     {{std::string(".") + kName + ".saving.<host>.<live>", "live"},
                      {std::string(".") + kName + ".saving.other-station.<dead>", "other"},
                      {std::string(".HP1234_1234567_1_2024_5_3_0.pdf.saving.<host>.<dead>"),
                       "another chart"}},
                     {{std::string(".") + kName + ".saving.<host>.<live>", "live"},
                      {std::string(".") + kName + ".saving.other-station.<dead>", "other"},
                      {std::string(".HP1234_1234567_1_2024_5_3_0.pdf.saving.<host>.<dead>"),
                       "another chart"}},
                     {}}),
    [](const testing::TestParamInfo<LeftoverCase>& info) { return info.param.Name; });

// Keywords reach PDF_PATH as they are, whatever bytes they hold.
TEST(SaveNewChart, KeywordsOfAnyByteAreStoredAsTheyAre) {
    // A zero byte, quotes, a backslash, bytes that are not valid text, SQL-like characters, an
    // empty string and a newline each go into one of the eight key boxes.
    const Strings keywords = {std::string("a\0b", 3),         "it's",  "\"quoted\"", "back\\slash",
                              std::string("\xff\xfe\x81", 3), "%_;--", "",           "\n"};
    FilingDesk desk;
    desk.Settings.FirstPage = true;
    desk.ScanPages(1);
    ConfirmAndSelect(desk);
    // KeyBox1 to KeyBox8 are filled in order and checked against KEY1 to KEY8 below.
    for (int n = 0; n < 8; ++n)
        desk.Window.Fields["KeyBox" + std::to_string(n + 1)].Text =
            keywords[static_cast<std::size_t>(n)];
    desk.Save();
    ASSERT_EQ(desk.MessagesUtf8(), Strings{"保存しました。"});
    const std::vector<Row> rows = desk.Rows();
    ASSERT_EQ(rows.size(), 1u);
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(rows[0].at("KEY" + std::to_string(n + 1)), keywords[static_cast<std::size_t>(n)])
            << n + 1;
}

// Erase and add work only on a regular file that starts with "%PDF-": whatever else the row's
// FILEPATH names is a chart that is not there, and stays exactly as it is.
TEST(StoredChartFile, AnythingButAPdfFileIsNotFoundAndLeftAlone) {
    // Each case puts something other than a PDF file at the path that the stored row names.
    const struct {
        const char* Name;
        std::function<void(const fs::path&, const fs::path& elsewhere)> Make;
    } cases[] = {
        {"folder", [](const fs::path& p, const fs::path&) { fs::create_directories(p / "x"); }},
        {"pipe",
         [](const fs::path& p, const fs::path&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to a chart elsewhere",
         [](const fs::path& p, const fs::path& elsewhere) { fs::create_symlink(elsewhere, p); }},
        {"text file", [](const fs::path& p, const fs::path&) { WriteFile(p, "not a chart\n"); }},
        {"empty file", [](const fs::path& p, const fs::path&) { WriteFile(p, ""); }},
    };
    // Each flow runs against every case on a fresh desk and must produce exactly its own messages
    // and error log lines.
    const struct {
        const char* Name;
        std::function<void(FilingDesk&)> Act;
        Strings Messages;
        Strings ErrorLog;
    } flows[] = {
        {"erase",
         [](FilingDesk& d) { EraseBtnClick(d.Context); },
         {"このファイルを消去しますか?\n患者番号 1234567 連番 0", "本当に消去しますか?",
          "File unmatched エラー"},
         {"*** File is not Exist Error : 消去"}},
        {"add",
         [](FilingDesk& d) { d.Save(); },
         {"元ファイルが見つかりません。\nファイルは使用中ですか？"},
         {"** File can not found Error : Add Execute"}},
    };
    for (const auto& flow : flows)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(flow.Name) + ", " + c.Name);
            FilingDesk desk;
            desk.Settings.FirstPage = true;
            // A real PDF outside the charts gives the symlink case a target that looks like a
            // chart.
            const fs::path elsewhere = desk.Dir.Path() / "elsewhere.pdf";
            WriteFile(elsewhere, "%PDF-1.2 a chart of another place\n");
            // The row is written without a file, then the case's Make puts its object at that
            // path.
            const fs::path stored = FsPath(desk.PutChart(1234567, 0, false));
            // The parent folder has to be made here, because PutChart wrote no file.
            fs::create_directories(stored.parent_path());
            c.Make(stored, elsewhere);
            desk.ScanPages(1);
            ConfirmAndSelect(desk);
            // Confirming a patient who has a stored row must give Add mode before either flow
            // runs.
            ASSERT_EQ(desk.State.Mode, ChartFilingMode::Add);
            const std::vector<Row> rows = desk.Rows();
            // The snapshot takes only regular files, so the folder and the pipe are skipped, and
            // the link is read through to its target.
            const FolderContent before = ContentBelow(desk.Dir.Path());
            // symlink_status looks at the link itself, so a link swapped for a copy of its target
            // would be caught.
            const fs::file_type type = fs::symlink_status(stored).type();

            flow.Act(desk);

            EXPECT_EQ(desk.MessagesUtf8(), flow.Messages);
            EXPECT_EQ(desk.ErrorLogUtf8(), flow.ErrorLog);
            EXPECT_EQ(desk.Rows(), rows);
            EXPECT_EQ(fs::symlink_status(stored).type(), type);
            // Digests keep the failure message short when whole files differ.
            EXPECT_EQ(Digest(ContentBelow(desk.Dir.Path())), Digest(before));
        }
}

} // namespace
} // namespace pendlar::test
