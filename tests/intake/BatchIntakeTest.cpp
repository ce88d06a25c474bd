// A scanner folder holding a stack of charts: the cut at the cover sheets with scripted
// verdicts, the intake taking the stack chart by chart, and a chart that cannot be filed
// moved whole into the review folder.
#include "intake/BatchSplit.h"
#include "intake/PageIntake.h"
#include "intake/ReviewFolder.h"
#include "intake/codecs/ImageFile.h"
#include "intake/dicom/DicomImage.h"
#include "logs/Logs.h"
#include "qrdecode/QRDecode.h"
#include "settings/Registory.h"
#include "util/ScriptedUserInterface.h"
#include "util/Sjis.h"
#include "util/TextHelpers.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <sys/stat.h>

namespace pendlar {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Names = std::vector<std::string>;

constexpr CoverSheetVerdict kPage{};
constexpr CoverSheetVerdict kSmudged{CoverSheetKind::Unreadable};
constexpr CoverSheetVerdict Cover(long patient, bool upsideDown = false) {
    return {CoverSheetKind::Cover, patient, upsideDown};
}

TEST(SplitIntoCharts, EveryCoverSheetReadableOrNotStartsAChart) {
    struct Case {
        const char* What;
        std::vector<std::pair<std::string, CoverSheetVerdict>> Pages;
        std::vector<Names> Charts;
        std::vector<CoverSheetVerdict> Covers;
    };
    const Case cases[] = {
        {"no page", {}, {}, {}},
        {"one chart", {{"1", Cover(7)}, {"2", kPage}, {"3", kPage}}, {{"1", "2", "3"}}, {Cover(7)}},
        {"pages before the first cover sheet form a chart without a patient",
         {{"0", kPage}, {"0b", kPage}, {"1", Cover(7)}, {"2", kPage}},
         {{"0", "0b"}, {"1", "2"}},
         {kPage, Cover(7)}},
        {"a smudged sheet starts a chart: its pages never join the chart before it",
         {{"1", Cover(7)}, {"2", kPage}, {"3", kSmudged}, {"4", kPage}, {"5", Cover(8, true)}},
         {{"1", "2"}, {"3", "4"}, {"5"}},
         {Cover(7), kSmudged, Cover(8, true)}},
        {"two sheets in a row",
         {{"1", Cover(7)}, {"2", Cover(7)}, {"3", kPage}},
         {{"1"}, {"2", "3"}},
         {Cover(7), Cover(7)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Names order, asked;
        std::map<std::string, CoverSheetVerdict> verdicts;
        for (const auto& [name, verdict] : c.Pages) {
            order.push_back(name);
            verdicts[name] = verdict;
        }
        const std::vector<BatchChart> charts = SplitIntoCharts(order, [&](const std::string& n) {
            asked.push_back(n);
            return verdicts.at(n);
        });
        EXPECT_EQ(asked, order) << "every page is checked once, in order";
        ASSERT_EQ(charts.size(), c.Charts.size());
        for (std::size_t i = 0; i < charts.size(); ++i) {
            EXPECT_EQ(charts[i].Files, c.Charts[i]) << i;
            EXPECT_EQ(charts[i].Cover.Kind, c.Covers[i].Kind) << i;
            EXPECT_EQ(charts[i].Cover.Patient, c.Covers[i].Patient) << i;
            EXPECT_EQ(charts[i].Cover.UpsideDown, c.Covers[i].UpsideDown) << i;
        }
    }
}

struct PatientHost : IntakeHost {
    std::string PatientNumber;
    IntakeTab Tab = IntakeTab::PageCheck;
    IntakeTab ActiveTab() const override { return Tab; }
    void SetPatientNumber(const std::string& t) override { PatientNumber = t; }
};

// An intake with everything it works on.
struct IntakeParts {
    TRegistory reg;
    TLogs logs;
    ScriptedUserInterface ui;
    TDicomImage dicom{ui};
    TQRDecode qr;
    PatientHost host;
    PageIntake intake{reg, logs, ui, dicom, qr, host};
};

class BatchIntake : public ::testing::Test, protected IntakeParts {
protected:
    TempDir dir;
    fs::path scan;
    std::map<std::string, CoverSheetVerdict> verdicts; // pages not named are ordinary

    void SetUp() override {
        scan = dir.Path() / "scan";
        fs::create_directories(scan);
        reg.ScannerDir = dir.Sjis("scan");
        reg.BatchSplit = true;
        intake.SetThumbnailThreads(1);
        intake.SetCoverSheetCheck([this](const std::string& name) {
            const auto it = verdicts.find(name);
            return it == verdicts.end() ? kPage : it->second;
        });
    }
    void Page(const std::string& name, int width = 24) {
        Bitmap b(width, 32, PixelFormat::Rgb24);
        std::fill(b.Data().begin(), b.Data().end(), std::uint8_t{128});
        ASSERT_TRUE(SaveImageFile(b, (scan / name).string()));
    }
    Names Taken() const {
        Names out;
        for (const auto& p : intake.Pages())
            out.push_back(p.Path);
        return out;
    }
    // What the folder clear after a save does: the chart's files go, the page list empties.
    void FileAndClear() {
        intake.ChartFiled();
        for (const std::string& f : intake.TakenFiles())
            fs::remove(FsPathOf(f));
        intake.ClearPageList();
    }
    static fs::path FsPathOf(const std::string& sjis) { return fs::path(SjisToUtf8(sjis)); }
};

TEST_F(BatchIntake, TakesTheStackChartByChart) {
    for (const char* name : {"00.png", "01.png", "02.png", "03.png", "04.png", "05.png"})
        Page(name);
    verdicts = {{"01.png", Cover(101)}, {"03.png", kSmudged}, {"05.png", Cover(202, true)}};

    struct Step {
        Names Pages;
        const char* Status0;
        CoverSheetKind Kind;
        std::string Patient; // IdEdit after the patient check ("" when not read)
        const char* Status1; // after the patient check
    };
    const Step steps[] = {
        {{"00.png"},
         "1　残り 3 件",
         CoverSheetKind::NotCover,
         "",
         "最初の表紙より前のページです。患者番号が分かりません。"},
        {{"01.png", "02.png"}, "2　残り 2 件", CoverSheetKind::Cover, "101", ""},
        {{"03.png", "04.png"},
         "2　残り 1 件",
         CoverSheetKind::Unreadable,
         "",
         "表紙の QR コードを読み取れません。"},
        {{"05.png"}, "1　残り 0 件", CoverSheetKind::Cover, "202", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Status0);
        host.PatientNumber = "99"; // the chart before's
        intake.ScannerReadClick(false);
        EXPECT_EQ(host.PatientNumber, "") << "a new chart starts without a number";
        EXPECT_EQ(Taken(), s.Pages);
        EXPECT_EQ(SjisToUtf8(ui.Status[0]), s.Status0);
        ASSERT_TRUE(intake.BatchChartTaken());
        EXPECT_EQ(intake.BatchChartTaken()->Files, s.Pages);
        EXPECT_EQ(intake.BatchChartTaken()->Cover.Kind, s.Kind);
        // The number the split read is the QR reading of a chart of a stack, frame or not.
        host.Tab = IntakeTab::PatientCheck;
        intake.ShowTabPages();
        host.Tab = IntakeTab::PageCheck;
        EXPECT_EQ(host.PatientNumber, s.Patient);
        EXPECT_EQ(SjisToUtf8(ui.Status[1]), s.Status1);
        FileAndClear();
    }
    intake.ScannerReadClick(false);
    EXPECT_FALSE(intake.BatchChartTaken());
    EXPECT_EQ(SjisToUtf8(ui.Status[1]), "読込みファイルが指定されていません。");

    // Off, the folder is one chart as before, whatever the pages are.
    for (const char* name : {"06.png", "07.png"})
        Page(name);
    verdicts = {{"07.png", Cover(303)}};
    reg.BatchSplit = false;
    intake.ScannerReadClick(false);
    EXPECT_EQ(Taken(), (Names{"06.png", "07.png"}));
    EXPECT_EQ(SjisToUtf8(ui.Status[0]), "2");
    EXPECT_FALSE(intake.BatchChartTaken());
}

TEST_F(BatchIntake, AddingTakesOnlyNewPagesOfTheChartInTheList) {
    for (const char* name : {"01.png", "03.png", "05.png", "07.png"})
        Page(name);
    verdicts = {{"01.png", Cover(101)}, {"05.png", Cover(202)}};
    intake.ScannerReadClick(false);
    ASSERT_EQ(Taken(), (Names{"01.png", "03.png"}));

    // A page rescanned into the first chart, one more at the end of the stack.
    Page("02.png");
    Page("09.png");
    intake.ScannerReadClick(true);
    EXPECT_EQ(Taken(), (Names{"01.png", "03.png", "02.png"}));
    EXPECT_EQ(intake.BatchChartTaken()->Files, (Names{"01.png", "02.png", "03.png"}));

    // Its cover sheet gone from the folder, no new page can be told to be its own.
    fs::remove(scan / "01.png");
    Page("04.png");
    intake.ScannerReadClick(true);
    EXPECT_EQ(Taken(), (Names{"01.png", "03.png", "02.png"}));
}

// With FolderClear off the filed chart stays in the folder; the next intake goes on with
// the next chart, but takes a filed page again once it has changed.
TEST_F(BatchIntake, AFiledChartLeftInTheFolderIsNotTakenAgain) {
    for (const char* name : {"01.png", "02.png", "03.png", "04.png"})
        Page(name);
    verdicts = {{"01.png", Cover(101)}, {"03.png", Cover(202)}};
    intake.ScannerReadClick(false);
    ASSERT_EQ(Taken(), (Names{"01.png", "02.png"}));
    intake.ChartFiled();
    intake.ScannerReadClick(false);
    EXPECT_EQ(Taken(), (Names{"03.png", "04.png"}));
    EXPECT_EQ(SjisToUtf8(ui.Status[0]), "2　残り 0 件");

    Page("02.png", 40); // written anew (another size): not the page that was filed
    intake.ScannerReadClick(false);
    EXPECT_EQ(Taken(), (Names{"02.png"}));
    EXPECT_EQ(intake.BatchChartTaken()->Cover.Kind, CoverSheetKind::NotCover);
}

// A page that cannot be loaded stops the intake there; the chart taken still names every
// file of the chart, so that the whole chart can go to review.
TEST_F(BatchIntake, AChartStoppedAtADamagedPageStillNamesAllItsFiles) {
    Page("01.png");
    WriteFile(scan / "02.png", "\x89PNG damaged");
    Page("03.png");
    Page("04.png");
    verdicts = {{"01.png", Cover(101)}, {"04.png", Cover(202)}};
    intake.ScannerReadClick(false);
    EXPECT_EQ(Taken(), (Names{"01.png"}));
    ASSERT_TRUE(intake.LastFailure());
    EXPECT_EQ(SjisToUtf8(intake.LastFailure()->File), (scan / "02.png").string());
    ASSERT_TRUE(intake.BatchChartTaken());
    EXPECT_EQ(intake.BatchChartTaken()->Files, (Names{"01.png", "02.png", "03.png"}));

    // The clerk cannot file it: it goes whole to review, and 取込 goes on with the next.
    ui.MessageAnswers = {MsgResult::No};
    intake.ReviewMoveClick();
    EXPECT_TRUE(fs::exists(scan / "02.png")) << "No keeps it";
    intake.ReviewMoveClick();
    ASSERT_EQ(ui.Messages.size(), 3u);
    EXPECT_EQ(ui.Messages[2].Icon, MsgIcon::Confirmation);
    EXPECT_TRUE(intake.Pages().empty());
    const fs::path review = fs::directory_iterator(scan / "review")->path();
    EXPECT_EQ(review.filename().string().substr(15), "-101");
    EXPECT_EQ(ReadFile(review / "reason.txt"), "取込画面で保留にしました。 (" +
                                                   (scan / "02.png").string() +
                                                   ": ファイル形式エラー)\n");
    for (const char* name : {"01.png", "02.png", "03.png"})
        EXPECT_TRUE(fs::exists(review / name)) << name;
    EXPECT_EQ(SjisToUtf8(ui.Status[1]),
              "保留フォルダーへ移しました: " + review.filename().string());
    intake.ScannerReadClick(false);
    EXPECT_EQ(Taken(), (Names{"04.png"}));
    EXPECT_EQ(SjisToUtf8(ui.Status[0]), "1　残り 0 件");
}

// A station takes its thumbnails from the cover-sheet check's decode of each page: the
// intake takes the same pages, and stops at the same damaged page with the same message,
// as when it decodes every page itself.
TEST(BatchIntakeThumbnails, FromTheCheckTheSamePagesAndRefusals) {
    struct Outcome {
        Names Taken;
        std::optional<PageIntake::IntakeFailure> Failure;
        std::vector<std::string> Messages;
        std::vector<std::pair<int, int>> Thumbnails; // sizes
    };
    auto run = [](bool fromCheck) {
        TempDir dir;
        const fs::path scan = dir.Path() / "scan";
        fs::create_directories(scan);
        Bitmap page(400, 566, PixelFormat::Bits8);
        std::fill(page.Data().begin(), page.Data().end(), std::uint8_t{200});
        for (const char* name : {"01.jpg", "02.png", "03.jpg", "05.jpg"})
            EXPECT_TRUE(SaveImageFile(page, (scan / name).string()));
        std::string cut = ReadFile(scan / "03.jpg");
        WriteFile(scan / "04.jpg", cut.substr(0, cut.size() / 2) + "\xFF\xD9 damaged");
        WriteFile(scan / "06.png", "\x89PNG damaged");

        IntakeParts parts;
        auto& [reg, logs, ui, dicom, qr, host, intake] = parts;
        reg.ScannerDir = dir.Sjis("scan");
        reg.BatchSplit = true;
        intake.SetThumbnailsFromCoverCheck(fromCheck);
        Outcome out;
        for (int chart = 0; chart < 2; ++chart) {
            intake.ScannerReadClick(false);
            for (const auto& p : intake.Pages()) {
                out.Taken.push_back(p.Path);
                const Bitmap* thumb = intake.ThumbNailList().Image(p.ThumbIndex);
                out.Thumbnails.emplace_back(thumb ? thumb->Width() : -1,
                                            thumb ? thumb->Height() : -1);
            }
            if (intake.LastFailure())
                out.Failure = PageIntake::IntakeFailure{FileNamePart(intake.LastFailure()->File),
                                                        intake.LastFailure()->Message};
            // The damaged pages go, as review would take them.
            for (const char* name : {"04.jpg", "06.png"})
                fs::remove(scan / name);
        }
        for (const auto& m : ui.Messages)
            out.Messages.push_back(m.Text);
        return out;
    };
    const Outcome own = run(false), fromCheck = run(true);
    EXPECT_EQ(fromCheck.Taken, own.Taken);
    EXPECT_EQ(fromCheck.Thumbnails, own.Thumbnails);
    EXPECT_EQ(fromCheck.Messages, own.Messages);
    ASSERT_TRUE(own.Failure);
    ASSERT_TRUE(fromCheck.Failure);
    EXPECT_EQ(fromCheck.Failure->File, own.Failure->File);
    EXPECT_EQ(fromCheck.Failure->Message, own.Failure->Message);
}

// A thumbnail the check made is handed out once, and not for a file rewritten since.
TEST(CoverSheetChecks, ThumbnailsOnlyOnceAndOnlyOfThePageChecked) {
    TempDir dir;
    const fs::path scan = dir.Path() / "scan";
    fs::create_directories(scan);
    Bitmap page(200, 283, PixelFormat::Bits8);
    std::fill(page.Data().begin(), page.Data().end(), std::uint8_t{90});
    for (const char* name : {"a.jpg", "b.jpg"})
        ASSERT_TRUE(SaveImageFile(page, (scan / name).string()));
    WriteFile(scan / "c.jpg", "not a picture");
    const TRegistory reg;
    const CheckThumbnails size{64, false};
    CoverSheetChecks checks;
    checks.Check(dir.Sjis("scan"), {"a.jpg", "b.jpg", "c.jpg"}, reg, std::nullopt, 1, size);
    EXPECT_FALSE(checks.HasThumbnail("a.jpg", {80, false})) << "another size";
    EXPECT_FALSE(checks.HasThumbnail("c.jpg", size)) << "its decode failed";
    const std::optional<Bitmap> a = checks.TakeThumbnail("a.jpg", size);
    ASSERT_TRUE(a);
    EXPECT_EQ(std::max(a->Width(), a->Height()), 64);
    EXPECT_FALSE(checks.TakeThumbnail("a.jpg", size)) << "taken already";

    Bitmap wider(300, 283, PixelFormat::Bits8);
    ASSERT_TRUE(SaveImageFile(wider, (scan / "b.jpg").string()));
    EXPECT_FALSE(checks.TakeThumbnail("b.jpg", size)) << "rewritten since the check";
}

// The files of a folder below `root`, relative, with their bytes.
std::map<std::string, std::string> Below(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[fs::relative(e.path(), root).string()] = ReadFile(e.path());
    return out;
}

TEST(ReviewFolder, MovesTheChartWholeBesideItsReason) {
    TempDir dir;
    const fs::path scan = dir.Path() / "scan";
    for (const char* name : {"a.jpg", "b.png", "c.tif", "other.jpg"})
        WriteFile(scan / name, std::string("bytes of ") + name);
    std::tm day{};
    day.tm_year = 2024 - 1900;
    day.tm_mon = 4;
    day.tm_mday = 3;
    day.tm_hour = 9;
    day.tm_min = 5;
    day.tm_sec = 7;
    day.tm_isdst = -1;
    const std::time_t now = std::mktime(&day);

    const ReviewMove first = MoveToReview(dir.Sjis("scan") + "/", {"a.jpg", "b.png", "gone.jpg"},
                                          10483, "表紙の QR コードを読み取れません。", now);
    EXPECT_EQ(first.Error, "");
    EXPECT_EQ(SjisToUtf8(first.Folder), (scan / "review" / "20240503-090507-10483").string());
    // The same second and patient once more, and a chart without a patient.
    const ReviewMove second = MoveToReview(dir.Sjis("scan"), {"c.tif"}, 10483, "二つ目", now);
    EXPECT_EQ(SjisToUtf8(second.Folder), (scan / "review" / "20240503-090507-10483-2").string());
    const ReviewMove unknown = MoveToReview(dir.Sjis("scan"), {}, 0, "x", now);
    EXPECT_EQ(SjisToUtf8(unknown.Folder), (scan / "review" / "20240503-090507-unknown").string());

    EXPECT_EQ(Below(scan), (std::map<std::string, std::string>{
                               {"other.jpg", "bytes of other.jpg"},
                               {"review/20240503-090507-10483/a.jpg", "bytes of a.jpg"},
                               {"review/20240503-090507-10483/b.png", "bytes of b.png"},
                               {"review/20240503-090507-10483/reason.txt",
                                "表紙の QR コードを読み取れません。\n"},
                               {"review/20240503-090507-10483-2/c.tif", "bytes of c.tif"},
                               {"review/20240503-090507-10483-2/reason.txt", "二つ目\n"},
                               {"review/20240503-090507-unknown/reason.txt", "x\n"},
                           }));

    // A review folder that cannot be made leaves every file where it was.
    TempDir blocked;
    WriteFile(blocked.Path() / "review", "a file in the way");
    WriteFile(blocked.Path() / "a.jpg", "page");
    const ReviewMove refused = MoveToReview(blocked.Sjis(), {"a.jpg"}, 5, "why", now);
    EXPECT_EQ(refused.Folder, "");
    EXPECT_NE(refused.Error, "");
    EXPECT_EQ(ReadFile(blocked.Path() / "a.jpg"), "page");
}

// A review folder on another file system (here a link to a folder in /dev/shm): each file
// is copied whole before its original goes.
TEST(ReviewFolder, AcrossFileSystemsCopiesBeforeItRemoves) {
    TempDir dir;
    struct stat here {
    }, shm{};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.Path().c_str(), &here) != 0 ||
        here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const fs::path elsewhere = fs::path("/dev/shm") / dir.Path().filename();
    fs::create_directories(elsewhere);
    const std::string page(300000, 'p');
    WriteFile(dir.Path() / "scan" / "a.jpg", page);
    WriteFile(dir.Path() / "scan" / "b.jpg", "b");
    fs::create_directory_symlink(elsewhere, dir.Path() / "scan" / "review");

    const ReviewMove moved = MoveToReview(dir.Sjis("scan"), {"a.jpg", "b.jpg"}, 0, "why", 0);
    EXPECT_EQ(moved.Error, "");
    const fs::path folder = fs::path(SjisToUtf8(moved.Folder));
    EXPECT_EQ(ReadFile(folder / "a.jpg"), page);
    EXPECT_EQ(ReadFile(folder / "b.jpg"), "b");
    EXPECT_FALSE(fs::exists(dir.Path() / "scan" / "a.jpg"));
    EXPECT_FALSE(fs::exists(dir.Path() / "scan" / "b.jpg"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 3u) << "no partial copy is left";
    fs::remove_all(elsewhere);
}

} // namespace
} // namespace pendlar
