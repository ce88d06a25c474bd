// Renders the contact's and the insurance relationship boxes, each showing its widest item,
// on their tab pages in the program's font, to OUTDIR/*.png (run under Xvfb).
#include "HeaderTabsStation.h"
#include "ScreenGrab.h"

#include "app/ApplicationSetup.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>

using namespace pendlar;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: header_tabs_screens OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    QApplication app(argc, argv);
    SetUpApplication(app);
    HeaderTabsStation station;
    station.Tabs.show();
    bool ok = true;
    for (const char* field : {"Rzokugara", "Hzokugara"}) {
        QComboBox* box = station.Box(field);
        const QFontMetrics fm = box->fontMetrics();
        int widest = 0;
        for (int i = 1; i < box->count(); ++i)
            if (fm.horizontalAdvance(box->itemText(i)) >
                fm.horizontalAdvance(box->itemText(widest)))
                widest = i;
        box->setCurrentIndex(widest);
        std::printf("%s: the widest of %d items \"%s\"; box %d px\n", field, box->count(),
                    box->itemText(widest).toUtf8().constData(), box->width());
        station.ShowPageOf(box);
        ok &= test::SaveWidget(station.Tabs, out / (std::string(field) + ".png"));
    }
    return ok ? 0 : 1;
}
