// The choice boxes of the header tabs show their items whole: the contact's relationship
// box, which has no items of its own, as well as its twin on the insurance tab.
#include "HeaderTabsStation.h"

#include <QApplication>
#include <QLineEdit>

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
    HeaderTabsStation station;
    station.Tabs.show();
    for (const char* field : {"Rzokugara", "Hzokugara"}) {
        QComboBox* box = station.Box(field);
        ASSERT_NE(box, nullptr) << field;
        station.ShowPageOf(box);
        QApplication::processEvents();
        // The edit's own margin of two pixels on each side and the cursor.
        const int room = box->lineEdit()->contentsRect().width() - 5;
        for (int i = 0; i < box->count(); ++i)
            EXPECT_LE(box->lineEdit()->fontMetrics().horizontalAdvance(box->itemText(i)), room)
                << field << ": " << box->itemText(i).toStdString();
    }
    EXPECT_EQ(station.Box("Rzokugara")->width(), station.Box("Hzokugara")->width());
}

} // namespace
} // namespace pendlar
