// The choice boxes of the header tabs show their items whole: the contact's relationship
// box, which has no items of its own, as well as its twin on the insurance tab, once both
// are filled from PDF_RZOKUGARA as at start-up.
#include "record/Choices.h"
#include "record/FieldTable.h"
#include "record/Keywords.h"
#include "record/ui/HeaderTabs.h"
#include "settings/Registory.h"
#include "util/CaruteDate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace pendlar {
namespace {

TEST(HeaderTabsChoices, RelationshipBoxesShowTheirLongestItemWhole) {
    static int argc = 1;
    static char name[] = "header_tabs_ui_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no display is needed
    // Never destroyed: Qt's own globals are gone by the time statics are.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    QTabWidget tabs;
    for (const TabInfo& tab : RecordTabs()) {
        auto* page = new QWidget;
        page->setObjectName(tab.Name);
        tabs.addTab(page, QString::fromUtf8(tab.Caption));
    }
    TRegistory settings;
    TCaruteDate calendar;
    KeywordListSet keywords;
    HeaderTabs header(&tabs, settings, calendar, keywords);
    tabs.resize(1000, 800);
    tabs.show();

    // What a new database's PDF_RZOKUGARA holds, put in as the start-up puts it.
    QStringList items;
    for (const char* item : kZokugaraChoices)
        items << QString::fromUtf8(item);
    for (const char* field : {"Rzokugara", "Hzokugara"}) {
        auto* box = dynamic_cast<QComboBox*>(header.Control(field));
        ASSERT_NE(box, nullptr) << field;
        QWidget* page = box;
        while (page && tabs.indexOf(page) < 0)
            page = page->parentWidget();
        tabs.setCurrentWidget(page);
        box->clear();
        box->addItems(items);
        QApplication::processEvents();
        // The edit's own margin of two pixels on each side and the cursor.
        const int room = box->lineEdit()->contentsRect().width() - 5;
        for (const QString& item : items)
            EXPECT_LE(box->lineEdit()->fontMetrics().horizontalAdvance(item), room)
                << field << ": " << item.toStdString();
    }
    EXPECT_EQ(header.Control("Rzokugara")->width(), header.Control("Hzokugara")->width());
}

} // namespace
} // namespace pendlar
