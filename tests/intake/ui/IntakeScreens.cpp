// Renders the page check list with 20 pages at the smallest and the largest thumbnail size,
// the list's highlight after a left click and after right-button actions, the patient-check
// tab and the QR-frame tab with a frame drawn, to OUTDIR/*.png.
#include "IntakeStation.h"

#include "intake/ui/PageCheckView.h"
#include "intake/ui/QRFrameImage.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace pendlar;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: intake_screens OUTDIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::filesystem::path out = argv[1];
    const std::filesystem::path scan = out / "scan";
    std::filesystem::create_directories(scan);
    for (int i = 1; i <= 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "page%02d.jpg", i);
        SaveQImage(ChartPage(i), scan / name);
    }
    // The cover sheet: page 1 with a QR symbol when qrencode is there.
    const std::string qr = (out / "qr.png").string();
    if (std::system(("qrencode -s 6 -m 2 -o '" + qr + "' 00123 2>/dev/null").c_str()) == 0) {
        QImage page = ChartPage(1);
        QPainter p(&page);
        p.drawImage(400, 60, QImage(QString::fromStdString(qr)));
        p.end();
        SaveQImage(page, scan / "page01.jpg");
    }

    IntakeStation station(scan.string());
    station.Tabs.show();
    for (int size : {0, 4}) {
        station.Settings.ImSize = size;
        station.Intake().ScannerReadClick(false);
        station.Intake().ListView1Edited(0, SjisOf("表紙"));
        station.Intake().ListView1Edited(2, SjisOf("検査結果　２０２４年"));
        QApplication::processEvents();
        station.Tabs.grab().save(
            QString::fromStdString((out / ("pages_" + std::to_string(size) + ".png")).string()));
    }
    // The highlight after right-button actions: page 3 chosen with the left button, then the
    // viewer opened on page 6 (Ctrl) and the editor on page 8 (Shift): the highlight stays
    // on page 3, the page a delete takes; Alt with the right button over page 8 then
    // deletes page 3, and the highlight shows the page that took its place.
    station.Settings.ImSize = 0;
    station.Intake().ScannerReadClick(false);
    station.Intake().ListView1Edited(2, SjisOf("検査結果　２０２４年"));
    PageCheckView* view = station.Panels->ListView1;
    auto at = [view](int item) { return view->visualItemRect(view->item(item)).center(); };
    station.Panels->OnOpenPageEditor = [](int) {};
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(2));
    QApplication::processEvents();
    station.Tabs.grab().save(QString::fromStdString((out / "pages_selected.png").string()));
    QTimer::singleShot(300, [] {
        if (QWidget* viewer = QApplication::activeModalWidget())
            viewer->close();
    });
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::ControlModifier, at(5));
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::ShiftModifier, at(7));
    QApplication::processEvents();
    station.Tabs.grab().save(QString::fromStdString((out / "pages_right_button.png").string()));
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::AltModifier, at(7));
    QApplication::processEvents();
    station.Tabs.grab().save(QString::fromStdString((out / "pages_alt_delete.png").string()));

    station.Tabs.setCurrentWidget(station.Panels->QRwaku);
    QRFrameImage* image = station.Panels->Image3;
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(390, 50));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(560, 220));
    QApplication::processEvents();
    station.Tabs.grab().save(QString::fromStdString((out / "qrframe.png").string()));
    station.Tabs.setCurrentWidget(station.Panels->Kanjakakunin);
    QApplication::processEvents();
    station.Tabs.grab().save(QString::fromStdString((out / "patient.png").string()));
    std::printf("patient number: %s\n", station.PatientNumber.c_str());
    std::fflush(stdout);
    return 0;
}
