// The test stack of a batch through the real main window with BatchSplit on, chart by
// chart as a clerk files it: 取込 takes one chart and says how many remain, the patient
// tab fills 患者番号 from its cover sheet (upside down too), 確認, 選択 of the sub number
// the batch policy offers, 保存; a chart that cannot be filed goes to the review folder
// from the menu. The person is scripted: every question is answered with its first button.
#include "BatchStack.h"
#include "Station.h"

#include "app/MainUnit.h"
#include "record/FieldView.h"
#include "util/Sjis.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace pendlar::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(MainWindowBatch, TheStackChartByChart) {
    for (const char* tool : {"pdftoppm", "convert", "img2dcm", "iconv"})
        if (!HaveProgram(tool))
            GTEST_SKIP() << tool << " is not installed";
    Station st;
    const fs::path scan = st.Dir.Path() / "scan";
    const fs::path originals = st.Dir.Path() / "originals";
    MakeStationProfile(st.Dir.Path(), st.Dir.Path());
    st.StoreSettings([](TRegistory& s) { s.BatchSplit = true; });
    std::string made;
    ASSERT_TRUE(MakeTestStack(st.Dir.Path(), scan, originals, &made)) << made;
    TMainForm& m = st.Start();
    m.resize(947, 828);

    auto status = [&](QLabel* panel) { return panel->text().toStdString(); };
    auto messagesSince = [&](std::size_t from) {
        Names texts;
        for (std::size_t i = from; i < st.UI.Messages.size(); ++i)
            texts.push_back(SjisToUtf8(st.UI.Messages[i].Text));
        return texts;
    };
    auto showTab = [&](QWidget* tab) {
        m.PageControl->setCurrentWidget(tab);
        QApplication::processEvents();
    };
    // Files the chart in the page list as the clerk does, typing into the header what
    // `type` types after 確認; the messages it showed.
    auto fileChart = [&](const std::string& patient, const std::function<void()>& type = {}) {
        const std::size_t from = st.UI.Messages.size();
        showTab(m.Kanjakakunin);
        EXPECT_EQ(m.IdEdit->text().toStdString(), patient);
        m.PidBtn->click();
        if (type)
            type();
        EXPECT_EQ(m.VolNoEdit->currentText().toStdString(), "0") << "BatchSubNo 0: a new one";
        m.SubNoBtn->click();
        EXPECT_TRUE(m.SaveButton->isEnabled()) << status(m.StatusPanel1);
        m.SaveButton->click();
        showTab(m.Pagekakunin);
        return messagesSince(from);
    };
    auto toReview = [&] {
        m.EditMenuClick(); // the menu's entries are enabled as it opens
        EXPECT_TRUE(m.ReviewMenu->isEnabled());
        m.ReviewMenu->trigger();
        EXPECT_NE(status(m.StatusPanel1).find("保留フォルダーへ移しました: "), std::string::npos);
    };

    // The page before the first cover sheet: a chart without a patient.
    m.ScannerOpenNew->click();
    EXPECT_EQ(status(m.StatusPanel0), "1　残り 5 件");
    toReview();

    m.ScannerOpenNew->click();
    EXPECT_EQ(status(m.StatusPanel0), "5　残り 4 件");
    EXPECT_EQ(fileChart("10483"), Names{"保存しました。"});

    // The smudged sheet: nothing read; the clerk puts it aside.
    m.ScannerOpenNew->click();
    EXPECT_EQ(status(m.StatusPanel0), "4　残り 3 件");
    EXPECT_EQ(m.IdEdit->text().toStdString(), "") << "not the number of the chart before";
    showTab(m.Kanjakakunin);
    EXPECT_EQ(m.IdEdit->text().toStdString(), "");
    showTab(m.Pagekakunin);
    toReview();

    m.ScannerOpenNew->click(); // the sheet fed upside down
    EXPECT_EQ(status(m.StatusPanel0), "3　残り 2 件");
    EXPECT_EQ(fileChart("11236"), Names{"保存しました。"});

    // The damaged page stops the intake; the whole chart goes aside.
    std::size_t from = st.UI.Messages.size();
    m.ScannerOpenNew->click();
    EXPECT_EQ(messagesSince(from), Names{"ファイル形式エラー"});
    toReview();

    // No billing record: the clerk types what the outpatient header needs.
    m.ScannerOpenNew->click();
    EXPECT_EQ(status(m.StatusPanel0), "8　残り 0 件");
    const auto typeTheHeader = [&] {
        FieldView typed;
        typed["PName"].Text = SjisOf("伊藤 誠");
        typed["PKana"].Text = SjisOf("イトウ マコト");
        typed["Psex"].Index = 0;
        typed["PBirth"].Text = "1985/04/01";
        typed["Padress"].Text = SjisOf("東京都杉並区阿佐谷北一丁目1番1号");
        typed["Ptel"].Text = "03-3330-1234";
        m.Filing().Window.ShowFields(typed);
    };
    EXPECT_EQ(fileChart("77777", typeTheHeader),
              (Names{"医事データが見つかりません。\n続けますか?", "保存しました。"}));

    m.ScannerOpenNew->click();
    EXPECT_EQ(status(m.StatusPanel1), "読込みファイルが指定されていません。");
    EXPECT_EQ(PlainFilesIn(scan), Names{});

    // What was filed: the header pages, then exactly the chart's pages.
    for (const StackChart& chart : StackCharts()) {
        SCOPED_TRACE(chart.Patient);
        const fs::path folder = ChartFolderOf(st.Dir.Path() / "charts", chart.Patient);
        const Names files = PlainFilesIn(folder);
        ASSERT_EQ(files.size(), 1u);
        Names pages = {"", ""};
        pages.insert(pages.end(), chart.Pages.begin(), chart.Pages.end());
        EXPECT_EQ(RenderedPages(folder / files[0], originals), pages);
    }
    std::vector<Names> reviewed;
    for (const auto& e : fs::directory_iterator(scan / "review")) {
        Names files = PlainFilesIn(e.path());
        std::erase(files, "reason.txt");
        reviewed.push_back(files);
    }
    std::sort(reviewed.begin(), reviewed.end());
    EXPECT_EQ(reviewed, (std::vector<Names>{
                            {"Scan_0001.jpg"},
                            {"Scan_0007.jpg", "Scan_0008.png", "Scan_0009.jpg", "Scan_0010.tif"},
                            {"Scan_0014.jpg", "Scan_0015.jpg", "Scan_0016.jpg", "Scan_0017.dcm"},
                        }));
}

} // namespace
} // namespace pendlar::test
