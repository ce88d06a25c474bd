/*
 * A modal settings dialog for writing chart PDFs: a folder tree picks the base folder, and edits,
 * check boxes, a radio group and a spin box hold the four folder-level prefixes and suffixes, the
 * codes, the output options, the image quality and the page size. SaveSettingClick drives it.
 * LoadFrom copies a TRegistory into the widgets, exec runs the dialog, and only when the person
 * accepts does StoreTo copy the widgets back. The Set button accepts only after CheckInput passes.
 * Ticking the scanner-clear box asks for confirmation through ConfirmFolderClear, using the
 * ScannerDir kept from LoadFrom.
 */
#include "pdf/ui/WriteSettingUnit.h"

#include "intake/ui/DeleteWarningUnit.h"
#include "settings/Registory.h"
#include "settings/SettingsTable.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"
#include "util/TextHelpers.h"
#include "util/ui/QtText.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace pendlar {
namespace {

QCheckBox* Check(const char* caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(Utf8Text(caption), parent);
    box->setObjectName(name);
    return box;
}

// A width of 0 leaves the edit's width to the layout.
QLineEdit* Edit(const char* name, QWidget* parent, int width = 0) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

// An integer typed by a person: blanks around it are allowed, nothing else.
bool ParseInt(const QString& text, int& value) {
    // QString::toInt fails on empty text, on any non-digit and on a value outside int, and it then
    // sets `value` to 0. A caller that must keep an old value on failure needs a separate
    // variable, as StoreTo has.
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// Counts Shift-JIS bytes, not characters, so a full-width character counts two: five kanji already
// reach a limit of 10.
std::size_t SjisLength(const QLineEdit* edit) {
    return QStringToSjis(edit->text()).size();
}

bool SafePiece(const QLineEdit* edit) {
    return IsSafePathPiece(QStringToSjis(edit->text()));
}

} // namespace

TWriteSetForm::TWriteSetForm(QWidget* parent) : QDialog(parent) {
    setObjectName("WriteSetForm");
    setWindowTitle(Utf8Text("PDF書込設定"));

    // The base folder: a tree of folders and the chosen path.
    auto* folderBox = new QGroupBox(Utf8Text("ベースフォルダー"), this);
    // Lists directories only, without "." and "..", starting from the filesystem root.
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath("/");
    ShellTreeView1 = new QTreeView(folderBox);
    ShellTreeView1->setObjectName("ShellTreeView1");
    ShellTreeView1->setModel(folders_);
    // Keeps only the name column; the model's size, type and date columns are hidden.
    for (int column = 1; column < folders_->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->header()->hide();
    ShellTreeView1->setMinimumSize(260, 300);
    PdfSetPathDisp = Edit("PdfSetPathDisp", folderBox);
    PdfSetPathDisp->setReadOnly(true);
    auto* folderLayout = new QVBoxLayout(folderBox);
    folderLayout->addWidget(ShellTreeView1);
    folderLayout->addWidget(PdfSetPathDisp);
    connect(ShellTreeView1, &QTreeView::clicked, this, [this] { ShellTreeView1Click(); });

    // The four folder levels.
    auto* levels = new QGroupBox(this);
    auto* grid = new QGridLayout(levels);
    grid->addWidget(new QLabel(Utf8Text("階層"), levels), 0, 0);
    grid->addWidget(new QLabel(Utf8Text("接頭"), levels), 0, 1);
    grid->addWidget(new QLabel(Utf8Text("接尾"), levels), 0, 2);
    for (int n = 0; n < 4; ++n) {
        const std::string digit = std::to_string(n + 1);
        grid->addWidget(new QLabel(QString::fromStdString(digit), levels), n + 1, 0);
        LFront[static_cast<std::size_t>(n)] = Edit(("L" + digit + "F").c_str(), levels, 90);
        LBack[static_cast<std::size_t>(n)] = Edit(("L" + digit + "B").c_str(), levels, 90);
        grid->addWidget(LFront[static_cast<std::size_t>(n)], n + 1, 1);
        grid->addWidget(LBack[static_cast<std::size_t>(n)], n + 1, 2);
    }

    auto* codes = new QGridLayout;
    HPCodeEdit = Edit("HPCodeEdit", this, 160);
    KaCode = Edit("KaCode", this, 60);
    // Stays "0" only until LoadFrom overwrites it with the stored code.
    KaCode->setText("0");
    codes->addWidget(new QLabel(Utf8Text("医療機関コード"), this), 0, 0);
    codes->addWidget(HPCodeEdit, 0, 1);
    codes->addWidget(new QLabel(Utf8Text("科別区分番号"), this), 1, 0);
    codes->addWidget(KaCode, 1, 1);

    WriteDateChk = Check("作成日を付ける。", "WriteDateChk", this);
    NyuGaiOut = Check("入外区分を付ける。", "NyuGaiOut", this);
    // Index 0 means none, 1 outpatient and 2 inpatient. These match the HeaderOut values that
    // ChartPdfComposer::PrintHeaderPages prints.
    CaruteHeaderOut = new RadioGroup(Utf8Text("カルテ頭書を出力する "),
                                     {Utf8Text("無し"), Utf8Text("外来"), Utf8Text("入院")}, this);
    CaruteHeaderOut->setObjectName("CaruteHeaderOut");
    WriteProtectChk = Check("上書きを禁止する。", "WriteProtectChk", this);
    FirstPageOutCheck = Check("最初のページを出力する。", "FirstPageOutCheck", this);
    ScanClrCheck = Check("保存後、スキャナフォルダーをクリアする。", "ScanClrCheck", this);
    connect(ScanClrCheck, &QCheckBox::clicked, this, [this] { ScanClrCheckClick(); });
    StretchCheck = Check("画像をストレッチする。", "StretchCheck", this);
    QualitySpin = new QSpinBox(this);
    QualitySpin->setObjectName("QualitySpin");
    // The same 50 to 100 that ClampQuality applies. A stored quality outside this range is clamped
    // by the spin box when loaded, and that clamped value is what StoreTo saves.
    QualitySpin->setRange(50, 100);
    PolicyCheck = Check("ポリシーを設定する。", "PolicyCheck", this);

    auto* quality = new QHBoxLayout;
    quality->addWidget(new QLabel(Utf8Text("画像品質"), this));
    quality->addWidget(QualitySpin);
    quality->addStretch();

    auto* sizeBox = new QGroupBox(Utf8Text("ページサイズ(Dot)"), this);
    auto* sizeLayout = new QHBoxLayout(sizeBox);
    PdfPageHeight = Edit("PdfPageHeight", sizeBox, 70);
    PdfPageWidth = Edit("PdfPageWidth", sizeBox, 70);
    DefaultSizeButton = new QPushButton(Utf8Text("規定値"), sizeBox);
    DefaultSizeButton->setObjectName("DefaultSizeButton");
    // No button is made the dialog's default, so Enter in an edit presses none of them; the page
    // size changes only on a click.
    DefaultSizeButton->setAutoDefault(false);
    sizeLayout->addWidget(new QLabel(Utf8Text("縦"), sizeBox));
    sizeLayout->addWidget(PdfPageHeight);
    sizeLayout->addWidget(new QLabel(Utf8Text("横"), sizeBox));
    sizeLayout->addWidget(PdfPageWidth);
    sizeLayout->addWidget(DefaultSizeButton);
    connect(DefaultSizeButton, &QPushButton::clicked, this, [this] { DefaultSizeClick(); });

    auto* options = new QVBoxLayout;
    options->addWidget(levels);
    options->addLayout(codes);
    for (QWidget* w :
         std::initializer_list<QWidget*>{WriteDateChk, NyuGaiOut, CaruteHeaderOut, WriteProtectChk,
                                         FirstPageOutCheck, ScanClrCheck, StretchCheck})
        options->addWidget(w);
    options->addLayout(quality);
    options->addWidget(PolicyCheck);
    options->addWidget(sizeBox);
    options->addStretch();

    SetButton = new QPushButton(Utf8Text("設定"), this);
    SetButton->setObjectName("SetButton");
    CancelButton = new QPushButton(Utf8Text("キャンセル"), this);
    CancelButton->setObjectName("CancelButton");
    SetButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    connect(SetButton, &QPushButton::clicked, this, [this] { SetButtonClick(); });
    // Cancel rejects the dialog, so SaveSettingClick returns false and the settings stay
    // untouched.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SetButton);
    buttons->addWidget(CancelButton);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);

    auto* body = new QHBoxLayout;
    body->addWidget(folderBox, 1);
    body->addLayout(options);
    auto* main = new QVBoxLayout(this);
    main->addLayout(body);
    main->addLayout(buttons);
    main->addWidget(StatusBar1);

    // The warning form is made on first use only and is parented to this dialog, so Qt deletes it
    // with the dialog. The function's result decides whether the clear box stays ticked.
    ConfirmFolderClear = [this](const std::string& scannerDir) {
        if (DeleteWarningForm == nullptr)
            DeleteWarningForm = new TDeleteWarningForm(this);
        return DeleteWarningForm->Execute(scannerDir);
    };
}

void TWriteSetForm::ShowStatus(const char* utf8) {
    StatusBar1->showMessage(Utf8Text(utf8));
}

void TWriteSetForm::SelectFolder(const QString& path) {
    // A path the model does not know gives an invalid index. The tree selection then stays where
    // it was, but the path is still shown and is what StoreTo saves.
    QModelIndex index = folders_->index(path);
    if (index.isValid()) {
        ShellTreeView1->setCurrentIndex(index);
        ShellTreeView1->scrollTo(index);
    }
    PdfSetPathDisp->setText(path);
}

void TWriteSetForm::LoadFrom(const TRegistory& s) {
    // A stored base folder that no longer exists falls back to the home folder with a trailing
    // slash.
    const std::string target =
        FolderExists(s.Target) ? s.Target : QStringToSjis(QDir::homePath() + "/");
    SelectFolder(SjisToQString(target));
    const std::array<const std::string*, 4> fronts{&s.L1Front, &s.L2Front, &s.L3Front, &s.L4Front};
    const std::array<const std::string*, 4> backs{&s.L1Back, &s.L2Back, &s.L3Back, &s.L4Back};
    for (std::size_t n = 0; n < 4; ++n) {
        LFront[n]->setText(SjisToQString(*fronts[n]));
        LBack[n]->setText(SjisToQString(*backs[n]));
    }
    HPCodeEdit->setText(SjisToQString(s.HPCode));
    KaCode->setText(SjisToQString(s.KaCode));
    WriteDateChk->setChecked(s.WriteDate);
    NyuGaiOut->setChecked(s.NyuGai);
    CaruteHeaderOut->SetItemIndex(s.HeaderOut);
    WriteProtectChk->setChecked(s.WriteInhibit);
    FirstPageOutCheck->setChecked(s.FirstPage);
    ScanClrCheck->setChecked(s.FolderClear);
    StretchCheck->setChecked(s.Stretch);
    QualitySpin->setValue(s.Quality);
    PolicyCheck->setChecked(s.PolicyUse);
    PdfPageHeight->setText(QString::number(s.PdfPageHeight));
    PdfPageWidth->setText(QString::number(s.PdfPageWidth));
    // Kept only for the clear-folder confirmation; StoreTo does not write it back.
    ScannerDir = s.ScannerDir;
    StatusBar1->clearMessage();
}

bool TWriteSetForm::CheckInput() {
    // The folder must exist when Set is pressed, not just when it was chosen in the tree.
    if (!FolderExists(QStringToSjis(PdfSetPathDisp->text()))) {
        ShowStatus("ベースフォルダーエラー");
        return false;
    }
    static const char* const kLevels[4] = {"フォルダー１", "フォルダー２", "フォルダー３",
                                           "フォルダー４"};
    // The prefixes, suffixes and codes become parts of the chart's folders and file name:
    // "/", ".." or a control character would put the chart somewhere else.
    const auto refusePiece = [this](const char* labelUtf8) {
        // The refusal text comes from PathPieceRefusal, built around the field's label converted
        // to Shift-JIS.
        StatusBar1->showMessage(SjisToQString(PathPieceRefusal(SjisOf(labelUtf8))));
        return false;
    };
    for (std::size_t n = 0; n < 4; ++n) {
        // The length check comes before the path check, so "ABCDEFGHIJK" (11 bytes) is refused for
        // size even though it is a safe piece.
        if (SjisLength(LFront[n]) > 10 || SjisLength(LBack[n]) > 10) {
            ShowStatus((std::string(kLevels[n]) + "サイズエラー").c_str());
            return false;
        }
        if (!SafePiece(LFront[n]) || !SafePiece(LBack[n]))
            return refusePiece(kLevels[n]);
    }
    if (!SafePiece(HPCodeEdit))
        return refusePiece("医療機関コード");
    // At most 4 Shift-JIS bytes, for example "0123" or two full-width characters.
    if (SjisLength(KaCode) > 4) {
        ShowStatus("*** 科別区分番号 サイズエラー");
        return false;
    }
    if (!SafePiece(KaCode))
        return refusePiece("科別区分番号");
    int height = 0, width = 0;
    if (!ParseInt(PdfPageHeight->text(), height)) {
        ShowStatus("縦:数値エラー");
        return false;
    }
    if (!ParseInt(PdfPageWidth->text(), width)) {
        ShowStatus("横:数値エラー");
        return false;
    }
    // There is only a lower bound. With 100 x 100 the composer's image area is 34 x 34, since it
    // keeps PageWidth - 66 by PageHeight - 66. A very large size is refused only later, by
    // WriteChartPdf, when Stretch is on and that area exceeds 50,000,000 pixels.
    if (height < 100 || width < 100) {
        ShowStatus("縦か横のサイズが少ないエラー");
        return false;
    }
    return true;
}

void TWriteSetForm::StoreTo(TRegistory& s) const {
    s.Target = QStringToSjis(PdfSetPathDisp->text());
    const std::array<std::string*, 4> fronts{&s.L1Front, &s.L2Front, &s.L3Front, &s.L4Front};
    const std::array<std::string*, 4> backs{&s.L1Back, &s.L2Back, &s.L3Back, &s.L4Back};
    for (std::size_t n = 0; n < 4; ++n) {
        *fronts[n] = QStringToSjis(LFront[n]->text());
        *backs[n] = QStringToSjis(LBack[n]->text());
    }
    s.SetHPCode(QStringToSjis(HPCodeEdit->text()));
    s.SetKaCode(QStringToSjis(KaCode->text()));
    s.WriteDate = WriteDateChk->isChecked();
    s.NyuGai = NyuGaiOut->isChecked();
    // With no radio button chosen the index is negative, and it is stored as 0, which prints no
    // header pages.
    s.HeaderOut = CaruteHeaderOut->ItemIndex() < 0 ? 0 : CaruteHeaderOut->ItemIndex();
    s.WriteInhibit = WriteProtectChk->isChecked();
    s.FirstPage = FirstPageOutCheck->isChecked();
    s.FolderClear = ScanClrCheck->isChecked();
    s.Stretch = StretchCheck->isChecked();
    s.Quality = QualitySpin->value();
    s.PolicyUse = PolicyCheck->isChecked();
    int value = 0;
    // Unparsable text keeps the old size. Through SaveSettingClick this cannot happen, because
    // CheckInput has already required both sizes to parse.
    if (ParseInt(PdfPageHeight->text(), value))
        s.PdfPageHeight = value;
    if (ParseInt(PdfPageWidth->text(), value))
        s.PdfPageWidth = value;
}

void TWriteSetForm::ShellTreeView1Click() {
    // Reads the current index after the click, so the displayed path and the status bar show the
    // same full path.
    QString path = folders_->filePath(ShellTreeView1->currentIndex());
    PdfSetPathDisp->setText(path);
    StatusBar1->showMessage(path);
}

void TWriteSetForm::ScanClrCheckClick() {
    // Only ticking asks; unticking never does. When there is no ConfirmFolderClear function the
    // tick stays.
    if (ScanClrCheck->isChecked() && ConfirmFolderClear && !ConfirmFolderClear(ScannerDir))
        ScanClrCheck->setChecked(false);
}

void TWriteSetForm::DefaultSizeClick() {
    // The same 700 x 1000 that ChartPdfComposer starts with as PageWidth and PageHeight.
    PdfPageHeight->setText("1000");
    PdfPageWidth->setText("700");
}

void TWriteSetForm::SetButtonClick() {
    // On failure the dialog stays open, with the reason CheckInput put in the status bar.
    if (CheckInput())
        accept();
}

bool SaveSettingClick(TWriteSetForm& form, TRegistory& settings) {
    // Reloading on every call discards edits left over from an earlier cancelled run.
    form.LoadFrom(settings);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.StoreTo(settings);
    return true;
}

} // namespace pendlar
