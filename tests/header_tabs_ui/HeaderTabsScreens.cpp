// Renders the real main window on a fresh database with the contact's and the insurance
// relationship boxes each showing their widest item from PDF_RZOKUGARA, to OUTDIR/*.png
// (run under Xvfb). The profile is made in OUTDIR/profile.
#include "ScreenGrab.h"

#include "app/AppWindows.h"
#include "app/ApplicationSetup.h"
#include "app/MainUnit.h"
#include "record/ui/HeaderTabs.h"
#include "settings/Registory.h"
#include "store/NewChartDatabase.h"
#include "util/Profile.h"
#include "util/ScriptedUserInterface.h"
#include "util/Sjis.h"

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>

#include <cstdio>
#include <filesystem>

using namespace pendlar;
using pendlar::test::SavePicture;
using pendlar::test::Settle;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: header_tabs_screens OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::filesystem::path profile = out / "profile";
    std::filesystem::remove_all(profile);
    std::filesystem::create_directories(profile);
    SetProfileDir(profile.string());
    NewDatabaseResult db = CreateChartDatabase(FileNameToSjisPath(profile.string()));
    if (!db.Ok)
        return 1;
    {
        TRegistory settings;
        settings.DatabasePath = db.Path;
        settings.SaveSettings();
    }

    QApplication app(argc, argv);
    SetUpApplication(app);
    QApplication::setQuitOnLastWindowClosed(false);
    ScriptedUserInterface ui;
    std::unique_ptr<ApplicationWindows> w = CreateApplicationWindows(&ui);
    TMainForm& main = *w->MainForm;
    main.show();
    while (!main.StartupDone())
        Settle(50);
    main.HideCommercial();

    bool ok = true;
    for (const char* field : {"Rzokugara", "Hzokugara"}) {
        auto* box = dynamic_cast<QComboBox*>(main.Header->Control(field));
        if (!box || box->count() == 0)
            return 1;
        int widest = 0;
        for (int i = 1; i < box->count(); ++i)
            if (box->fontMetrics().horizontalAdvance(box->itemText(i)) >
                box->fontMetrics().horizontalAdvance(box->itemText(widest)))
                widest = i;
        box->setCurrentIndex(widest);
        std::printf("%s: %d items, the widest \"%s\"; box %d px\n", field, box->count(),
                    box->itemText(widest).toUtf8().constData(), box->width());
        QWidget* page = box;
        while (page && main.PageControl->indexOf(page) < 0)
            page = page->parentWidget();
        main.PageControl->setCurrentWidget(page);
        Settle();
        ok &= SavePicture(main.grab(), out / (std::string(field) + ".png"));
    }
    return ok ? 0 : 1;
}
