// pendlar-tool file-batch on the test stack: the charts that can be filed are filed with
// exactly their pages in order (told by rendering), the others go whole to review with the
// message that stopped them (the chart of a patient without a billing record among them:
// its outpatient header would have no name), nothing else stays in the scanner folder, and
// a second run with nothing new does nothing. The sub-number policies on one chart filed
// again and again, and that chart left for a later run while the database is held or gone.
#include "BatchStack.h"
#include "TempDir.h"

#include "store/sqlite/Database.h"
#include "util/Sjis.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pendlar::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

struct Station : TestStation {
    int FileBatch(const std::string& options, std::string* out, std::string* err) {
        const fs::path errFile = Dir.Path() / "stderr.txt";
        out->clear();
        const int status =
            RunCommand(std::string(PENDLAR_TOOL) + " file-batch --profile '" + Profile.string() +
                           "' " + options + " 2>'" + errFile.string() + "'",
                       out);
        *err = ReadFile(errFile);
        return status;
    }
};

// A text that a regular expression matches as it is.
std::string Literal(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

Names Lines(const std::string& text) {
    Names lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// What stops the chart of a patient without a billing record: the outpatient header needs
// a name, and nobody is at the station to type it.
constexpr const char* kNoName =
    "データエラー 保存ができません 修正して保存してください。 "
    "修正項目は、画面の下に表示しています。 (患者基本情報: 患者氏名エラー)";

TEST(FileBatch, FilesTheStackChartByChartAndSendsWhatItCannotFileToReview) {
    if (!HaveStackTools())
        GTEST_SKIP() << kStackTools << " missing";
    Station st;
    std::string made;
    ASSERT_TRUE(MakeTestStack(st.Profile, st.Scan, st.Originals, &made)) << made;

    std::string out, err;
    EXPECT_EQ(st.FileBatch("", &out, &err), 1) << err;
    EXPECT_EQ(err, "");

    // One line per chart, in the order of the stack.
    const std::string review = Literal((st.Scan / "review").string());
    const std::string stamp = R"(\d{8}-\d{6})";
    const std::string saved = "7," + Literal(st.Charts.string());
    const std::vector<std::string> expected = {
        "REVIEW " + review + "/" + stamp +
            "-unknown(-2)?: " + "最初の表紙より前のページです。患者番号が分かりません。",
        saved + R"(/00/01/04/83/HP1234_10483_0_\d+_\d+_\d+_0\.pdf)",
        "REVIEW " + review + "/" + stamp + "-unknown(-2)?: 表紙の QR コードを読み取れません。",
        saved + R"(/00/01/12/36/HP1234_11236_0_\d+_\d+_\d+_0\.pdf)",
        "REVIEW " + review + "/" + stamp +
            "-12045: " + Literal((st.Scan / "Scan_0016.jpg").string()) + ": ファイル形式エラー",
        "REVIEW " + review + "/" + stamp + "-77777: " + Literal(kNoName),
    };
    const Names lines = Lines(out);
    ASSERT_EQ(lines.size(), expected.size()) << out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i]))) << lines[i];

    // Each filed chart: the two outpatient header pages, then exactly its pages in order
    // (the upside-down sheet's chart too).
    for (const StackChart& chart : StackCharts()) {
        SCOPED_TRACE(chart.Patient);
        const Names files = st.ChartFiles(chart.Patient);
        if (chart.Patient == 77777) {
            EXPECT_EQ(files, Names{}) << "no billing record, no name: not filed";
            continue;
        }
        ASSERT_EQ(files.size(), 1u);
        Names pages = {"", ""};
        pages.insert(pages.end(), chart.Pages.begin(), chart.Pages.end());
        EXPECT_EQ(RenderedPages(ChartFolderOf(st.Charts, chart.Patient) / files[0], st.Originals),
                  pages);
    }
    EXPECT_EQ(st.ChartFiles(12045), Names{}) << "the chart with a damaged page is not filed";

    // The others whole in review; the smudged sheet's pages did not join the chart before it.
    const std::vector<TestStation::Review> reviews = st.Reviews();
    ASSERT_EQ(reviews.size(), 4u);
    EXPECT_EQ(reviews[0].Files, (Names{"Scan_0001.jpg"}));
    EXPECT_EQ(reviews[0].Reason, "最初の表紙より前のページです。患者番号が分かりません。\n");
    EXPECT_EQ(reviews[1].Files,
              (Names{"Scan_0007.jpg", "Scan_0008.png", "Scan_0009.jpg", "Scan_0010.tif"}));
    EXPECT_EQ(reviews[1].Reason, "表紙の QR コードを読み取れません。\n");
    EXPECT_EQ(reviews[2].Files,
              (Names{"Scan_0014.jpg", "Scan_0015.jpg", "Scan_0016.jpg", "Scan_0017.dcm"}));
    EXPECT_EQ(reviews[2].Reason, (st.Scan / "Scan_0016.jpg").string() + ": ファイル形式エラー\n");
    EXPECT_TRUE(std::regex_match(reviews[2].Folder, std::regex(stamp + "-12045")));
    EXPECT_EQ(reviews[3].Files,
              (Names{"Scan_0018.jpg", "Scan_0019.jpg", "Scan_0020.png", "Scan_0021.tif",
                     "Scan_0022.dcm", "Scan_0023.jpg", "Scan_0024.png", "Scan_0025.tif"}));
    EXPECT_EQ(reviews[3].Reason, std::string(kNoName) + "\n");
    EXPECT_EQ(PlainFilesIn(st.Scan), Names{}) << "nothing else stays in the scanner folder";

    // Nothing new: nothing to do.
    EXPECT_EQ(st.FileBatch("", &out, &err), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(st.Reviews().size(), 4u);
    EXPECT_EQ(st.ChartFiles(10483).size(), 1u);
    EXPECT_EQ(st.ChartFiles(11236).size(), 1u);
}

// One chart of 10483 filed again and again: a new chart, its pages added to the latest,
// the next new one, and a number given.
TEST(FileBatch, TheSubNumberPolicies) {
    if (!HaveStackTools())
        GTEST_SKIP() << kStackTools << " missing";
    Station st;
    std::string made;
    ASSERT_TRUE(MakeTestStack(st.Profile, st.Scan, st.Originals, &made)) << made;
    const Names chart = {"Scan_0002.jpg", "Scan_0003.jpg", "Scan_0004.tif", "Scan_0005.png",
                         "Scan_0006.dcm"};
    const fs::path kept = st.Dir.Path() / "kept";
    fs::create_directories(kept);
    for (const std::string& name : PlainFilesIn(st.Scan)) {
        if (std::find(chart.begin(), chart.end(), name) != chart.end())
            fs::copy_file(st.Scan / name, kept / name);
        fs::remove(st.Scan / name);
    }

    const struct {
        const char* Options;
        const char* Sub; // of the chart-saved line
        std::size_t Files;
    } runs[] = {
        {"--sub new", "0", 1},
        {"--sub latest", "0", 1}, // the pages go into sub number 0
        {"", "1", 2},             // BatchSubNo 0: a new one
        {"--sub 7", "7", 3},
    };
    std::string out, err;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Options);
        for (const std::string& name : chart)
            fs::copy_file(kept / name, st.Scan / name);
        EXPECT_EQ(st.FileBatch(run.Options, &out, &err), 0) << err;
        EXPECT_TRUE(std::regex_search(
            out, std::regex(std::string("/HP1234_10483_") + run.Sub + R"(_\d+_\d+_\d+_0\.pdf\n$)")))
            << out;
        EXPECT_EQ(st.ChartFiles(10483).size(), run.Files);
        EXPECT_EQ(PlainFilesIn(st.Scan), Names{});
    }
    EXPECT_EQ(st.FileBatch("--sub 1000", &out, &err), 2);
    EXPECT_EQ(st.FileBatch("--sub old", &out, &err), 2);

    // While another run files the folder, a second one leaves it alone.
    for (const std::string& name : chart)
        fs::copy_file(kept / name, st.Scan / name);
    const int held = ::open(st.Scan.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(st.FileBatch("", &out, &err), 1);
    EXPECT_EQ(err, "pendlar-tool: another file-batch is filing this scanner folder\n");
    ::close(held);
    EXPECT_EQ(PlainFilesIn(st.Scan).size(), chart.size());

    // A database held by another program (for reading and writing, or for writing only, so
    // that the chart fails at its save) or gone is not the chart's fault: the chart stays
    // in the folder for the next run and nothing goes to review.
    const fs::path dbFile = st.Dir.Path() / "QuilmoCaruteDb.sqb";
    const struct {
        const char* Hold; // the other program's SQL; "" for a database moved away
        const char* Error;
    } outages[] = {
        {"BEGIN EXCLUSIVE;", "データベースは他のプログラムが使用中です。"},
        {"BEGIN IMMEDIATE;", "データベースエラー 書き込みに失敗しました。"},
        {"", "データベース設定をキャンセルします。"},
    };
    for (const auto& outage : outages) {
        SCOPED_TRACE(outage.Hold);
        Database holder;
        holder.SetFileName(FileNameToSjisPath(dbFile.string()));
        if (*outage.Hold)
            ASSERT_TRUE(holder.Execute(outage.Hold)) << holder.LastError();
        else
            fs::rename(dbFile, st.Dir.Path() / "moved.sqb");
        EXPECT_EQ(st.FileBatch("", &out, &err), 1);
        EXPECT_NE(err.find(outage.Error), std::string::npos) << err;
        EXPECT_EQ(out, "");
        if (*outage.Hold)
            holder.RollbackTransaction();
        else
            fs::rename(st.Dir.Path() / "moved.sqb", dbFile);
        EXPECT_EQ(PlainFilesIn(st.Scan).size(), chart.size());
        EXPECT_EQ(st.Reviews().size(), 0u);
        EXPECT_EQ(st.ChartFiles(10483).size(), 3u);
    }
    for (const std::string& name : chart)
        fs::remove(st.Scan / name);

    // The next run would file again what a filed chart left in the folder: refused.
    for (const std::string& name : chart)
        fs::copy_file(kept / name, st.Scan / name);
    RunCommand(std::string(PENDLAR_TOOL) + " settings --profile '" + st.Profile.string() +
               "' --set FolderClear=0");
    EXPECT_EQ(st.FileBatch("", &out, &err), 1);
    EXPECT_NE(err.find("FolderClear"), std::string::npos) << err;
    EXPECT_EQ(PlainFilesIn(st.Scan).size(), chart.size());
}

} // namespace
} // namespace pendlar::test
