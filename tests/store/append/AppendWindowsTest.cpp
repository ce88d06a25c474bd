/*
 * Exercises two Qt dialogs on the offscreen platform. TAppendSetForm edits the append settings and
 * stores them only when Ok passes its checks; TPolicyForm returns a SecurityPolicy, or nothing on
 * Cancel. Modal runs are driven by QTimer::singleShot callbacks queued just before Execute or
 * ChooseSecurityPolicy. They fire inside the dialog's own event loop, where they set fields and
 * click buttons.
 */
#include "settings/Registory.h"
#include "store/ui/AppendSetUnit.h"
#include "store/ui/PolicyUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

// Fontconfig keeps its caches until the process ends; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\n";
}

namespace pendlar {
namespace {

class AppendWindows : public ::testing::Test {
protected:
    // One QApplication serves the whole suite and is never deleted. argc and argv are static
    // because Qt keeps referring to them for the application's lifetime.
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            // Passing 0 as the last argument keeps a platform already set in the environment.
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            static int argc = 1;
            static char name[] = "store_append_ui_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

TEST_F(AppendWindows, AppendSettingsAreStoredOnlyWhenOkPasses) {
    TRegistory settings;
    settings.PdfHeader = false;
    settings.PdfImage = true;
    settings.PdfKeyWord = false;
    settings.PdfInsType = 5; // anything but 0 shows as "最後に追加"
    settings.KeyWordUse = false;
    TAppendSetForm form;
    form.LoadFrom(settings);
    // Index 1 is the end position, shown for any PdfInsType other than 0.
    EXPECT_EQ(form.AppendType->ItemIndex(), 1);

    // Each step sets the checks and the insertion index, clicks Ok, and names the expected error
    // text.
    struct Step {
        bool Head, Scan, Key;
        int Type;
        const char* Error; // "" when Ok closes the window
    } steps[] = {
        {false, false, false, 0, "設定無しエラー"},
        {true, false, false, -1, "挿入設定エラー"},
        {false, false, true, 0, "キーワード設定エラー"},
        {true, false, false, 0, ""},
    };
    for (const Step& s : steps) {
        form.HeadCheck->setChecked(s.Head);
        form.ScanCheck->setChecked(s.Scan);
        form.KeyCheck->setChecked(s.Key);
        form.AppendType->SetItemIndex(s.Type);
        // Reset before every click, so an Accepted result can only come from this click.
        form.setResult(QDialog::Rejected);
        form.OkButtonClick();
        EXPECT_EQ(form.ErrLabel->text(), QString::fromUtf8(s.Error));
        // *s.Error is false only for the empty text, which is the accepted step.
        EXPECT_EQ(form.result(), *s.Error ? QDialog::Rejected : QDialog::Accepted);
    }

    // Execute stores on Ok and leaves the settings alone on Cancel.
    QTimer::singleShot(0, &form, [&] {
        form.ScanCheck->setChecked(false);
        form.CancelButton->click();
    });
    EXPECT_FALSE(form.Execute(settings));
    EXPECT_TRUE(settings.PdfImage);
    // PdfImage is still expected true although Scan was unchecked in the cancelled run, so that
    // edit does not carry into this run.
    QTimer::singleShot(0, &form, [&] {
        form.HeadCheck->setChecked(true);
        form.AppendType->SetItemIndex(0);
        form.OkButton->click();
    });
    EXPECT_TRUE(form.Execute(settings));
    EXPECT_TRUE(settings.PdfHeader);
    EXPECT_TRUE(settings.PdfImage);
    EXPECT_EQ(settings.PdfInsType, 0);
}

TEST_F(AppendWindows, PolicyWindowNeedsAnOwnerPasswordAndCancelIsTheNullPolicy) {
    TPolicyForm form;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("セキュリティポリシーの選択"));
    QTimer::singleShot(0, &form, [&] { form.CancelButton->click(); });
    // Cancel gives no policy.
    EXPECT_FALSE(form.ChooseSecurityPolicy());

    // Each refused Ok leaves the window open with an error shown, until both passwords are valid
    // and differ.
    QTimer::singleShot(0, &form, [&] {
        form.OkButton->click(); // no owner password: stays open
        EXPECT_FALSE(form.ErrLabel->text().isEmpty());
        form.OwnerPasswordEdit->setText("owner");
        form.OwnerConfirmEdit->setText("other");
        form.OkButton->click(); // confirmation differs: stays open
        EXPECT_FALSE(form.ErrLabel->text().isEmpty());
        form.UserPasswordEdit->setText("owner");
        form.OwnerConfirmEdit->setText("owner");
        form.OkButton->click(); // same as the user password: stays open
        EXPECT_TRUE(form.isVisible());
        form.UserPasswordEdit->setText(QString::fromUtf8("利用者"));
        form.PrintCheck->setChecked(false);
        form.AnnotCheck->setChecked(false);
        form.OkButton->click();
    });
    // ChooseSecurityPolicy returns only after the queued callback's final Ok closes the window.
    const std::optional<SecurityPolicy> policy = form.ChooseSecurityPolicy();
    ASSERT_TRUE(policy);
    EXPECT_EQ(*policy, (SecurityPolicy{"利用者", "owner", false, true, true, false}));
    // The password fields are emptied before returning.
    EXPECT_TRUE(form.OwnerPasswordEdit->text().isEmpty()) << "passwords are not kept in the window";
}

} // namespace
} // namespace pendlar
