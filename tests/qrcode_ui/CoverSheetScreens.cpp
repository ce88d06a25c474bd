// Renders the cover-sheet designer through a failed print and the print that follows it,
// to OUTDIR/*.png (run under Xvfb): the designer after a print with no printer chosen, the
// printer dialog of the cover-sheet window choosing a PDF file, the designer after the
// list printed into that file, and the file's first sheet.
#include "ScreenGrab.h"

#include "app/ApplicationSetup.h"
#include "qrcode/ui/FaceUnit.h"
#include "qrcode/ui/PrintFormatUnit.h"
#include "settings/Registory.h"
#include "util/ScriptedUserInterface.h"
#include "util/Sjis.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace pendlar;
using pendlar::test::SaveWidget;
using pendlar::test::Settle;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cover_sheet_screens OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const std::filesystem::path list = out / "patients.txt", pdf = out / "sheets.pdf";
    std::filesystem::remove(pdf);
    std::ofstream(list, std::ios::binary)
        << SjisOf("10483,山田 太郎,男性,1952.8.14,東京都新宿区\r\n"
                  "10484,山田 和子,女性,1955.3.2,東京都新宿区\r\n");

    QApplication app(argc, argv);
    SetUpApplication(app);
    TRegistory settings;
    ScriptedUserInterface ui;
    TFaceForm face(nullptr, settings, ui);
    TPrintFormatForm designer(nullptr, settings, ui);
    face.SetWindows(&designer, nullptr);
    face.LoadList(FileNameToSjisPath(list.string()));
    designer.SetPrintLines(&face.Lines());
    designer.FileNemu->setEnabled(face.Printable());
    designer.show();

    bool ok = true;
    // No printer chosen yet: a PDF file without a name.
    designer.Printer().setOutputFormat(QPrinter::PdfFormat);
    designer.TestPrintClick();
    ok &= SaveWidget(designer, out / "designer-1-failed.png");

    // "プリンタの設定": the PDF file chosen in Qt's own dialog, as a clerk would.
    face.Modal = [&](QDialog& dialog) {
        dialog.show();
        Settle();
        if (auto* printers = dialog.findChild<QComboBox*>("printers"))
            printers->setCurrentIndex(printers->count() - 1);
        if (auto* file = dialog.findChild<QLineEdit*>("filename"))
            file->setText(QString::fromStdString(pdf.string()));
        ok &= SaveWidget(dialog, out / "designer-2-printer-setup.png");
        dialog.accept();
        return dialog.result();
    };
    face.PrinterMenuClick();
    ok &= designer.PrintLines(1, 2);
    ok &= SaveWidget(designer, out / "designer-3-reprinted.png");
    const std::string render = "pdftoppm -r 50 -f 1 -l 1 -png '" + pdf.string() + "' '" +
                               (out / "designer-4-sheet").string() + "'";
    ok &= std::system(render.c_str()) == 0;
    return ok ? 0 : 1;
}
