/*
 * Provides the cover-sheet designer window. It keeps a working copy of the layout (items_) and the
 * widgets on the design page. FormShow copies the settings into them each time the window is
 * shown, and FormClose writes them back when the dialog ends. Mouse events on the labels and on
 * the symbol control are routed through eventFilter to the drag and property handlers. These use
 * index 10 for the symbol. Printing turns the current widgets into a CoverSheetPage through
 * CurrentPage. Each print goes through BeginDocument and EndDocument, which set up the printer and
 * replace it when a document fails.
 */
#include "qrcode/ui/PrintFormatUnit.h"

#include "qrcode/CoverSheetGeometry.h"
#include "qrcode/CsvLine.h"
#include "qrcode/ui/CoverSheetFont.h"
#include "qrcode/ui/PrintExecUnit.h"
#include "qrcode/ui/PrintPanelSetUnit.h"
#include "qrcode/ui/QRCode.h"
#include "qrcode/ui/QRImagePropertyUnit.h"
#include "qrcode/ui/TestDataUnit.h"
#include "qrcode/ui/TextPropertyUnit.h"
#include "settings/Registory.h"
#include "util/Sjis.h"
#include "util/UserInterface.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace pendlar {
namespace {

// Status messages shared by every symbol check and every print step below.
const char* const kCannotShowSymbol = "*** QRCodeの使用はできません。";
const char* const kCannotPrint = "*** プリンタに印刷できません。";

} // namespace

// Builds the menu, the white design page inside a scroll area, the ten item labels, the symbol
// control and the status bar. The handlers are connected to the menu actions.
TPrintFormatForm::TPrintFormatForm(QWidget* parent, TRegistory& settings, UserInterface& ui)
    : QDialog(parent), settings_(settings), ui_(ui) {
    setObjectName("PrintFormatForm");
    setWindowTitle(QString::fromUtf8("表紙印刷"));
    resize(700, 640);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    FileNemu = MainMenu->addAction(QString::fromUtf8("印刷"));
    FileNemu->setEnabled(false);
    DesignMenu = MainMenu->addMenu(QString::fromUtf8("デザイン"));
    PanelSet = DesignMenu->addAction(QString::fromUtf8("表示パネル設定"));
    TestDataInput = DesignMenu->addAction(QString::fromUtf8("テストデータ入力"));
    TestPrint = DesignMenu->addAction(QString::fromUtf8("テスト印字"));
    connect(FileNemu, &QAction::triggered, this, [this] { PrintExecMenuClick(); });
    connect(PanelSet, &QAction::triggered, this, [this] { PanelSetClick(); });
    connect(TestDataInput, &QAction::triggered, this, [this] { TestDataInputClick(); });
    connect(TestPrint, &QAction::triggered, this, [this] { TestPrintClick(); });

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    PagePanel = new QWidget;
    PagePanel->setObjectName("PagePanel");
    // The page is white paper with black ink, whatever the scroll area around it uses.
    PagePanel->setBackgroundRole(QPalette::Window);
    PagePanel->setForegroundRole(QPalette::WindowText);
    PagePanel->setAutoFillBackground(true);
    QPalette page = PagePanel->palette();
    page.setColor(QPalette::Window, Qt::white);
    PagePanel->setPalette(page);
    ScrollBox1->setWidget(PagePanel);
    layout->addWidget(ScrollBox1, 1);

    // These two tables and CoverItemSamples must keep the same order, so that Items[i], items_[i]
    // and the settings record i all name one item.
    QLabel** labels[] = {&LabelIDNo, &LabelName, &LabelSex, &LabelBirth, &LabelAddress,
                         &IDNoLabel, &NameLabel, &SexLabel, &BirthLabel, &AddressLabel};
    const char* names[] = {"LabelIDNo", "LabelName", "LabelSex", "LabelBirth", "LabelAddress",
                           "IDNoLabel", "NameLabel", "SexLabel", "BirthLabel", "AddressLabel"};
    for (int i = 0; i < kCoverItemCount; ++i) {
        QLabel* label = new QLabel(
            QString::fromUtf8(CoverItemSamples()[static_cast<std::size_t>(i)]), PagePanel);
        label->setObjectName(names[i]);
        label->setCursor(Qt::SizeAllCursor);
        label->setForegroundRole(QPalette::WindowText);
        // The filter sends this label's mouse events to the ItemMouse handlers instead of to the
        // label.
        label->installEventFilter(this);
        *labels[i] = label;
        Items[static_cast<std::size_t>(i)] = label;
    }
    QRImage = new TQRCode(PagePanel);
    QRImage->setObjectName("QRImage");
    // The control is the kCoverSymbolArea square that CoverSymbolPrintable measures the symbol
    // against.
    QRImage->resize(kCoverSymbolArea, kCoverSymbolArea);
    QRImage->setCursor(Qt::SizeAllCursor);
    QRImage->installEventFilter(this);
    // The texts print after the symbol's area, so on the design page they lie above it.
    for (QLabel* label : Items)
        label->raise();

    StatusBar1 = new QStatusBar(this);
    StatusPanel = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusPanel, 1);
    layout->addWidget(StatusBar1);
}

TPrintFormatForm::~TPrintFormatForm() = default;

// Any window passed as null is created on first use by the handler that needs it.
void TPrintFormatForm::SetWindows(TTxtAtrForm* text, TQRimgAtrForm* qr, TPrintPanelSetForm* panel,
                                  TTestDataForm* testData, TPrintExecForm* exec) {
    textForm_ = text;
    qrForm_ = qr;
    panelForm_ = panel;
    testDataForm_ = testData;
    execForm_ = exec;
}

// The printer is created lazily at high resolution and then kept, so choices made in the printer
// dialog carry from one print to the next.
QPrinter& TPrintFormatForm::Printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

// Qt leaves a printer whose document could not begin in its active state, where it refuses
// every later setting, the printer dialog's included: the next print would fail the same way.
void TPrintFormatForm::RenewPrinter() {
    // Only the output format and either the native printer name or the file name are carried over.
    // BeginDocument sets the resolution and page again before the next print.
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (printer_) {
        fresh->setOutputFormat(printer_->outputFormat());
        if (printer_->outputFormat() == QPrinter::NativeFormat)
            fresh->setPrinterName(printer_->printerName());
        else if (!printer_->outputFileName().isEmpty())
            fresh->setOutputFileName(printer_->outputFileName());
    }
    printer_ = std::move(fresh);
}

void TPrintFormatForm::SetStatus(const QString& text) {
    StatusPanel->setText(text);
}

// Runs on every showing, so each opening reloads the layout from the settings.
void TPrintFormatForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Writes the layout back before the dialog ends, whether it was accepted or rejected.
void TPrintFormatForm::done(int result) {
    FormClose();
    QDialog::done(result);
}

// Uses the working copy items_ and not the settings. adjustSize runs before the move so that the
// label is sized to its text in the new font.
void TPrintFormatForm::ApplyItem(int i) {
    const TCoverItemRecord& item = items_[static_cast<std::size_t>(i)];
    QLabel* label = Items[static_cast<std::size_t>(i)];
    label->setFont(CoverItemFont(item));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, CoverItemColour(item));
    label->setPalette(palette);
    label->adjustSize();
    label->move(item.Left, item.Top);
}

// The status is only set on failure and never cleared here, so callers clear it first.
void TPrintFormatForm::ShowSymbol(const std::string& code) {
    QRImage->SetCode(code);
    if (!CoverSymbolPrintable(QRImage->Core()))
        SetStatus(QString::fromUtf8(kCannotShowSymbol));
}

void TPrintFormatForm::SetSymbolSize(int pxmag) {
    // The core paints over the symbol's own square only; a smaller symbol on the old
    // picture would leave the rim of the larger one, on the page and on every sheet.
    QRImage->SetSymbolEnabled(false);
    // Because the symbol is disabled just above, SetUpCoverSymbol leaves it disabled; it is
    // enabled only after Clear has wiped the old picture.
    SetUpCoverSymbol(QRImage->Core(), pxmag);
    QRImage->Clear();
    QRImage->SetSymbolEnabled(true);
}

void TPrintFormatForm::FormShow() {
    // Drag state is cleared so that a press from before the window closed cannot carry into a
    // drag.
    pressed_.fill(false);
    pressPoint_.fill(QPoint());
    SetStatus(QString());
    PagePanel->setFixedSize(settings_.PageWidth, settings_.PageHeight);
    const auto records = CoverItemRecords(settings_);
    for (int i = 0; i < kCoverItemCount; ++i) {
        items_[static_cast<std::size_t>(i)] = *records[static_cast<std::size_t>(i)];
        ApplyItem(i);
    }
    QRImage->move(settings_.QRCodeImage.Left, settings_.QRCodeImage.Top);
    SetSymbolSize(settings_.QRCodeImage.Pxmag);
    // The item texts and the symbol start from the samples each time the window opens.
    for (int i = 0; i < kCoverItemCount; ++i) {
        Items[static_cast<std::size_t>(i)]->setText(
            QString::fromUtf8(CoverItemSamples()[static_cast<std::size_t>(i)]));
        Items[static_cast<std::size_t>(i)]->adjustSize();
    }
    // The shown symbol's code is the same as the sample text of item 5.
    ShowSymbol("99999999");
    shownOnce_ = true;
}

// Writes back only after FormShow has filled items_; otherwise default records would overwrite the
// settings.
void TPrintFormatForm::FormClose() {
    if (!shownOnce_)
        return; // never loaded: there is nothing of this window to write back
    const auto records = CoverItemRecords(settings_);
    for (int i = 0; i < kCoverItemCount; ++i) {
        TCoverItemRecord item = items_[static_cast<std::size_t>(i)];
        // The font name is cut at a character boundary to kFontNameMax, so a multibyte character
        // is never split.
        item.FontName = CutAtCharBoundary(item.FontName, TCoverItemRecord::kFontNameMax);
        *records[static_cast<std::size_t>(i)] = item;
    }
    // The symbol's position is read from the widget itself, since dragging moves only the widget.
    settings_.QRCodeImage.Left = QRImage->x();
    settings_.QRCodeImage.Top = QRImage->y();
    settings_.QRCodeImage.Pxmag = QRImage->Pxmag();
}

// ---- dragging and the property windows

bool TPrintFormatForm::eventFilter(QObject* watched, QEvent* event) {
    // The symbol gets index 10 (kCoverItemCount) and the labels 0-9; any other object keeps the
    // default handling.
    int item = -1;
    if (watched == QRImage)
        item = kCoverItemCount;
    for (int i = 0; i < kCoverItemCount; ++i)
        if (watched == Items[static_cast<std::size_t>(i)])
            item = i;
    if (item < 0)
        return QDialog::eventFilter(watched, event);
    // The cast is used only in the mouse cases below. Returning true keeps these events from
    // reaching the label or control.
    auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        ItemMouseDown(item, mouse()->button(), mouse()->position().toPoint());
        return true;
    case QEvent::MouseMove:
        ItemMouseMove(item, mouse()->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        ItemMouseUp(item, mouse()->button());
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TPrintFormatForm::ItemMouseDown(int item, Qt::MouseButton button, QPoint pos) {
    // Index 10 is accepted because pressed_ and pressPoint_ hold eleven entries, the last one for
    // the symbol. Only the left button starts a drag.
    if (item < 0 || item > kCoverItemCount || button != Qt::LeftButton)
        return;
    pressed_[static_cast<std::size_t>(item)] = true;
    pressPoint_[static_cast<std::size_t>(item)] = pos;
}

void TPrintFormatForm::ItemMouseMove(int item, QPoint pos) {
    if (item < 0 || item > kCoverItemCount || !pressed_[static_cast<std::size_t>(item)])
        return;
    // The position is relative to the widget, which moves with the drag, so the press point stays
    // fixed. Pressed at (5,5) and moved to (8,6), the item shifts by (3,1), and the cursor is back
    // at (5,5) within it.
    const QPoint delta = pos - pressPoint_[static_cast<std::size_t>(item)];
    if (item == kCoverItemCount) {
        QRImage->move(QRImage->pos() + delta);
        return;
    }
    TCoverItemRecord& record = items_[static_cast<std::size_t>(item)];
    record.Left += delta.x();
    record.Top += delta.y();
    Items[static_cast<std::size_t>(item)]->move(record.Left, record.Top);
}

// A left release ends the drag. A right release opens the symbol's or the text item's property
// window, and other buttons are ignored.
void TPrintFormatForm::ItemMouseUp(int item, Qt::MouseButton button) {
    if (item < 0 || item > kCoverItemCount)
        return;
    if (button == Qt::LeftButton) {
        pressed_[static_cast<std::size_t>(item)] = false;
        return;
    }
    if (button != Qt::RightButton)
        return;
    if (item == kCoverItemCount) {
        if (!qrForm_)
            qrForm_ = new TQRimgAtrForm(this);
        // Arguments go top first, then left, then size.
        qrForm_->Load(QRImage->y(), QRImage->x(), QRImage->Pxmag());
        RunModal(Modal, *qrForm_);
        QRImage->move(qrForm_->LeftEdit->value(), qrForm_->TopEdit->value());
        const int size = qrForm_->SizeEdit->value();
        SetSymbolSize(size);
        SetStatus(QString());
        // The window offers sizes the symbol does not take (above 10); the symbol then
        // keeps its size, which must not look as if the typed one were in use.
        if (QRImage->Pxmag() != size || !CoverSymbolPrintable(QRImage->Core()))
            SetStatus(QString::fromUtf8(kCannotShowSymbol));
        return;
    }
    // The text window edits only the working copy; ApplyItem then shows the result on the page.
    if (!textForm_)
        textForm_ = new TTxtAtrForm(this);
    textForm_->Load(items_[static_cast<std::size_t>(item)]);
    RunModal(Modal, *textForm_);
    textForm_->Store(items_[static_cast<std::size_t>(item)]);
    ApplyItem(item);
}

// ---- the design menu

void TPrintFormatForm::PanelSetClick() {
    // Page size and density change only when the window is accepted. The density is used by the
    // printing scale, and the panel is resized to the new size at once.
    if (!panelForm_)
        panelForm_ = new TPrintPanelSetForm(this);
    panelForm_->Load(settings_.PanelDensity, settings_.PageHeight, settings_.PageWidth);
    if (RunModal(Modal, *panelForm_) != QDialog::Accepted)
        return;
    settings_.PageWidth = panelForm_->PanelWidth();
    settings_.PageHeight = panelForm_->PanelHeight();
    settings_.PanelDensity = panelForm_->Density();
    PagePanel->setFixedSize(settings_.PageWidth, settings_.PageHeight);
}

// An accepted entry fills the value labels 5-9 and redraws the symbol from the entered number; the
// captions keep their text.
void TPrintFormatForm::TestDataInputClick() {
    if (!testDataForm_)
        testDataForm_ = new TTestDataForm(this);
    testDataForm_->Reset();
    if (RunModal(Modal, *testDataForm_) != QDialog::Accepted)
        return;
    QLineEdit* edits[] = {testDataForm_->IdNoEdit, testDataForm_->NameEdit, testDataForm_->SexEdit,
                          testDataForm_->BirthEdit, testDataForm_->AddressEdit};
    for (int i = 0; i < 5; ++i) {
        Items[static_cast<std::size_t>(i + 5)]->setText(edits[i]->text());
        Items[static_cast<std::size_t>(i + 5)]->adjustSize();
    }
    SetStatus(QString());
    ShowSymbol(std::to_string(testDataForm_->Number()));
}

// Texts are taken from the labels, so a print shows whatever they hold: samples, test data or a
// batch line. Positions, flags and fonts come from items_.
CoverSheetPage TPrintFormatForm::CurrentPage() const {
    CoverSheetPage page;
    for (int i = 0; i < kCoverItemCount; ++i) {
        page.Items[static_cast<std::size_t>(i)] = items_[static_cast<std::size_t>(i)];
        page.Texts[static_cast<std::size_t>(i)] =
            QStringSjis(Items[static_cast<std::size_t>(i)]->text());
    }
    page.SymbolLeft = QRImage->x();
    page.SymbolTop = QRImage->y();
    page.Symbol = QRImage->Picture();
    if (page.Symbol.isNull()) {
        // A symbol that cannot be drawn still prints its (empty) area.
        page.Symbol = QImage(kCoverSymbolArea, kCoverSymbolArea, QImage::Format_RGB888);
        page.Symbol.fill(Qt::white);
    }
    return page;
}

// The printer is set up before begin, because once a document has begun the printer refuses
// further settings. A failed begin replaces the printer so the next attempt starts fresh.
bool TPrintFormatForm::BeginDocument(QPainter& painter) {
    SetStatus(QString());
    QPrinter& printer = Printer();
    SetUpCoverPrinter(printer, settings_);
    if (painter.begin(&printer))
        return true;
    SetStatus(QString::fromUtf8(kCannotPrint));
    RenewPrinter();
    return false;
}

// A failed end also replaces the printer, for the same reason as a failed begin.
bool TPrintFormatForm::EndDocument(QPainter& painter) {
    if (!painter.end()) {
        SetStatus(QString::fromUtf8(kCannotPrint));
        RenewPrinter();
        return false;
    }
    // A printer shows its own queue; a file would otherwise leave no trace of where it went.
    if (Printer().outputFormat() == QPrinter::PdfFormat)
        SetStatus(Printer().outputFileName() + QString::fromUtf8(" に印刷しました。"));
    return true;
}

// The symbol is checked before any document begins, so a symbol that cannot be read back leaves no
// page or file behind.
void TPrintFormatForm::TestPrintClick() {
    if (!CoverSymbolPrintable(QRImage->Core())) {
        SetStatus(QString::fromUtf8(kCannotShowSymbol));
        return;
    }
    QPainter painter;
    if (!BeginDocument(painter))
        return;
    PrintCoverSheet(painter, CurrentPage(), settings_);
    EndDocument(painter);
}

// An empty or unset list returns without opening the range window.
void TPrintFormatForm::PrintExecMenuClick() {
    SetStatus(QString());
    const int count = lines_ ? static_cast<int>(lines_->size()) : 0;
    if (count == 0)
        return;
    if (!execForm_)
        execForm_ = new TPrintExecForm(this);
    execForm_->Setup(count);
    if (RunModal(Modal, *execForm_) != QDialog::Accepted)
        return;
    int first = 1, last = count;
    // first and last start at 1 and count, and the window's Range may overwrite them.
    execForm_->Range(count, first, last);
    if (last < first) {
        SetStatus(QString::fromUtf8("範囲指定に誤りがあります。"));
        return;
    }
    PrintLines(first, last);
}

// Line n is lines_[n - 1]; for example, first = 2 and last = 4 print the second to the fourth
// entries.
bool TPrintFormatForm::PrintLines(int first, int last) {
    const int count = lines_ ? static_cast<int>(lines_->size()) : 0;
    if (first < 1 || last > count || last < first) {
        SetStatus(QString::fromUtf8("範囲指定に誤りがあります。"));
        return false;
    }
    // Only a list without faults reaches here; a line that fails all the same stops the
    // run before anything is printed, rather than print a sheet with a wrong number.
    TCsvLine parser;
    // The first pass only checks every line and every symbol. The document begins only after all
    // of them pass.
    for (int n = first; n <= last; ++n) {
        if (!parser.Parse((*lines_)[static_cast<std::size_t>(n - 1)])) {
            SetStatus(QString::number(n) + " : " + SjisQString(parser.ErrorText()));
            return false;
        }
        // Nor a batch of sheets the intake cannot read back.
        bool printable = false;
        // CoverSymbolFor builds its own core, so this check leaves the displayed symbol untouched.
        CoverSymbolFor(QRImage->Pxmag(), parser.Number(), &printable);
        if (!printable) {
            SetStatus(QString::fromUtf8(kCannotShowSymbol));
            return false;
        }
    }
    QPainter painter;
    if (!BeginDocument(painter))
        return false;
    for (int n = first; n <= last; ++n) {
        // The parser is reused; this second parse of a line that already passed fills its fields
        // for this sheet.
        parser.Parse((*lines_)[static_cast<std::size_t>(n - 1)]);
        const std::string values[] = {parser.IdNo(), parser.Name(), parser.Sex(), parser.Birth(),
                                      parser.Address()};
        for (int i = 0; i < 5; ++i) {
            // The labels are updated because CurrentPage reads its texts from them; after the run,
            // the design page shows the last sheet printed.
            Items[static_cast<std::size_t>(i + 5)]->setText(SjisQString(values[i]));
            Items[static_cast<std::size_t>(i + 5)]->adjustSize();
        }
        QRImage->SetCode(std::to_string(parser.Number()));
        PrintCoverSheet(painter, CurrentPage(), settings_);
        // A new page is started only between sheets, so no blank page follows the last one.
        if (n < last)
            Printer().newPage();
        ui_.ProcessEvents();
    }
    return EndDocument(painter);
}

} // namespace pendlar
