/*
 * Builds the intake settings dialog, with a folder tree, its read-only path line and the batch
 * options on the left, and the page-type, order, patient-number and thumbnail controls on the
 * right. Execute runs Load, then the modal loop, then Store only when the dialog is accepted, so a
 * cancelled dialog leaves the caller's values as they were. Load has to run before the dialog
 * shows, because it also calls the three click handlers that set the enabled and read-only states
 * of dependent controls from the loaded values. After that, clicks drive those handlers.
 */
#include "intake/ui/ReadSettingUnit.h"

#include "util/FileSystem.h"
#include "util/Profile.h"
#include "util/Sjis.h"
#include "util/ui/QtText.h"
#include "util/ui/RadioGroup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace pendlar {

TReadSet::TReadSet(QWidget* parent) : QDialog(parent) {
    setObjectName("ReadSet");
    setWindowTitle(Utf8Text("読込設定"));
    auto* main = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    main->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    // Only directories are listed, without "." and "..". The root is "/", so any absolute folder
    // path can be looked up with index(folder).
    FolderModel = new QFileSystemModel(this);
    FolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FolderModel->setRootPath("/");
    ShellTreeView1 = new QTreeView;
    ShellTreeView1->setObjectName("ShellTreeView1");
    ShellTreeView1->setModel(FolderModel);
    // Column 0 is the name. The model's other columns are hidden, so the tree shows bare folder
    // names.
    for (int c = 1; c < FolderModel->columnCount(); ++c)
        ShellTreeView1->hideColumn(c);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setMinimumSize(260, 300);
    left->addWidget(new QLabel(Utf8Text("スキャナーフォルダー")));
    left->addWidget(ShellTreeView1, 1);
    ScanPathDisp = new QLineEdit;
    ScanPathDisp->setObjectName("ScanPathDisp");
    ScanPathDisp->setReadOnly(true);
    left->addWidget(ScanPathDisp);
    // What the scanner folder holds: one chart, or a stack of charts each headed by its
    // cover sheet.
    BatchCheck = new QCheckBox(Utf8Text("表紙ごとにカルテを分ける。"));
    BatchCheck->setObjectName("BatchCheck");
    left->addWidget(BatchCheck);
    BatchSubRadio = new RadioGroup(Utf8Text("一括取込の連番"),
                                   {Utf8Text("新しい連番"), Utf8Text("最新の連番に追加")});
    BatchSubRadio->setObjectName("BatchSubRadio");
    left->addWidget(BatchSubRadio);
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* types = new QGroupBox(Utf8Text("ファイル形式"));
    auto* tl = new QGridLayout(types);
    JpegBox = new QCheckBox("JPEG");
    TiffBox = new QCheckBox("TIFF");
    BitmapBox = new QCheckBox("BITMAP");
    PngBox = new QCheckBox("PNG");
    DicomBox = new QCheckBox("DICOM");
    DicomTextBox = new QCheckBox(Utf8Text("付属ＴＥＸＴを注釈にする。"));
    tl->addWidget(JpegBox, 0, 0);
    tl->addWidget(TiffBox, 0, 1);
    tl->addWidget(BitmapBox, 0, 2);
    tl->addWidget(PngBox, 1, 0);
    tl->addWidget(DicomBox, 1, 1);
    tl->addWidget(DicomTextBox, 2, 0, 1, 3);
    right->addWidget(types);

    order = new RadioGroup(Utf8Text("読込順"),
                           {Utf8Text("指定順に従う"), Utf8Text("指定順と逆にする")});
    right->addWidget(order);

    auto* idBox = new QWidget;
    auto* il = new QGridLayout(idBox);
    il->setContentsMargins(0, 0, 0, 0);
    IdGetRadio = new RadioGroup(Utf8Text("患者番号の取り込み"),
                                {Utf8Text("QRコードで取り込みする。　明暗"),
                                 Utf8Text("ファイル名で取り込みする。"), Utf8Text("手入力する。")});
    il->addWidget(IdGetRadio, 0, 0, 3, 1);
    QRSpin = new QSpinBox;
    // QRSpin accepts 1 to 255, PosSpin 1 to 999 and SizeSpin 1 to 8. A stored value outside its
    // range is clamped by the spin box when Load sets it, and Store writes back the clamped value.
    QRSpin->setRange(1, 255);
    il->addWidget(QRSpin, 0, 1);
    il->addWidget(new QLabel(Utf8Text("患者番号の開始位置")), 1, 1);
    PosSpin = new QSpinBox;
    PosSpin->setRange(1, 999);
    il->addWidget(PosSpin, 1, 2);
    il->addWidget(new QLabel(Utf8Text("最大サイズ")), 2, 1);
    SizeSpin = new QSpinBox;
    SizeSpin->setRange(1, 8);
    il->addWidget(SizeSpin, 2, 2);
    right->addWidget(idBox);

    ImSizeRadio = new RadioGroup(
        Utf8Text("ページ確認の画像サイズ"),
        {Utf8Text("最小"), Utf8Text("小"), Utf8Text("中"), Utf8Text("大"), Utf8Text("最大")});
    right->addWidget(ImSizeRadio);
    ThumbCheck = new QCheckBox(Utf8Text("ページ確認のサムネイルをストレッチする。"));
    right->addWidget(ThumbCheck);
    UseIryoJyoho = new QCheckBox(Utf8Text("医療事務情報を使用する。"));
    right->addWidget(UseIryoJyoho);
    right->addStretch();
    columns->addLayout(right);

    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(Utf8Text("設定"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(Utf8Text("キャンセル"), QDialogButtonBox::RejectRole);
    ok->setObjectName("OKBtn");
    cancel->setObjectName("CancelBtn");
    main->addWidget(buttons);
    StatusBar1 = new QStatusBar;
    main->addWidget(StatusBar1);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The clicked index is not used. The handler reads the tree's current index, which a click has
    // just moved to the clicked folder.
    connect(ShellTreeView1, &QTreeView::clicked, this, [this](const QModelIndex&) {
        ScanPathDisp->setText(SelectedFolder());
        StatusBar1->showMessage(SelectedFolder());
    });
    // IdGetRadio takes a callback member rather than a signal, so it is wired by assignment.
    IdGetRadio->OnClick = [this] { IdGetRadioClick(); };
    connect(DicomBox, &QCheckBox::clicked, this, [this] { DicomBoxClick(); });
    connect(BatchCheck, &QCheckBox::clicked, this, [this] { BatchCheckClick(); });
}

// Makes the folder the tree's current item and scrolls it into view. The path line is not touched
// here, so callers set it themselves.
void TReadSet::SelectFolder(const QString& folder) {
    const QModelIndex index = FolderModel->index(folder);
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
}

// Returns an empty string when the tree has no current index. Store relies on that to keep the
// stored scanner folder.
QString TReadSet::SelectedFolder() const {
    const QModelIndex index = ShellTreeView1->currentIndex();
    return index.isValid() ? FolderModel->filePath(index) : QString();
}

// Only index 1 enables the position and size spins, and only index 0 leaves QRSpin editable. For
// example, index 2 disables both spins and makes QRSpin read-only while it stays visible.
void TReadSet::IdGetRadioClick() {
    const bool byName = IdGetRadio->ItemIndex() == 1;
    PosSpin->setEnabled(byName);
    SizeSpin->setEnabled(byName);
    QRSpin->setReadOnly(IdGetRadio->ItemIndex() != 0);
}

void TReadSet::DicomBoxClick() {
    DicomTextBox->setEnabled(DicomBox->isChecked());
}

void TReadSet::BatchCheckClick() {
    BatchSubRadio->setEnabled(BatchCheck->isChecked());
}

void TReadSet::Load(const ReadSettings& v) {
    // A stored folder that no longer exists falls back to the home folder, so the tree always
    // opens on a real directory.
    const std::string start = FolderExists(v.ScannerDir) ? v.ScannerDir : HomeFolder();
    QString folder = QString::fromStdString(SjisPathToFileName(start));
    // Trailing slashes are dropped, but a lone root is kept. For example, "/scan/" becomes
    // "/scan", and "/" stays "/".
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    SelectFolder(folder);
    // The line shows what the tree actually selected rather than the stored string.
    ScanPathDisp->setText(SelectedFolder());
    JpegBox->setChecked(v.JpegType);
    TiffBox->setChecked(v.TiffType);
    BitmapBox->setChecked(v.BitmapType);
    PngBox->setChecked(v.PngType);
    DicomBox->setChecked(v.DicomType);
    DicomTextBox->setChecked(v.DicomText);
    // Runs after the checkbox is set, so DicomTextBox is enabled only when DICOM is checked.
    DicomBoxClick();
    order->SetItemIndex(v.Sequence);
    IdGetRadio->SetItemIndex(v.IdNoGet);
    QRSpin->setValue(v.Resolver);
    PosSpin->setValue(v.IdNoPosition);
    SizeSpin->setValue(v.IdNoMaxSize);
    // Runs after the radio and all three spins are set, so their enabled and read-only states
    // match the loaded source.
    IdGetRadioClick();
    ImSizeRadio->SetItemIndex(v.ImSize);
    ThumbCheck->setChecked(v.ThumbStrech);
    UseIryoJyoho->setChecked(v.UseIryoData);
    BatchCheck->setChecked(v.BatchSplit);
    // Only a BatchSubNo of 1 selects the second button. Any other value, 0 or out of range,
    // selects the first.
    BatchSubRadio->SetItemIndex(v.BatchSubNo == 1 ? 1 : 0);
    // Enables BatchSubRadio only when batch splitting is on.
    BatchCheckClick();
}

void TReadSet::Store(ReadSettings& v) const {
    const QString folder = SelectedFolder();
    // With no folder selected, the previous ScannerDir is kept rather than cleared.
    if (!folder.isEmpty())
        v.ScannerDir = FileNameToSjisPath(folder.toStdString());
    v.JpegType = JpegBox->isChecked();
    v.TiffType = TiffBox->isChecked();
    v.BitmapType = BitmapBox->isChecked();
    v.PngType = PngBox->isChecked();
    v.DicomType = DicomBox->isChecked();
    v.DicomText = DicomTextBox->isChecked();
    // A radio group with no button chosen gives a negative index, which is stored as 0, the first
    // choice. The same holds for IdNoGet, ImSize and BatchSubNo.
    v.Sequence = std::max(order->ItemIndex(), 0);
    v.IdNoGet = std::max(IdGetRadio->ItemIndex(), 0);
    v.Resolver = QRSpin->value();
    v.IdNoPosition = PosSpin->value();
    v.IdNoMaxSize = SizeSpin->value();
    v.ImSize = std::max(ImSizeRadio->ItemIndex(), 0);
    v.ThumbStrech = ThumbCheck->isChecked();
    v.UseIryoData = UseIryoJyoho->isChecked();
    v.BatchSplit = BatchCheck->isChecked();
    v.BatchSubNo = std::max(BatchSubRadio->ItemIndex(), 0);
}

// Returns false without touching `values` when the dialog is cancelled or closed.
bool TReadSet::Execute(ReadSettings& values) {
    Load(values);
    if (exec() != QDialog::Accepted)
        return false;
    Store(values);
    return true;
}

} // namespace pendlar
