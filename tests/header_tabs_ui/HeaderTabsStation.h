// The header tabs on a tab control of their own, as the main window builds them, with the
// relationship boxes filled from what a new database's PDF_RZOKUGARA holds, as the
// start-up fills them.
#pragma once

#include "record/Choices.h"
#include "record/FieldTable.h"
#include "record/Keywords.h"
#include "record/ui/HeaderTabs.h"
#include "settings/Registory.h"
#include "util/CaruteDate.h"

#include <QComboBox>
#include <QTabWidget>

namespace pendlar {

struct HeaderTabsStation {
    QTabWidget Tabs;
    TRegistory Settings;
    TCaruteDate Calendar;
    KeywordListSet Keywords;
    std::unique_ptr<HeaderTabs> Header;

    HeaderTabsStation() {
        for (const TabInfo& tab : RecordTabs()) {
            auto* page = new QWidget;
            page->setObjectName(tab.Name);
            Tabs.addTab(page, QString::fromUtf8(tab.Caption));
        }
        Header = std::make_unique<HeaderTabs>(&Tabs, Settings, Calendar, Keywords);
        Tabs.resize(950, 720);
        QStringList items;
        for (const char* item : kZokugaraChoices)
            items << QString::fromUtf8(item);
        for (const char* field : {"Rzokugara", "Hzokugara"}) {
            Box(field)->clear();
            Box(field)->addItems(items);
        }
    }

    QComboBox* Box(const char* field) const {
        return dynamic_cast<QComboBox*>(Header->Control(field));
    }

    // Brings the tab page that holds a control to the front.
    void ShowPageOf(QWidget* control) {
        QWidget* page = control;
        while (page && Tabs.indexOf(page) < 0)
            page = page->parentWidget();
        Tabs.setCurrentWidget(page);
    }
};

} // namespace pendlar
