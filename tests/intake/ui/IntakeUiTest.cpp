// The intake panels as the person uses them: the thumbnail view under the mouse, captions
// typed in place, the QR frame dragged on the first page, and the intake dialogs.
#include "IntakeStation.h"

#include "intake/ui/BigImageUnit.h"
#include "intake/ui/DeleteWarningUnit.h"
#include "intake/ui/PageCheckView.h"
#include "intake/ui/QRFrameImage.h"
#include "intake/ui/ReadSettingUnit.h"
#include "intake/ui/ScannerChooser.h"
#include "util/ui/RadioGroup.h"

#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

// Fontconfig keeps its caches until the process ends without freeing them.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this function for its suppressions; each line "leak:<pattern>" silences
    // leaks whose stack passes through a matching module.
    return "leak:libfontconfig\n";
}

namespace pendlar {
namespace {

// QApplication holds on to argc and argv, so they live at namespace scope for the whole process;
// the application made in SetUpTestSuite is never deleted.
int argc = 1;
char arg0[] = "intake_ui_tests";
char* argv[] = {arg0, nullptr};

class IntakeUi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // SetUpTestSuite runs once per suite, and the check keeps a second QApplication from being
        // made when another suite already made one.
        if (!QApplication::instance()) {
            // No display is needed: the windows render off screen.
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            new QApplication(argc, argv);
        }
    }
    test::TempDir dir;
    std::unique_ptr<IntakeStation> station;

    // Each test starts with an empty scan folder and a new station, shown so that the views get
    // real geometry.
    void SetUp() override {
        std::filesystem::create_directories(dir.Path() / "scan");
        station = std::make_unique<IntakeStation>(dir.Sjis("scan"));
        station->Tabs.show();
    }
    void Page(const std::string& name, int number) {
        SaveQImage(ChartPage(number), dir.Path() / "scan" / name);
    }
    QListWidget& View() { return *station->Panels->ListView1; }
    QStringList Captions() {
        QStringList out;
        for (int i = 0; i < View().count(); ++i)
            out << View().item(i)->text();
        return out;
    }
    // The click goes to the viewport at the centre of the item's rectangle, which is in viewport
    // coordinates.
    void Click(int item, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
        const QPoint at = View().visualItemRect(View().item(item)).center();
        QTest::mouseClick(View().viewport(), button, keys, at);
    }
};

TEST_F(IntakeUi, FolderIntakeFillsTheViewInNameOrderOrReversed) {
    Page("p1.jpg", 1);
    Page("p2.jpg", 2);
    Page("p10.jpg", 10);
    // Plain string order puts p10 between p1 and p2, so Sequence 0 gives p1, p10, p2 and Sequence
    // 1 the reverse, p2, p10, p1; p10 is second either way. The second read replaces the first, so
    // the count stays 3.
    for (int sequence : {0, 1}) {
        station->Settings.Sequence = sequence;
        station->Intake().ScannerReadClick(false);
        ASSERT_EQ(View().count(), 3);
        const auto& pages = station->Intake().Pages();
        EXPECT_EQ(pages[0].Path, sequence == 0 ? "p1.jpg" : "p2.jpg");
        EXPECT_EQ(pages[1].Path, "p10.jpg");
        // Nothing in this test sets ImSize, so these are the icons at the default size.
        EXPECT_EQ(View().iconSize(), QSize(64, 64));
    }
}

TEST_F(IntakeUi, CaptionsTypedInPlaceAreCutAndAltRightDeletesTheSelectedPage) {
    for (int i = 0; i < 4; ++i)
        Page(std::string(1, static_cast<char>('a' + i)) + ".png", i + 1);
    station->Intake().ScannerReadClick(false);
    ASSERT_EQ(View().count(), 4);
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
        View().item(i)->setText(names[i]);
    // The cut happens as the text is set, and the page list's caption follows it: 18 single-byte
    // letters are kept, or 9 of these kanji, which take two bytes each in Shift JIS.
    View().item(0)->setText("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(View().item(0)->text(), "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(station->Intake().Pages()[0].Caption, "ABCDEFGHIJKLMNOPQR");
    View().item(0)->setText(QString::fromUtf8("一二三四五六七八九十"));
    EXPECT_EQ(View().item(0)->text(), QString::fromUtf8("一二三四五六七八九"));
    View().item(0)->setText("A");

    Click(1, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(station->Intake().SelectedPage(), 1);
    // The pointer is over D, but Alt with the right button deletes the selected page, B, so A, C,
    // D remain.
    Click(3, Qt::RightButton, Qt::AltModifier);
    EXPECT_EQ(Captions(), (QStringList{"A", "C", "D"}));

    // The drop rules rewrite the view from the page list.
    station->Intake().ListView1StartDrag();
    // With row 0 dragged and a drop index of -1, A goes to the end: A, C, D becomes C, D, A.
    station->Intake().ListView1DragOver(true, 0);
    station->Intake().ListView1DragDrop(-1);
    EXPECT_EQ(Captions(), (QStringList{"C", "D", "A"}));
}

// The highlight is the selected page, the one a delete takes: the right button opens the
// viewer or the editor on the page under the pointer, or deletes the selected page, and
// leaves the highlight where the selection is; the arrow keys move both together.
TEST_F(IntakeUi, RightButtonActionsLeaveTheHighlightOnTheSelectedPage) {
    for (int i = 0; i < 5; ++i)
        Page(std::string(1, static_cast<char>('a' + i)) + ".png", i + 1);
    auto highlighted = [&] {
        std::vector<int> rows;
        for (QListWidgetItem* it : View().selectedItems())
            rows.push_back(View().row(it));
        return rows;
    };
    // An intake selects the first page, whichever was selected before.
    for (int before : {-1, 3}) {
        // A selection of -1 names no page and 3 names page D; in both cases the read leaves row 0
        // highlighted.
        station->Intake().SetSelectedPage(before);
        station->Intake().ScannerReadClick(false);
        EXPECT_EQ(highlighted(), std::vector<int>{0}) << before;
    }
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i)
        View().item(i)->setText(names[i]);
    Click(1, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(station->Intake().SelectedPage(), 1);

    TBigImageForm viewer;
    // The station's viewer is replaced by one local to the test, so the queued call below can
    // reach it.
    station->Panels->BigImageForm = &viewer;
    int viewed = 0;
    std::vector<int> edited;
    station->Panels->OnOpenPageEditor = [&](int index) { edited.push_back(index); };
    struct Case {
        Qt::KeyboardModifier Keys;
        int Item;
        QStringList Captions;
    } cases[] = {{Qt::ControlModifier, 3, {"A", "B", "C", "D", "E"}},
                 {Qt::ShiftModifier, 4, {"A", "B", "C", "D", "E"}},
                 {Qt::AltModifier, 4, {"A", "C", "D", "E"}}};
    // Ctrl over row 3 views D, Shift over row 4 edits E, and Alt over row 4 deletes the selected
    // B, not E; in every case the selection, the highlight and the current row stay at 1.
    for (const Case& c : cases) {
        // The zero-delay call runs only once an event loop turns; Ctrl opens the viewer, whose
        // loop runs it, and the reject lets the click return. The Shift and Alt cases open no
        // viewer, which is why viewed ends at 1.
        QTimer::singleShot(0, &viewer, [&] {
            ++viewed;
            viewer.reject();
        });
        Click(c.Item, Qt::RightButton, c.Keys);
        EXPECT_EQ(Captions(), c.Captions) << c.Keys;
        EXPECT_EQ(station->Intake().SelectedPage(), 1) << c.Keys;
        EXPECT_EQ(highlighted(), std::vector<int>{1}) << c.Keys;
        EXPECT_EQ(View().currentRow(), 1) << c.Keys;
    }
    EXPECT_EQ(viewed, 1);
    EXPECT_EQ(edited, std::vector<int>{4});

    // After the Alt delete the rows are A, C, D, E, so the right arrow moves both highlight and
    // selection to D at row 2, and the menu delete takes D.
    QTest::keyClick(View().viewport(), Qt::Key_Right);
    EXPECT_EQ(highlighted(), std::vector<int>{2});
    station->Intake().PageDeleteMenuClick();
    EXPECT_EQ(Captions(), (QStringList{"A", "C", "E"}));
    // The last page deleted: the selection names no page, and nothing is highlighted.
    station->Intake().PageDeleteMenuClick();
    EXPECT_EQ(Captions(), (QStringList{"A", "C"}));
    EXPECT_TRUE(highlighted().empty());
}

// The caption of the selected page stands out from the cell behind it (at least 4.5 : 1, the
// contrast asked of small text), as the captions of the other pages do.
TEST_F(IntakeUi, CaptionOfTheSelectedPageIsReadable) {
    Page("a.png", 1);
    Page("b.png", 2);
    station->Intake().ScannerReadClick(false);
    View().item(0)->setText(QString::fromUtf8("表紙"));
    View().item(1)->setText(QString::fromUtf8("表紙"));
    Click(0, Qt::LeftButton, Qt::NoModifier);
    const QImage shot = View().viewport()->grab().toImage();
    auto luminance = [](QRgb c) {
        auto lin = [](int v) {
            const double s = v / 255.0;
            // sRGB channel values are made linear before the relative luminance is weighted, so
            // mid grey 128 counts as about 0.22, not 0.5.
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
    };
    for (int item : {0, 1}) {
        // The strip under the thumbnail, where the caption is written.
        const QRect cell = View().visualItemRect(View().item(item));
        // The strip starts 4 pixels below the icon to skip the thumbnail, and it keeps 2 pixels
        // clear of each side to skip the cell's border.
        const int top = cell.top() + View().iconSize().height() + 4;
        std::map<QRgb, int> counts;
        for (int y = top; y < cell.bottom() - 1; ++y)
            for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
                ++counts[shot.pixel(x, y)];
        ASSERT_FALSE(counts.empty());
        // The most frequent colour in the strip is taken as the cell's background.
        const QRgb background =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                return a.second < b.second;
            })->first;
        // Starting at 1, the ratio of a colour with itself, best becomes the highest contrast of
        // any strip colour against the background; black on white gives (1 + 0.05) / (0 + 0.05) =
        // 21.
        double best = 1;
        for (const auto& [colour, n] : counts) {
            const double a = luminance(colour), b = luminance(background);
            best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
        }
        EXPECT_GE(best, 4.5) << (item == 0 ? "selected" : "not selected");
    }
}

TEST_F(IntakeUi, FrameDraggedWithTheMouseIsXoredOntoThePage) {
    Page("a.png", 1);
    station->Intake().ScannerReadClick(false);
    station->Tabs.setCurrentWidget(station->Panels->QRwaku);
    QRFrameImage& image = *station->Panels->Image3;
    ASSERT_EQ(image.Page().size(), QSize(620, 877));
    const QRgb before = image.Page().pixel(100, 10);

    // The drag runs from (10, 10) through (60, 60) to (200, 150), so (100, 10) and (60, 10) lie on
    // the top edge of the final frame, while (100, 60) lies inside it, off its edges.
    QTest::mousePress(&image, Qt::LeftButton, {}, QPoint(10, 10));
    // The move is built by hand so that it carries the left button as held, as in a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), image.mapToGlobal(QPointF(60, 60)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&image, &move);
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_TRUE(station->Intake().Frame().Defined());
    EXPECT_EQ(image.Page().pixel(100, 10), before ^ 0x00FFFFFFu) << "top edge inverted";
    // Only the colour bits are compared, since ~before also flips the alpha byte.
    EXPECT_EQ(image.Page().pixel(60, 10) & 0xFFFFFF, ~before & 0xFFFFFF);
    EXPECT_EQ(image.Page().pixel(100, 60), ChartPage(1).pixel(100, 60)) << "old frame erased";

    // A drag from lower right to upper left defines no frame, puts the hint into status pane 1,
    // and takes the previous frame's inversion off the page.
    QTest::mousePress(&image, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(station->Intake().Frame().Defined());
    EXPECT_EQ(station->Ui.Status[1], SjisOf("*** 左上から右下へドラッグして下さい。"));
    EXPECT_EQ(image.Page().pixel(100, 10), before) << "the previous frame is gone";
}

TEST_F(IntakeUi, PatientCheckShowsTwoPagesSideBySide) {
    Page("a.png", 1);
    Page("b.png", 2);
    station->Settings.IdNoGet = 2;
    station->Intake().ScannerReadClick(false);
    station->Tabs.setCurrentWidget(station->Panels->Kanjakakunin);
    QWidget* tab = station->Panels->Kanjakakunin;
    const int half = tab->width() / 2;
    // The halves have one-pixel margins: a tab 800 wide gives Image1 398 pixels from x 1, and
    // Image2 starting at x 401.
    EXPECT_EQ(station->Panels->Image1->geometry(), QRect(1, 1, half - 2, tab->height() - 2));
    EXPECT_EQ(station->Panels->Image2->geometry().left(), half + 1);
    EXPECT_TRUE(station->Panels->Image2->isVisible());
    EXPECT_FALSE(station->Panels->Image1->pixmap().isNull());
}

// A scanner with one flatbed device that never fails: Acquire ignores the device and the callback
// and returns a blank 30 x 20 grey bitmap.
struct OneDeviceScanner : ScannerSource {
    std::vector<ScannerDevice> ListDevices(std::string*) override {
        return {{"fake:0", "Acme", "Flatbed", "flatbed scanner"}};
    }
    AcquireResult Acquire(const std::string&, Bitmap& image, const std::function<void()>&,
                          std::string*) override {
        image = Bitmap(30, 20, PixelFormat::Bits8);
        return AcquireResult::Acquired;
    }
};

TEST_F(IntakeUi, MainWindowControlsRunTheCommands) {
    QWidget pagekakunin, qrwaku;
    QLabel image1, image2;
    QPushButton openNew, openAdd;
    QAction twainSource(nullptr), twainRead(nullptr), clear(nullptr), redisp(nullptr);
    IntakePanels& p = *station->Panels;
    // AttachTo places the list view into the page-check widget passed here, in place of the
    // station's tab.
    p.AttachTo(&pagekakunin, &qrwaku, &image1, &image2);
    EXPECT_EQ(p.ListView1->parentWidget(), &pagekakunin);
    IntakeCommands c;
    c.ScannerOpenNew = &openNew;
    c.ScannerOpenAdd = &openAdd;
    c.TwainSourceMenu = &twainSource;
    c.TwainReadMenu = &twainRead;
    c.ScanFolderClear = &clear;
    c.PageRedispMenu = &redisp;
    p.ConnectCommands(c);
    OneDeviceScanner scanner;
    p.SetScanner(&scanner);
    p.DeviceChooser = [](const std::vector<ScannerDevice>& d) -> std::optional<int> {
        return d.empty() ? std::nullopt : std::optional<int>(0);
    };
    p.SaveChooser = [this](const FileDialogSpec&) -> std::optional<ImageSaveChoice> {
        return ImageSaveChoice{dir.Sjis("scan/scan1"), 4};
    };
    p.ClearConfirmer = [](const std::string&) { return true; };

    // The read action stays disabled until a device is chosen, and DeviceChooser here always picks
    // the first one listed.
    EXPECT_FALSE(twainRead.isEnabled());
    twainSource.trigger();
    EXPECT_TRUE(twainRead.isEnabled());
    twainRead.trigger();
    // The save choice names scan/scan1 with index 4, and the page is expected as scan1.png in the
    // scan folder.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "scan" / "scan1.png"));
    openNew.click();
    EXPECT_EQ(View().count(), 1);
    openAdd.click();
    // Adding the same folder again gives no second copy of its one page.
    EXPECT_EQ(View().count(), 1);
    redisp.trigger();
    EXPECT_EQ(View().count(), 1);
    // ClearConfirmer agrees, so clearing empties the view and deletes the saved file.
    clear.trigger();
    EXPECT_EQ(View().count(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "scan" / "scan1.png"));
}

TEST_F(IntakeUi, FullSizeViewerShowsNoPictureOfAnotherPage) {
    Page("p1.jpg", 1);
    test::WriteFile(dir.Path() / "scan" / "p2.dcm", "not for the imaging library");
    TBigImageForm viewer;
    ASSERT_TRUE(viewer.LoadPage(dir.Sjis("scan/p1.jpg")));
    EXPECT_FALSE(viewer.Image1->pixmap().isNull());
    // A failed load clears the picture that p1 left, so no other page's picture stays on show, and
    // it reports the failure in the status bar.
    EXPECT_FALSE(viewer.LoadPage(dir.Sjis("scan/p2.dcm")));
    EXPECT_TRUE(viewer.Image1->pixmap().isNull());
    EXPECT_EQ(viewer.StatusBar1->currentMessage(),
              QString::fromUtf8("ファイルを開くことができません。"));
}

TEST_F(IntakeUi, ReadSetRoundTripAndEnablingRules) {
    TReadSet dialog;
    ReadSettings v;
    v.ScannerDir = dir.Sjis("scan");
    v.IdNoGet = 1;
    v.DicomType = false;
    v.ImSize = 3;
    v.IdNoPosition = 5;
    v.BatchSplit = true;
    v.BatchSubNo = 1;
    dialog.Load(v);
    // The dialog shows the folder as a native path, not in its Shift JIS form.
    EXPECT_EQ(dialog.ScanPathDisp->text().toStdString(), (dir.Path() / "scan").string());
    // IdNoGet 1 enables the position spin and makes the QR spin read-only; IdNoGet 0 reverses
    // both.
    EXPECT_TRUE(dialog.PosSpin->isEnabled());
    EXPECT_TRUE(dialog.QRSpin->isReadOnly());
    EXPECT_FALSE(dialog.DicomTextBox->isEnabled());
    ReadSettings back;
    dialog.Store(back);
    EXPECT_EQ(back.ScannerDir, v.ScannerDir);
    EXPECT_EQ(back.IdNoGet, 1);
    EXPECT_EQ(back.ImSize, 3);
    EXPECT_EQ(back.IdNoPosition, 5);
    EXPECT_FALSE(back.DicomType);
    EXPECT_TRUE(back.BatchSplit);
    EXPECT_EQ(back.BatchSubNo, 1);

    v.IdNoGet = 0;
    dialog.Load(v);
    EXPECT_FALSE(dialog.PosSpin->isEnabled());
    EXPECT_FALSE(dialog.QRSpin->isReadOnly());
    dialog.DicomBox->click();
    EXPECT_TRUE(dialog.DicomTextBox->isEnabled());
    // The sub-number policy matters only for a stack.
    EXPECT_TRUE(dialog.BatchSubRadio->isEnabled());
    dialog.BatchCheck->click();
    // Unchecking the stack option disables the sub-number choice, and Store then records
    // BatchSplit as false.
    EXPECT_FALSE(dialog.BatchSubRadio->isEnabled());
    dialog.Store(back);
    EXPECT_FALSE(back.BatchSplit);

    TDeleteWarningForm warning;
    // The cancel is queued for the loop that Execute runs, so Execute returns false, and its label
    // still shows the folder as a native path.
    QTimer::singleShot(0, &warning, [&] { warning.CancelBtn->click(); });
    EXPECT_FALSE(warning.Execute(dir.Sjis("scan")));
    EXPECT_EQ(warning.FileDirLabel->text().toStdString(), (dir.Path() / "scan").string());

    ScannerChooser chooser;
    chooser.Fill({{"test:0", "Noname", "frontend-tester", "virtual device"}});
    EXPECT_EQ(chooser.DeviceList->count(), 1);
}

} // namespace
} // namespace pendlar
