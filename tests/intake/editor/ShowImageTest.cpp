// The page editor window, driven by synthetic mouse events: strokes land in the saved page
// where they were drawn, undo, the refusals to save, a page that cannot be loaded, and the
// values handed back to the page list.
#include "intake/codecs/ImageFile.h"
#include "intake/editor/ImageControl.h"
#include "intake/ui/ShowImageUnit.h"
#include "util/FileSystem.h"
#include "util/ScriptedUserInterface.h"
#include "util/Sjis.h"
#include "util/ui/QtText.h"

#include "TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace pendlar {
namespace {

// One QApplication serves the whole test process: it is built on the first call and never deleted.
// The offscreen platform must be set before it is built, and argc and argv are static because Qt
// keeps referring to them for the application's lifetime.
QApplication& App() {
    static int argc = 1;
    static char name[] = "intake_editor_ui_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::string Utf8(const QString& s) {
    return s.toStdString();
}

bool Dark(const Bitmap& b, int x, int y) {
    // Black ink; the red dot of the test page is not.
    const Rgb c = b.Pixel(x, y);
    return c.R < 128 && c.G < 128 && c.B < 128;
}

// Any dark pixel in the rectangle [x0, x1) × [y0, y1).
bool AnyDark(const Bitmap& b, int x0, int y0, int x1, int y1) {
    // Callers pass (x-1, y-1, x+2, y+2) to test the 3×3 block around a point, which allows a pixel
    // of difference in where a stroke lands; an empty rectangle finds nothing.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Dark(b, x, y))
                return true;
    return false;
}

// The application must exist before a widget is built, and a fresh window per test keeps tool,
// undo and zoom state from carrying over; being the last member, the window is destroyed before
// dir and ui.
struct Editor : ::testing::Test {
    Editor() {
        App();
        window = std::make_unique<TImageShow>(ui);
    }

    // A white page with a red dot at (50, 25), written as `name`.
    std::string MakePage(const std::string& name, int w = 200, int h = 150) {
        // Every byte is set to 255, which makes the page white; pages of 50×25 or smaller get no
        // dot, so the 30×20 undo page is plain white.
        Bitmap page(w, h);
        std::fill(page.Data().begin(), page.Data().end(), std::uint8_t{255});
        if (w > 50 && h > 25)
            page.SetPixel(50, 25, Rgb{220, 0, 0});
        const std::string path = dir.Sjis(name);
        EXPECT_TRUE(SaveImageFile(page, path));
        return path;
    }

    // Zoom step 5 shows the page at 1.00, so window points are image pixels; the window is shown
    // so that visibility checks on its widgets mean something.
    void Open(const std::string& path, int zoomStep = 5) {
        window->Open(path, "", {}, zoomStep);
        window->show();
    }

    // The last move goes to the release point so the tool sees motion end where the button comes
    // up; with an empty via the pointer goes straight to the end.
    void Drag(QPoint from, std::initializer_list<QPoint> via, QPoint to) {
        QTest::mousePress(window->Image1, Qt::LeftButton, {}, from);
        for (QPoint p : via)
            QTest::mouseMove(window->Image1, p);
        QTest::mouseMove(window->Image1, to);
        QTest::mouseRelease(window->Image1, Qt::LeftButton, {}, to);
    }

    // A load failure is recorded as a test failure and yields an empty Bitmap; pages go through
    // ToRgb24 before Pixel or == compares them.
    Bitmap Saved(const std::string& path) {
        std::optional<Bitmap> b = LoadImageFile(path);
        EXPECT_TRUE(b.has_value());
        return b ? b->ToRgb24() : Bitmap();
    }

    std::string Status() const { return Utf8(window->StatusMessage->text()); }

    ScriptedUserInterface ui;
    test::TempDir dir;
    std::unique_ptr<TImageShow> window;
};

TEST_F(Editor, StrokesChangeTheSavedFileWhereTheyWereDrawn) {
    struct Case {
        const char* name;
        std::function<void(TImageShow&)> choose;
        QPoint from;
        std::vector<QPoint> via;
        QPoint to;
        std::vector<QPoint> inked; // must be dark in the saved page
        std::vector<QPoint> paper; // must stay white
    };
    // The points are on or off the shapes by construction: the final line from (20, 100) to (150,
    // 60) falls 40 in 130, so at x = 85 it is at y = 80, while (35, 110) and (75, 95) lie only on
    // the two rubber segments; the rectangle spans (30, 30)-(120, 90) and the ellipse (30,
    // 30)-(130, 90), so their middles and the box corner (32, 32) stay white.
    const std::vector<Case> cases = {
        {"pen",
         [](TImageShow& w) { w.PenBtn->click(); },
         {20, 20},
         {{40, 22}},
         {60, 20},
         {{30, 21}, {50, 21}},
         {{20, 60}, {100, 100}}},
        // The rubber line first goes down to (50, 120); only the final line may be left.
        {"line",
         [](TImageShow& w) { w.LineBtn->click(); },
         {20, 100},
         {{50, 120}, {100, 70}},
         {150, 60},
         {{85, 80}, {140, 64}},
         {{35, 110}, {75, 95}}},
        {"rectangle",
         [](TImageShow& w) { w.SquareBtn->click(); },
         {30, 30},
         {{60, 80}},
         {120, 90},
         {{75, 30}, {30, 60}, {120, 60}, {75, 90}},
         {{75, 60}, {45, 55}}},
        {"ellipse",
         [](TImageShow& w) { w.CurcleBtn->click(); },
         {30, 30},
         {{60, 50}},
         {130, 90},
         {{80, 30}, {30, 60}, {130, 60}},
         {{80, 60}, {32, 32}}},
    };
    // Each case saves to its own file, so strokes from earlier cases cannot reach its page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakePage(std::string(c.name) + ".png");
        Open(path);
        c.choose(*window);
        QTest::mousePress(window->Image1, Qt::LeftButton, {}, c.from);
        for (QPoint p : c.via)
            QTest::mouseMove(window->Image1, p);
        QTest::mouseMove(window->Image1, c.to);
        if (c.via.size() > 0 && std::string(c.name) != "pen") {
            // While dragging only the display shows the figure.
            EXPECT_NE(window->DisplayImage(), window->WorkingImage());
        }
        QTest::mouseRelease(window->Image1, Qt::LeftButton, {}, c.to);
        // Release commits the figure: undo becomes available and the display and working images
        // agree again.
        EXPECT_TRUE(window->UndoBtn->isEnabled());
        EXPECT_EQ(window->DisplayImage(), window->WorkingImage());

        // Saving writes back to the opened path; an empty status means no refusal was shown.
        window->ImageSaveBtn->click();
        EXPECT_EQ(Status(), "");
        EXPECT_TRUE(window->Result().Rewritten);
        const Bitmap saved = Saved(path);
        for (QPoint p : c.inked)
            EXPECT_TRUE(AnyDark(saved, p.x() - 1, p.y() - 1, p.x() + 2, p.y() + 2))
                << p.x() << "," << p.y();
        for (QPoint p : c.paper)
            EXPECT_FALSE(Dark(saved, p.x(), p.y())) << p.x() << "," << p.y();
    }
}

TEST_F(Editor, RubberLineFollowsThePointerAndLeavesOneLineInColourAndWidth) {
    const std::string path = MakePage("rubber.png");
    Open(path);
    const QImage original = window->WorkingImage();
    window->LineBtn->click();
    window->DotSizeBox->setCurrentIndex(4); // 極太
    EXPECT_EQ(window->LineWidth(), 5);
    window->SetCurrentColor(QColor(0, 0, 255));

    // Rubber lines invert the display, so the paper at (35, 110), on the segment toward (50, 120),
    // turns black rather than blue.
    QTest::mousePress(window->Image1, Qt::LeftButton, {}, QPoint(20, 100));
    QTest::mouseMove(window->Image1, QPoint(50, 120));
    EXPECT_EQ(window->DisplayImage().pixelColor(35, 110), QColor(Qt::black)); // inverted paper
    QTest::mouseMove(window->Image1, QPoint(150, 60));
    // The first rubber line is gone, the second one shows; the page itself is untouched.
    EXPECT_EQ(window->DisplayImage().pixelColor(35, 110), QColor(Qt::white));
    EXPECT_EQ(window->DisplayImage().pixelColor(85, 80), QColor(Qt::black));
    EXPECT_EQ(window->WorkingImage(), original);
    QTest::mouseRelease(window->Image1, Qt::LeftButton, {}, QPoint(150, 60));

    const QImage& drawn = window->WorkingImage();
    // Only on release is the line drawn into the page, in the chosen blue.
    EXPECT_EQ(drawn.pixelColor(85, 80), QColor(0, 0, 255));
    // Five pixels across where the line is almost level, the rest of the column paper.
    int blue = 0, white = 0;
    // Every pixel of column 85 is either blue or white, so the line has no blended edge; the red
    // dot at x = 50 is not in this column.
    for (int y = 0; y < drawn.height(); ++y) {
        blue += drawn.pixelColor(85, y) == QColor(0, 0, 255);
        white += drawn.pixelColor(85, y) == QColor(Qt::white);
    }
    EXPECT_EQ(blue, 5);
    EXPECT_EQ(white, drawn.height() - 5);
    EXPECT_EQ(drawn.pixelColor(35, 110), QColor(Qt::white));

    window->UndoBtn->click();
    EXPECT_EQ(window->WorkingImage(), original);
}

TEST_F(Editor, TextStampIsWrittenAtThePointOfRelease) {
    const std::string path = MakePage("stamp.png");
    Open(path, 7); // zoom 2.0: window point (100, 60) is image pixel (50, 30)
    window->StrBox->setEditText(Utf8Text("確認済"));
    QFont font = window->StrBox->font();
    font.setPixelSize(20);
    window->SetTextFont(font);
    // The set button switches to the Text tool; the preview carries the typed caption.
    window->StrSetBtn->click();
    EXPECT_EQ(window->CurrentTool(), TImageShow::Text);

    // The preview's font is the stamp's 20-pixel font scaled by the zoom of 2.0, giving 40.
    QTest::mousePress(window->Image1, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(window->TextDisplay->isVisible());
    EXPECT_EQ(window->TextDisplay->text(), Utf8Text("確認済"));
    EXPECT_EQ(window->TextDisplay->font().pixelSize(), 40); // preview at the zoom
    QTest::mouseMove(window->Image1, QPoint(100, 60));
    // The preview sits at the pointer's window position, not at the image pixel.
    EXPECT_EQ(window->TextDisplay->pos(), QPoint(100, 60));
    QTest::mouseRelease(window->Image1, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_FALSE(window->TextDisplay->isVisible());
    window->SaveMenu->trigger();

    const Bitmap saved = Saved(path);
    // Together these pin the stamp's top-left at the release point: ink in the block from (50,
    // 30), none in rows 0 to 28 and none in columns 0 to 48.
    EXPECT_TRUE(AnyDark(saved, 50, 30, 115, 52));
    EXPECT_FALSE(AnyDark(saved, 0, 0, 200, 29));  // nothing above the stamp
    EXPECT_FALSE(AnyDark(saved, 0, 30, 49, 150)); // nor left of it
}

TEST_F(Editor, MousePointsMapThroughTheZoomAndThePickerTakesTheColour) {
    Open(MakePage("pick.png"), 7);
    window->SpoitBtn->click();
    // At zoom 2.0 the window point is halved and the fraction dropped: (101, 51) gives (50, 25),
    // the red dot, and (99, 51) gives (49, 25), paper beside it.
    QTest::mouseClick(window->Image1, Qt::LeftButton, {}, QPoint(101, 51)); // pixel (50, 25)
    EXPECT_EQ(window->CurrentColor(), QColor(220, 0, 0));
    // Picking changes no pixel, so there is nothing to undo.
    EXPECT_FALSE(window->UndoBtn->isEnabled());
    QTest::mouseClick(window->Image1, Qt::LeftButton, {}, QPoint(99, 51)); // pixel (49, 25)
    EXPECT_EQ(window->CurrentColor(), QColor(255, 255, 255));
}

TEST_F(Editor, UndoRestoresTheImageBeforeTheLastStep) {
    const std::string path = MakePage("undo.png", 30, 20);
    Open(path);
    const QImage original = window->WorkingImage();

    window->LineBtn->click();
    Drag({2, 2}, {{10, 10}}, {25, 15});
    EXPECT_NE(window->WorkingImage(), original);
    window->UndoBtn->click();
    EXPECT_EQ(window->WorkingImage(), original);
    EXPECT_FALSE(window->UndoBtn->isEnabled());

    // Two turns left and one undo leave the page turned once.
    window->RotLeftBtn->click();
    window->RotLeftBtn->click();
    window->UndoBtn->click();
    // The expected page is the original file turned left once by TImageUnit; the turn swaps 30×20
    // into 20×30, and at zoom 1.00 the image widget takes that size.
    TImageUnit unit;
    unit.RotateLeft(Saved(path));
    EXPECT_EQ(window->WorkingImage().size(), QSize(20, 30));
    EXPECT_EQ(window->Image1->size(), QSize(20, 30));
    window->ImageSaveBtn->click();
    EXPECT_EQ(Saved(path), unit.Image());
}

TEST_F(Editor, SavingIsRefusedForReadOnlyAndDicomPages) {
    const std::string path = MakePage("locked.png");
    const std::string before = test::ReadFile(FsPath(path));
    // With only the owner's read permission the page is read-only; the save must be refused with
    // its message and the bytes left as they were.
    std::filesystem::permissions(FsPath(path), std::filesystem::perms::owner_read);
    Open(path);
    window->PenBtn->click();
    Drag({10, 10}, {}, {100, 100});
    window->ImageSaveBtn->click();
    EXPECT_EQ(Status(), "書き込み禁止です。");
    EXPECT_EQ(test::ReadFile(FsPath(path)), before);
    EXPECT_FALSE(window->Result().Rewritten);

    // Without img2dcm the DICOM half is skipped, after the read-only half has run.
    if (!test::HaveProgram("img2dcm"))
        GTEST_SKIP() << "img2dcm (dcmtk) is not installed";
    const std::string bmp = MakePage("scan.bmp", 64, 48);
    const std::string dcm = dir.Sjis("scan.dcm");
    // A 64×48 BMP page is converted to DICOM through the shell, both paths quoted and the tool's
    // output discarded.
    ASSERT_EQ(test::RunCommand("img2dcm -i BMP '" + SjisPathToFileName(bmp) + "' '" +
                               SjisPathToFileName(dcm) + "' >/dev/null 2>&1"),
              0);
    const std::string dicomBytes = test::ReadFile(FsPath(dcm));
    Open(dcm);
    // The page must load, so the refusal below comes from the DICOM rule and not from a failed
    // open.
    ASSERT_TRUE(window->PageLoaded());
    window->PenBtn->click();
    Drag({5, 5}, {}, {40, 30});
    window->SaveMenu->trigger();
    EXPECT_EQ(Status(), "DicomFileへの変更書き込みはできません。");
    EXPECT_EQ(test::ReadFile(FsPath(dcm)), dicomBytes);
    EXPECT_FALSE(window->Result().Rewritten);
}

TEST_F(Editor, AnUnreadablePageOffersNothingToSaveAndKeepsTheEarlierImageAway) {
    // An earlier page is opened and drawn on first, so the test also shows that its edited image
    // is not written into the unreadable file.
    Open(MakePage("good.png"));
    window->PenBtn->click();
    Drag({10, 10}, {}, {100, 100});

    const std::string broken = dir.Sjis("broken.png");
    // The file starts with the PNG signature but holds no valid image.
    test::WriteFile(FsPath(broken), "\x89PNG\r\n\x1a\n not really");
    const std::string before = test::ReadFile(FsPath(broken));
    Open(broken);
    EXPECT_FALSE(window->PageLoaded());
    EXPECT_EQ(Status(), "ファイルを開くことができません。");
    EXPECT_FALSE(window->ImageSaveBtn->isEnabled());
    EXPECT_FALSE(window->SaveMenu->isEnabled());
    EXPECT_FALSE(window->PenBtn->isEnabled());
    // Calling the save handler directly and clicking on the image must still write nothing.
    window->SaveClick();
    QTest::mousePress(window->Image1, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(window->Image1, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(test::ReadFile(FsPath(broken)), before);
    EXPECT_FALSE(window->Result().Rewritten);
}

TEST_F(Editor, JpegPageStaysJpegAndClosingWithoutSavingLeavesItUntouched) {
    const std::string path = MakePage("page.jpg");
    const std::string before = test::ReadFile(FsPath(path));
    Open(path);
    window->PenBtn->click();
    Drag({10, 10}, {{50, 50}}, {100, 100});
    // Closing is not a save: the stroke is dropped and Result reports no rewrite.
    window->close();
    EXPECT_FALSE(window->Result().Rewritten);
    EXPECT_EQ(test::ReadFile(FsPath(path)), before);

    Open(path);
    EXPECT_FALSE(window->UndoBtn->isEnabled());
    window->PenBtn->click();
    Drag({10, 10}, {{50, 50}}, {100, 100});
    window->ImageSaveBtn->click();
    EXPECT_TRUE(window->Result().Rewritten);
    // The bytes must still be JPEG; (50, 50) lies on the pen path and stays dark through lossy
    // compression.
    EXPECT_EQ(DetectImageFormat(test::ReadFile(FsPath(path))), ImageFormat::Jpeg);
    EXPECT_TRUE(Dark(Saved(path), 50, 50));

    // Each opening starts afresh.
    Open(path);
    EXPECT_FALSE(window->Result().Rewritten);
}

TEST_F(Editor, ZoomStepsStopAtBothEnds) {
    // Steps run from 0 to 10 with step 5 at 1.00; ten clicks up from 5 stop at 10 (5.64), where
    // the 200×150 page becomes 1128×846.
    Open(MakePage("zoom.png"), 5);
    EXPECT_EQ(Utf8(window->StatusZoom->text()), "1.00");
    for (int i = 0; i < 10; ++i)
        window->ZoomInBtn->click();
    EXPECT_EQ(window->ZoomStep(), 10);
    EXPECT_EQ(Utf8(window->StatusZoom->text()), "5.64");
    EXPECT_EQ(window->Image1->size(), QSize(1128, 846));
    // Twelve clicks down from 10 stop at step 0 (0.17): 200 × 0.17 = 34, and 150 × 0.17 = 25.5
    // comes out as 25.
    for (int i = 0; i < 12; ++i)
        window->ZoomOutBtn->click();
    EXPECT_EQ(Utf8(window->StatusZoom->text()), "0.17");
    EXPECT_EQ(window->Image1->size(), QSize(34, 25));
    EXPECT_EQ(window->Result().ZoomStep, 0);

    // Open clamps a step out of range the same way.
    window->Open(dir.Sjis("zoom.png"), "", {}, 42);
    EXPECT_EQ(window->ZoomStep(), 10);
    window->Open(dir.Sjis("zoom.png"), "", {}, -3);
    EXPECT_EQ(window->ZoomStep(), 0);
}

TEST_F(Editor, BookmarkComesBackCutTo16BytesAtACharacterBoundary) {
    const std::string path = MakePage("mark.png");
    struct Case {
        std::string typed, expected;
    };
    // The cut is at 16 bytes of Shift-JIS, one byte per ASCII letter and two per kanji: 3 letters
    // and 7 kanji make 17 bytes, and the seventh kanji would need bytes 16 and 17, so it goes and
    // 15 remain.
    const std::vector<Case> cases = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {"検査結果報告書添付資料", "検査結果報告書添"}, // 22 bytes: 8 whole characters
        {"abc検査結果報告書", "abc検査結果報告"},       // 17 bytes: the split one goes
        {"紹介状", "紹介状"},
    };
    for (const Case& c : cases) {
        Open(path);
        window->ShioriBox->setEditText(QString::fromStdString(c.typed));
        window->close();
        EXPECT_EQ(window->Result().Bookmark, SjisOf(c.expected)) << c.typed;
    }
    // The caption given is what the box shows.
    window->Open(path, SjisOf("同意書"), {}, 5);
    EXPECT_EQ(Utf8(window->ShioriBox->currentText()), "同意書");
}

TEST_F(Editor, NoteLinesComeBackAndAnEmptyAreaGivesNone) {
    const std::string path = MakePage("notes.png");
    // Notes arrive as Shift-JIS lines and the memo shows them joined by newlines.
    window->Open(path, "", {SjisOf("初診"), SjisOf("再来")}, 5);
    EXPECT_EQ(Utf8(window->NoteMemo->toPlainText()), "初診\n再来");
    EXPECT_EQ(window->Result().Notes, (std::vector<std::string>{SjisOf("初診"), SjisOf("再来")}));

    // A trailing newline does not add an empty note line.
    window->NoteMemo->setPlainText(Utf8Text("一行\n"));
    EXPECT_EQ(window->Result().Notes, std::vector<std::string>{SjisOf("一行")});

    window->NoteClearMenu->trigger();
    EXPECT_TRUE(window->Result().Notes.empty());
}

TEST_F(Editor, RegisteredCommentsAndBookmarksJoinTheirLists) {
    // Open fills the caption box from CommentList, so it must be set first.
    window->CommentList = {SjisOf("要再検")};
    Open(MakePage("lists.png"));
    EXPECT_EQ(window->StrBox->count(), 1);
    window->StrBox->setEditText(Utf8Text("済"));
    window->CommentAddMenu->trigger();
    window->ShioriBox->setEditText(Utf8Text("検査"));
    window->ShioriAddMenu->trigger();
    window->ShioriAddMenu->trigger(); // duplicates are allowed
    EXPECT_EQ(window->CommentList, (std::vector<std::string>{SjisOf("要再検"), SjisOf("済")}));
    EXPECT_EQ(window->ShioriList, (std::vector<std::string>{SjisOf("検査"), SjisOf("検査")}));
    EXPECT_EQ(window->StrBox->count(), 2);
}

} // namespace
} // namespace pendlar
