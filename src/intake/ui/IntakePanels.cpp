/*
 * The window side of PageIntake: it builds the three tab pages and their controls, owns the
 * PageIntake it hands itself to as host, and forwards each host call either to a widget or to a
 * hook set by the main window. An unset hook does nothing, and ActiveTab then reports the
 * page-check tab. After the constructor, AttachTo may move the view and scroll box into the main
 * window's own tab pages, and ConnectCommands wires its buttons and actions to the intake. Dialogs
 * come from a test's chooser function when one is set, otherwise from Qt, with Shift-JIS paths
 * converted at that boundary.
 */
#include "intake/ui/IntakePanels.h"

#include "intake/ui/BigImageUnit.h"
#include "intake/ui/DeleteWarningUnit.h"
#include "intake/ui/IntakeImages.h"
#include "intake/ui/PageCheckView.h"
#include "intake/ui/QRFrameImage.h"
#include "intake/ui/ReadSettingUnit.h"
#include "intake/ui/ScannerChooser.h"
#include "util/Sjis.h"
#include "util/ui/QtText.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pendlar {

namespace {

// "JPEG|*.jpg;*.jpeg|BMP|*.bmp" as Qt's "JPEG (*.jpg *.jpeg);;BMP (*.bmp)".
QString QtFilter(const std::string& filter) {
    // Entries come in pairs, label then masks, and the loop bound drops a trailing label without
    // masks. "JPEG|*.jpg;*.jpeg" splits into [JPEG, *.jpg;*.jpeg]; only i = 0 runs, giving "JPEG
    // (*.jpg *.jpeg)". An empty filter gives one empty part, so the loop never runs and the result
    // is empty.
    const QStringList parts = SjisToQString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(';', Qt::SkipEmptyParts);
        out << parts[i] + " (" + masks.join(' ') + ")";
    }
    return out.join(";;");
}

// Resizes of the patient-check tab reach the layout rule.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize)
            f_();
        // Returning false lets the resize reach the tab page as usual; the watcher only observes
        // it.
        return false;
    }

private:
    std::function<void()> f_;
};

} // namespace

IntakePanels::IntakePanels(TRegistory& settings, TLogs& logs, UserInterface& ui, TDicomImage& dicom,
                           TQRDecode& decoder, QWidget* dialogParent)
    : dialogParent_(dialogParent) {
    // The intake is made first so that ListView1 and Image3 can be given it below.
    intake_ = std::make_unique<PageIntake>(settings, logs, ui, dicom, decoder, *this);

    Pagekakunin = new QWidget;
    Pagekakunin->setObjectName("Pagekakunin");
    auto* pl = new QVBoxLayout(Pagekakunin);
    pl->setContentsMargins(0, 0, 0, 0);
    ListView1 = new PageCheckView;
    ListView1->SetIntake(intake_.get());
    ListView1->ThumbnailsReset();
    pl->addWidget(ListView1);

    Kanjakakunin = new QWidget;
    Kanjakakunin->setObjectName("Kanjakakunin");
    // These labels have no layout: KanjakakuninResize places them on every resize of the tab,
    // through the watcher installed below, which is parented to the tab and deleted with it.
    Image1 = new QLabel(Kanjakakunin);
    Image1->setObjectName("Image1");
    Image2 = new QLabel(Kanjakakunin);
    Image2->setObjectName("Image2");
    for (QLabel* l : {Image1, Image2})
        l->setScaledContents(true);
    Kanjakakunin->installEventFilter(
        new ResizeWatcher(Kanjakakunin, [this] { KanjakakuninResize(); }));

    QRwaku = new QWidget;
    QRwaku->setObjectName("QRwaku");
    auto* ql = new QVBoxLayout(QRwaku);
    ql->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea;
    Image3 = new QRFrameImage;
    Image3->SetIntake(intake_.get());
    ScrollBox1->setWidget(Image3);
    // Image3 keeps its own size inside the scroll box, so the first page is shown at full size and
    // scrolls.
    ScrollBox1->setWidgetResizable(false);
    ql->addWidget(ScrollBox1);
}

IntakePanels::~IntakePanels() {
    // The tab pages belong to the main window once it has taken them.
    for (QWidget* w : {Pagekakunin, Kanjakakunin, QRwaku})
        if (!w->parent())
            delete w;
}

void IntakePanels::AttachTo(QWidget* pagekakunin, QWidget* qrwaku, QLabel* image1, QLabel* image2) {
    auto place = [](QWidget* page, QWidget* content) {
        // A target page's existing layout is reused, or a margin-free vertical one is made. Adding
        // the content to it reparents ListView1 or ScrollBox1 away from the panels' own pages.
        auto* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    };
    if (pagekakunin)
        place(pagekakunin, ListView1);
    if (qrwaku)
        place(qrwaku, ScrollBox1);
    // The labels are swapped only when both are given; the panels' own labels stay in Kanjakakunin
    // either way.
    if (image1 && image2) {
        // The patient-check tab shows both pages whole, stretched to their halves of the
        // tab, whatever the labels were set up for.
        Image1 = image1;
        Image2 = image2;
        for (QLabel* l : {Image1, Image2})
            l->setScaledContents(true);
    }
}

void IntakePanels::ConnectCommands(const IntakeCommands& c) {
    PageIntake* in = intake_.get();
    // Null actions are skipped. The action is also the connection's context object, so the
    // connection goes away with the action.
    auto on = [](QAction* a, std::function<void()> f) {
        if (a)
            QObject::connect(a, &QAction::triggered, a, [f = std::move(f)] { f(); });
    };
    // Buttons use clicked rather than triggered, so they are connected here directly; the flag
    // tells the New button from the Add button.
    if (c.ScannerOpenNew)
        QObject::connect(c.ScannerOpenNew, &QPushButton::clicked, c.ScannerOpenNew,
                         [in] { in->ScannerReadClick(false); });
    if (c.ScannerOpenAdd)
        QObject::connect(c.ScannerOpenAdd, &QPushButton::clicked, c.ScannerOpenAdd,
                         [in] { in->ScannerReadClick(true); });
    on(c.ImageRead, [in] { in->ImageReadClick(false); });
    on(c.ImageAdd, [in] { in->ImageReadClick(true); });
    on(c.ReadFiles, [in] { in->ReadFilesClick(); });
    on(c.TwainSourceMenu, [in] { in->TwainSourceMenuClick(); });
    on(c.TwainReadMenu, [in] { in->TwainReadMenuClick(); });
    on(c.ScanFolderClear, [in] { in->ScanFolderClearClick(); });
    on(c.ReviewMenu, [in] { in->ReviewMoveClick(); });
    on(c.PageDeleteMenu, [in] { in->PageDeleteMenuClick(); });
    on(c.PageRedispMenu, [in] { in->PageRedispMenuClick(); });
    // The read entry starts disabled until the intake enables it. The new hook wraps any hook set
    // earlier, so both follow SetTwainReadEnabled; each further call of ConnectCommands adds one
    // more wrapper.
    if (c.TwainReadMenu) {
        QAction* read = c.TwainReadMenu;
        read->setEnabled(false);
        auto previous = OnTwainReadEnabled;
        OnTwainReadEnabled = [read, previous](bool e) {
            read->setEnabled(e);
            if (previous)
                previous(e);
        };
    }
    // A null ReadSet keeps a dialog given earlier; with none ever given, ReadImageClick returns at
    // once.
    if (c.ReadSet)
        readSet_ = c.ReadSet;
    on(c.ReadImage, [this] { ReadImageClick(); });
}

void IntakePanels::ReadImageClick() {
    if (!readSet_)
        return;
    ReadSettings values = ReadSettings::From(intake_->Settings());
    // The values reach the intake only when the dialog returns true; otherwise the intake's
    // settings are left as they were.
    if (readSet_->Execute(values))
        intake_->ReadSetConfirmed(values);
}

void IntakePanels::KanjakakuninResize() {
    // With a tab 800 wide and 600 high, half is 400 and h is 598: Image1 goes to (1,1) at 398x598
    // and Image2 to (401,1) at 398x598, leaving a one-pixel border around each.
    const int half = Kanjakakunin->width() / 2;
    const int h = Kanjakakunin->height() - 2;
    Image1->setGeometry(1, 1, half - 2, h);
    Image2->setGeometry(half + 1, 1, half - 2, h);
}

void IntakePanels::HideCommercial() {
    if (OnHideCommercial)
        OnHideCommercial();
}
void IntakePanels::LockControls(bool lock) {
    // An intake selects its first page once every page is in, without a notice of its own;
    // the highlight catches up when the command lets go of the controls.
    if (!lock)
        ListView1->ShowSelected();
    if (OnLockControls)
        OnLockControls(lock);
}
void IntakePanels::ActivatePageCheckTab() {
    if (OnActivatePageCheckTab)
        OnActivatePageCheckTab();
}
IntakeTab IntakePanels::ActiveTab() const {
    return OnActiveTab ? OnActiveTab() : IntakeTab::PageCheck;
}
void IntakePanels::DisableChartButtons(bool saveButtonToo) {
    if (OnDisableChartButtons)
        OnDisableChartButtons(saveButtonToo);
}
void IntakePanels::CheckSaveReady() {
    if (OnCheckSaveReady)
        OnCheckSaveReady();
}
void IntakePanels::UpdateTabVisibility() {
    if (OnUpdateTabVisibility)
        OnUpdateTabVisibility();
}
void IntakePanels::SetPatientNumber(const std::string& text) {
    if (OnPatientNumber)
        OnPatientNumber(text);
}
void IntakePanels::SetTwainReadEnabled(bool enabled) {
    if (OnTwainReadEnabled)
        OnTwainReadEnabled(enabled);
}

std::optional<std::vector<std::string>>
IntakePanels::ChooseOpenFiles(const FileDialogSpec& request) {
    if (FilesChooser)
        return FilesChooser(request);
    // Without FilesChooser, an ExistingFiles dialog is used: cancelling gives nullopt, accepting
    // gives the chosen files converted to Shift-JIS paths.
    QFileDialog dialog(dialogParent_, SjisToQString(request.Title),
                       QString::fromStdString(SjisPathToFileName(request.InitialDir)),
                       QtFilter(request.Filter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<std::string> files;
    for (const QString& f : dialog.selectedFiles())
        files.push_back(FileNameToSjisPath(f.toStdString()));
    return files;
}

std::optional<ImageSaveChoice> IntakePanels::ChooseImageSaveFile(const FileDialogSpec& request) {
    if (SaveChooser)
        return SaveChooser(request);
    QFileDialog dialog(dialogParent_, SjisToQString(request.Title),
                       QString::fromStdString(SjisPathToFileName(request.InitialDir)),
                       QtFilter(request.Filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QStringList filters = dialog.nameFilters();
    ImageSaveChoice choice;
    choice.Path = FileNameToSjisPath(dialog.selectedFiles().front().toStdString());
    // FilterIndex counts from 1 in the order of the pairs in request.Filter. A selected filter
    // that is not in the list gives indexOf -1, so 0.
    choice.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return choice;
}

bool IntakePanels::ConfirmFolderClear(const std::string& sjisFolder) {
    if (ClearConfirmer)
        return ClearConfirmer(sjisFolder);
    // The warning window is made on first use, parented to dialogParent_, and kept for later
    // calls.
    if (!DeleteWarningForm)
        DeleteWarningForm = new TDeleteWarningForm(dialogParent_);
    return DeleteWarningForm->Execute(sjisFolder);
}

std::optional<int> IntakePanels::ChooseScanner(const std::vector<ScannerDevice>& devices) {
    if (DeviceChooser)
        return DeviceChooser(devices);
    // A fresh chooser is made for every call and lives only for this dialog.
    ScannerChooser chooser(dialogParent_);
    return chooser.Execute(devices);
}

void IntakePanels::ViewCleared() {
    ListView1->Cleared();
}
void IntakePanels::ViewItemAdded(int index) {
    ListView1->ItemAdded(index);
    // repaint draws at once instead of on a later event-loop pass, so each added page shows while
    // the intake is still working.
    ListView1->repaint();
}
void IntakePanels::ViewItemsChanged(int first, int last) {
    ListView1->ItemsChanged(first, last);
}
void IntakePanels::ViewLastItemRemoved() {
    ListView1->LastItemRemoved();
}
void IntakePanels::ThumbnailsReset() {
    ListView1->ThumbnailsReset();
}
void IntakePanels::ThumbnailReplaced(int imageIndex) {
    ListView1->ThumbnailReplaced(imageIndex);
}

void IntakePanels::ShowFirstPage() {
    Image1->setPixmap(QPixmap::fromImage(BitmapToQImage(intake_->FirstPage())));
}

void IntakePanels::ShowSecondPage(bool visible) {
    // The second page's pixmap is rebuilt only when it is shown; hiding leaves the old picture in
    // the hidden label.
    if (visible)
        Image2->setPixmap(QPixmap::fromImage(BitmapToQImage(intake_->SecondPage())));
    Image2->setVisible(visible);
}

void IntakePanels::ShowQRPage() {
    Image3->ShowPage(BitmapToQImage(intake_->FirstPage()));
}

void IntakePanels::XorFrame(const QRFrameRect& frame) {
    Image3->XorFrame(frame);
}

void IntakePanels::OpenBigImage(int index) {
    // The big-image window is made on first use and kept. An index outside the page list still
    // makes it but shows nothing.
    if (!BigImageForm)
        BigImageForm = new TBigImageForm(dialogParent_);
    const auto& pages = intake_->Pages();
    if (index >= 0 && index < static_cast<int>(pages.size()))
        BigImageForm->Execute(intake_->PageFile(pages[static_cast<std::size_t>(index)].Path));
}

void IntakePanels::OpenPageEditor(int index) {
    if (OnOpenPageEditor)
        OnOpenPageEditor(index);
}

} // namespace pendlar
