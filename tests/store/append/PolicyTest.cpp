/*
 * Drives SecurityPolicyFlows end to end against real PDF files. The fixture wires the desk's
 * context hooks to the flows, so a chart save goes through ApplySecurityPolicy and ChartPasswords.
 * A ScriptedChooser plays the policy dialog, and a list records each minimize and restore of the
 * main window. Results are checked from outside with qpdf and page text, and also through status
 * lines, message boxes, error logs and the flows' State, which holds whether a policy is ready and
 * which one.
 */
#include "store/SecurityPolicyFlows.h"

#include "FilingDesk.h"
#include "SmallPdf.h"

#include "util/FileSystem.h"
#include "util/Profile.h"
#include "util/Sjis.h"

#include <gtest/gtest.h>

namespace pendlar {
namespace {

using test::FilingDesk;
using test::PageLabels;

// The person at the policy window: answers from a list (nullopt: Cancel), counted.
class ScriptedChooser : public SecurityPolicyChooser {
public:
    std::vector<std::optional<SecurityPolicy>> Answers;
    int Asked = 0;
    // Hands out Answers in order. Once they run out, each call returns nullopt, like Cancel, and
    // is still counted, so Asked shows every time the dialog was reached.
    std::optional<SecurityPolicy> ChooseSecurityPolicy() override {
        return Asked < static_cast<int>(Answers.size()) ? Answers[static_cast<std::size_t>(Asked++)]
                                                        : (++Asked, std::nullopt);
    }
};

class ThrowingDoc : public CAcroPDDoc {
public:
    // Every open throws, so preparing through this document reaches the error path checked at the
    // end of the preparing test.
    bool Open(const std::string&, const std::vector<std::string>&) override {
        throw EAcrobatError("no layer");
    }
};

class PolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The checks shell out to these programs, so the suite is skipped rather than failed where
        // they are absent.
        if (!test::HaveProgram("qpdf") || !test::HaveProgram("pdftotext") ||
            !test::HaveProgram("python3"))
            GTEST_SKIP() << "qpdf, pdftotext or python3 missing";
        // Points the profile at the temporary folder; TearDown clears it so later tests do not
        // inherit it.
        SetProfileDir(desk_.Dir.Path().string());
        policyFile_ = desk_.Dir.Path() / "Policy.pdf";
        // A valid one-page policy file, so preparing succeeds unless a test replaces it.
        test::WriteSmallPdf(policyFile_, "P", 1);
        desk_.Settings.PolicyUse = true;
        desk_.Settings.PolicyHelpFile = Sjis(policyFile_);
        desk_.Settings.FolderClear = false;
        desk_.Settings.FirstPage = true;
        desk_.Settings.PdfInsType = 1;
        // Each minimize and restore request is recorded as true or false, so tests can check that
        // they come in pairs.
        flows_.MinimizeMainWindow = [this](bool m) { minimized_.push_back(m); };
        // Routes the desk's save path into the flows under test, so desk_.Save() applies the held
        // or freshly chosen policy.
        desk_.Context.ApplySecurityPolicy = [this](const std::string& p) {
            return flows_.ApplySecurityPolicy(p);
        };
        desk_.Context.ChartPasswords = [this] { return flows_.ChartPasswords(); };
    }
    void TearDown() override { SetProfileDir(""); }

    static std::string Sjis(const std::filesystem::path& p) {
        return FileNameToSjisPath(p.string());
    }
    // Prepares from the current policy file and converts the Shift-JIS status it returns to UTF-8
    // for comparison with literal text.
    std::string Prepare() { return SjisToUtf8(flows_.PrepareSecurityPolicy(Sjis(policyFile_))); }

    FilingDesk desk_;
    ScriptedChooser chooser_;
    // Built from desk_ and chooser_, which are declared above it. Members initialize in
    // declaration order, so moving this line up would hand it unbuilt objects.
    SecurityPolicyFlows flows_{desk_.Settings, desk_.Logs, desk_.Ui, chooser_};
    std::filesystem::path policyFile_;
    std::vector<bool> minimized_;
};

TEST_F(PolicyTest, AddedChartIsEncryptedWithTheChosenPolicy) {
    // As the expected lines show, the four flags map to high-resolution printing, extraction,
    // modifying other content and modifying annotations. The two cases flip each flag and differ
    // in whether a user password is set.
    struct Case {
        SecurityPolicy Policy;
        std::vector<std::string> Shown;
    } cases[] = {
        {{"user", "owner", false, true, true, false},
         {"R = 6", "print high resolution: not allowed", "extract for any purpose: allowed",
          "modify other: allowed", "modify annotations: not allowed"}},
        {{"", "owner", true, false, false, true},
         {"R = 6", "print high resolution: allowed", "extract for any purpose: not allowed",
          "modify other: not allowed", "modify annotations: allowed"}},
    };
    int sub = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("user password '" + c.Policy.UserPassword + "'");
        FilingDesk& d = desk_;
        // Clears any held policy and the answer count, so each case asks the chooser exactly once
        // on its own.
        flows_.State = {};
        chooser_.Asked = 0;
        chooser_.Answers = {c.Policy};
        // A new sub-number per case gives each case its own chart file for the same patient.
        const std::string chart = d.PutChart(1234567, sub);
        test::WriteSmallPdf(FsPath(chart), "B", 2);
        d.Confirm("1234567");
        d.Select(std::to_string(sub++));
        ASSERT_EQ(d.State.Mode, ChartFilingMode::Add);
        // Scans a page only when intake is empty, so Save has something to add.
        if (d.Intake.Pages().empty())
            d.ScanPages(1);
        d.Save();
        d.Save(); // the second add opens the protected chart with the held policy
        EXPECT_EQ(SjisToUtf8(d.Ui.Status[1]), "保存しました。");
        // One question over two saves shows that the second save reused the policy held in State.
        EXPECT_EQ(chooser_.Asked, 1);
        const std::filesystem::path file = FsPath(chart);
        const std::string owner = "--password=" + c.Policy.OwnerPassword;
        std::string shown;
        // Reads the encryption report with the owner password; each expected line must appear in
        // it.
        test::RunCommand("qpdf --show-encryption " + owner + " '" + file.string() + "'", &shown);
        for (const std::string& line : c.Shown)
            EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
        EXPECT_TRUE(test::QpdfChecks(file, owner));
        // The two written pages, followed by two added pages that carry no text.
        const std::vector<std::string> pages = {"B1", "B2", "", ""};
        if (c.Policy.UserPassword.empty()) {
            EXPECT_EQ(PageLabels(file), pages);
        } else {
            // With a user password the text cannot be read without it, so the plain read yields
            // nothing and the read with -upw gives every page.
            EXPECT_TRUE(PageLabels(file).empty());
            EXPECT_EQ(PageLabels(file, "-upw user"), pages);
        }
    }
}

TEST_F(PolicyTest, PreparingReportsEachOutcomeAndNeverReplacesAHeldPolicy) {
    const SecurityPolicy chosen{"", "owner", true, true, true, true};
    // The third answer is never used: once a policy is held, preparing reports it as ready without
    // asking.
    chooser_.Answers = {std::nullopt, chosen, SecurityPolicy{"x", "y", true, true, true, true}};
    EXPECT_EQ(Prepare(), "ポリシーの準備がキャンセルされました。");
    EXPECT_FALSE(flows_.State.PolicyReady);
    EXPECT_EQ(Prepare(), "ポリシーの準備ができました。");
    EXPECT_TRUE(flows_.State.PolicyReady);
    EXPECT_EQ(Prepare(), "ポリシーは用意されています。");
    EXPECT_EQ(chooser_.Asked, 2);
    EXPECT_EQ(flows_.State.Policy, chosen);

    // A broken policy file fails preparation and clears the ready flag, yet the held policy is
    // kept.
    test::WriteFile(policyFile_, "not a pdf");
    EXPECT_EQ(Prepare(), "ポリシーの準備に失敗しました。(使用したファイルを確認してください。)");
    EXPECT_FALSE(flows_.State.PolicyReady);
    EXPECT_EQ(flows_.State.Policy, chosen);

    // A policy file whose own security is locked cannot carry a policy.
    test::WriteSmallPdf(policyFile_, "P", 1);
    {
        CAcroPDDoc doc;
        ASSERT_TRUE(doc.Open(Sjis(policyFile_)));
        // Locks the policy file's own security with an owner password, so preparing cannot take a
        // policy from it.
        doc.EncryptUsingPolicy({"", "locked", true, true, true, true});
        ASSERT_TRUE(doc.Save(33, Sjis(policyFile_)));
    }
    EXPECT_EQ(Prepare(), "ポリシー設定は不可能です。");
    EXPECT_FALSE(flows_.State.PolicyReady);

    // Without a usable layer the message is shown and the text stays as it was.
    flows_.AcroPDDoc3 = std::make_unique<ThrowingDoc>();
    // With the throwing document, preparing gives the same impossible status and also shows a
    // Yes-only message and logs the install error.
    EXPECT_EQ(Prepare(), "ポリシー設定は不可能です。");
    ASSERT_FALSE(desk_.Ui.Messages.empty());
    EXPECT_EQ(SjisToUtf8(desk_.Ui.Messages.back().Text),
              "Acrobatがインストールされていません。\n処理を停止します。");
    EXPECT_EQ(desk_.Ui.Messages.back().Buttons, MsgButtons::Yes);
    EXPECT_EQ(desk_.Logs.Error.Lines().back(), "*** Acrobat Install Error");
}

TEST_F(PolicyTest, ApplyWithoutPolicyFileSavesUnprotectedAndSaysSo) {
    const std::filesystem::path chart = desk_.Dir.Path() / "chart.pdf";
    test::WriteSmallPdf(chart, "B", 2);
    const std::string before = test::ReadFile(chart);
    desk_.Settings.PolicyHelpFile = Sjis(desk_.Dir.Path() / "gone.pdf");
    // A missing policy file returns false and leaves the chart bytes untouched, but still gives a
    // message, a log line and a status.
    EXPECT_FALSE(flows_.ApplySecurityPolicy(Sjis(chart)));
    EXPECT_EQ(SjisToUtf8(desk_.Ui.Messages.back().Text),
              "ポリシー設定に失敗しました。\nPolicy file?");
    EXPECT_EQ(desk_.Logs.Error.Lines().back(), "** Write Policy File can not find Error");
    EXPECT_EQ(SjisToUtf8(desk_.Ui.Status[1]), "ポリシーファイルが見つかりません。");
    EXPECT_EQ(test::ReadFile(chart), before);

    // A cancelled choice leaves the file as it is; the next write asks again.
    desk_.Settings.PolicyHelpFile = Sjis(policyFile_);
    chooser_.Answers = {std::nullopt, SecurityPolicy{"", "o", true, true, true, true}};
    // A cancelled choice still returns true but writes nothing. Nothing is held, so the next call
    // asks again and protects the file.
    EXPECT_TRUE(flows_.ApplySecurityPolicy(Sjis(chart)));
    EXPECT_EQ(test::ReadFile(chart), before);
    EXPECT_EQ(SjisToUtf8(desk_.Ui.Status[1]), "ポリシーの準備がキャンセルされました。");
    EXPECT_TRUE(flows_.ApplySecurityPolicy(Sjis(chart)));
    EXPECT_EQ(chooser_.Asked, 2);
    EXPECT_NE(test::ReadFile(chart), before);
    // There is one minimize and restore pair for each call that reached the chooser; the
    // missing-file call added none.
    EXPECT_EQ(minimized_, (std::vector<bool>{true, false, true, false}));

    desk_.Settings.PolicyUse = false;
    const std::string protectedBytes = test::ReadFile(chart);
    // With PolicyUse off, applying succeeds without touching the already protected bytes.
    EXPECT_TRUE(flows_.ApplySecurityPolicy(Sjis(chart)));
    EXPECT_EQ(test::ReadFile(chart), protectedBytes);
}

TEST_F(PolicyTest, MenuChoosesTheFileAndPrepares) {
    chooser_.Answers = {SecurityPolicy{"", "o", true, true, true, true}};
    desk_.Settings.PolicyHelpFile = Sjis(desk_.Dir.Path() / "old" / "Policy.pdf");
    desk_.Ui.FileAnswers = {std::nullopt, Sjis(policyFile_)};
    flows_.PolicySetMenuClick(); // cancelled: nothing changes
    EXPECT_EQ(chooser_.Asked, 0);
    flows_.PolicySetMenuClick();
    ASSERT_EQ(desk_.Ui.FileDialogs.size(), 2u);
    EXPECT_EQ(SjisToUtf8(desk_.Ui.FileDialogs[1].Title), "ポリシーを開く");
    EXPECT_EQ(desk_.Ui.FileDialogs[1].Filter, "PDF|*.pdf");
    // The first dialog opens in the folder of the previous policy file, with a trailing slash.
    EXPECT_EQ(desk_.Ui.FileDialogs[0].InitialDir, Sjis(desk_.Dir.Path() / "old") + "/");
    // The chosen file is stored in settings and prepared at once, behind one minimize and restore
    // pair.
    EXPECT_EQ(desk_.Settings.PolicyHelpFile, Sjis(policyFile_));
    EXPECT_EQ(SjisToUtf8(desk_.Ui.Status[1]), "ポリシーの準備ができました。");
    EXPECT_EQ(minimized_, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace pendlar
