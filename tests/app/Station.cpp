/*
 * Builds the shared fixture for the window tests: one offscreen QApplication per process, a loop
 * that pumps events until a condition holds, and timers that answer the next modal dialog. Station
 * points the profile folder and HOME at its own temporary folder, then restores both on
 * destruction. Settings and the database should be prepared before Create or Start, because the
 * windows read them when they are built. A dialog that opens while the main form starts can only
 * be answered by an action queued before Start.
 */
#include "Station.h"

#include "app/ApplicationSetup.h"
#include "store/NewChartDatabase.h"
#include "store/sqlite/Database.h"
#include "util/Profile.h"
#include "util/Sjis.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace pendlar::test {

// Creates the application once; every later call returns at the instance check. The statics keep
// argc and argv alive for as long as the QApplication, which needs them to outlive it.
void EnsureApplication() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    // The platform plugin is picked when QApplication is constructed, so this variable must be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    SetUpApplication(*app);
    // Without this, closing the last test window would quit the event loop that WaitUntil and the
    // modal dialogs depend on.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Runs events in slices of up to 20 ms with a 2 ms sleep between them, stopping once done() holds
// or ms has passed. Returning done() again means a condition met right at the deadline still
// counts.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

namespace {
// Timers from OnNextModal that have not fired yet, kept so CancelModalActions can delete them.
std::vector<QTimer*> g_pending;
}

// Deletes the actions whose modal never appeared, so none of them fires into the next test's
// dialogs.
void CancelModalActions() {
    for (QTimer* timer : g_pending)
        delete timer;
    g_pending.clear();
}

// exec() of a modal blocks the code that opened it, so the answer must be queued before the
// triggering call. Every 10 ms the timer looks for a visible active modal widget. On the first one
// it finds, it stops and runs the action once, which makes each call answer exactly one dialog.
void OnNextModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(QCoreApplication::instance());
    g_pending.push_back(timer);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        // Taken off the list before it runs, so CancelModalActions can never delete it a second
        // time. deleteLater is used because the timer is still inside its own slot.
        std::erase(g_pending, timer);
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

Station::Station() {
    EnsureApplication();
    SetProfileDir(Dir.Path().string());
    // The folder defaults follow the home folder: give each station its own.
    if (const char* home = std::getenv("HOME"))
        savedHome_ = home;
    std::filesystem::create_directories(Dir.Path() / "home");
    setenv("HOME", (Dir.Path() / "home").c_str(), 1);
}

Station::~Station() {
    // Pending actions are dropped first, then the windows are destroyed while the profile folder
    // is still set, and only then is that folder cleared.
    CancelModalActions();
    Windows.reset();
    SetProfileDir("");
    if (savedHome_)
        setenv("HOME", savedHome_->c_str(), 1);
    else
        unsetenv("HOME");
}

// Loads the stored settings, applies the change and saves them again. Calling it before Create
// lets the windows start with the change.
void Station::StoreSettings(const std::function<void(TRegistory&)>& change) {
    TRegistory settings;
    settings.LoadSettings();
    change(settings);
    settings.SaveSettings();
}

TRegistory Station::StoredSettings() const {
    TRegistory settings;
    settings.LoadSettings();
    return settings;
}

// Failures are EXPECTs, so the test continues and the path is returned anyway. The optional SQL
// runs on the new file before the path is written to the settings.
std::string Station::MakeDatabase(const std::string& sqlAfter) {
    std::filesystem::create_directories(Dir.Path() / "db");
    NewDatabaseResult result = CreateChartDatabase(Dir.Sjis("db"));
    EXPECT_TRUE(result.Ok) << SjisToUtf8(result.Message);
    if (!sqlAfter.empty()) {
        Database db;
        db.SetFileName(result.Path);
        EXPECT_TRUE(db.Execute(sqlAfter)) << db.LastError();
    }
    StoreSettings([&](TRegistory& s) { s.DatabasePath = result.Path; });
    return result.Path;
}

// The windows are built only once, so repeated calls return the same main form.
TMainForm& Station::Create() {
    if (!Windows)
        Windows = CreateApplicationWindows(&UI);
    return Main();
}

TMainForm& Station::Start() {
    TMainForm& main = Create();
    main.show();
    EXPECT_TRUE(WaitUntil([&] { return main.StartupDone(); }));
    return main;
}

// The log keeps Shift-JIS bytes; each line is converted so tests can compare it with UTF-8
// literals.
std::vector<std::string> Station::ErrorLog() {
    std::vector<std::string> lines;
    for (const std::string& line : Main().Logs.Error.Lines())
        lines.push_back(SjisToUtf8(line));
    return lines;
}

} // namespace pendlar::test
