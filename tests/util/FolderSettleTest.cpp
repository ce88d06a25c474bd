#include "util/FolderSettle.h"
#include "util/StopSignal.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace pendlar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr FolderSettle::Duration kSettle = 200ms;

void Append(const fs::path& path, std::size_t bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(bytes, 'x');
}

// A stop that a test asks for by writing into a pipe.
class StopPipe {
public:
    StopPipe() { EXPECT_EQ(::pipe(fds_), 0); }
    ~StopPipe() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int Fd() const { return fds_[0]; }
    void Ask() const { EXPECT_EQ(::write(fds_[1], "x", 1), 1); }
    // Asks for the stop after `delay`, from another thread, unless the thread is ended
    // before.
    std::jthread AskAfter(FolderSettle::Duration delay) const {
        return std::jthread([this, delay](std::stop_token ended) {
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            cv.wait_for(lock, ended, delay, [] { return false; });
            if (!ended.stop_requested())
                Ask();
        });
    }

private:
    int fds_[2] = {-1, -1};
};

struct Watched {
    test::TempDir dir;
    fs::path folder = dir.Path() / "scanner";
    StopPipe stop;
    std::vector<std::string> reports;
    FolderSettle settle{dir.Sjis("scanner"),
                        {.Settle = kSettle,
                         .RetryFirst = 20ms,
                         .RetryLongest = 80ms,
                         .StopFd = stop.Fd(),
                         .Report = [this](const std::string& text) { reports.push_back(text); }}};

    std::vector<std::string> SettledNames() const {
        std::vector<std::string> names;
        for (const auto& [name, stamp] : settle.SettledFiles())
            names.push_back(name);
        return names;
    }
};

// One step of a writer: what it does, after how long a pause.
struct Step {
    FolderSettle::Duration pause;
    std::function<void(const fs::path& folder)> action;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> settled; // empty: the folder never settles
};

// Writers that the settle time must wait for, and changes that are not the station's.
const Scenario kScenarios[] = {
    {"pauses shorter than the settle time",
     {{0ms, [](const fs::path& f) { Append(f / "p1.jpg", 1000); }},
      {80ms, [](const fs::path& f) { Append(f / "p2.jpg", 1000); }},
      {80ms, [](const fs::path& f) { Append(f / "p3.jpg", 1000); }}},
     {"p1.jpg", "p2.jpg", "p3.jpg"}},
    {"a file that grows with pauses",
     {{0ms, [](const fs::path& f) { Append(f / "page.tif", 4096); }},
      {80ms, [](const fs::path& f) { Append(f / "page.tif", 4096); }},
      {80ms, [](const fs::path& f) { Append(f / "page.tif", 4096); }},
      {80ms, [](const fs::path& f) { Append(f / "page.tif", 4096); }}},
     {"page.tif"}},
    {"a page written hidden and renamed into place",
     {{0ms, [](const fs::path& f) { Append(f / ".scan-0001.part", 4096); }},
      {80ms, [](const fs::path& f) { Append(f / ".scan-0001.part", 4096); }},
      {80ms, [](const fs::path& f) { fs::rename(f / ".scan-0001.part", f / "scan-0001.jpg"); }}},
     {"scan-0001.jpg"}},
    {"hidden files and sub-folders only",
     {{0ms, [](const fs::path& f) { Append(f / ".part", 10); }},
      {0ms, [](const fs::path& f) { fs::create_directory(f / "review"); }},
      {0ms, [](const fs::path& f) { Append(f / "review" / "p1.jpg", 10); }},
      {0ms, [](const fs::path& f) { fs::create_symlink("/etc/hostname", f / "link.jpg"); }}},
     {}},
};

TEST(FolderSettle, WaitsForEveryWriterToFinish) {
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        Watched w;
        fs::create_directory(w.folder);
        Clock::time_point lastStep;
        std::jthread writer([&] {
            for (const Step& step : scenario.steps) {
                std::this_thread::sleep_for(step.pause);
                step.action(w.folder);
                lastStep = Clock::now();
            }
        });
        std::jthread stop = w.stop.AskAfter(kSettle * 3);
        const FolderSettle::Outcome outcome = w.settle.Wait();
        const Clock::time_point returned = Clock::now();
        writer.join();
        if (scenario.settled.empty()) {
            EXPECT_EQ(outcome, FolderSettle::Outcome::Stopped);
            continue;
        }
        ASSERT_EQ(outcome, FolderSettle::Outcome::Settled);
        EXPECT_EQ(w.SettledNames(), scenario.settled);
        // The event of the last step may be read a moment before its time is taken.
        EXPECT_GE(returned - lastStep, kSettle - 20ms);
        for (const std::string& name : scenario.settled)
            EXPECT_EQ(w.settle.SettledFiles().at(name).Size,
                      static_cast<std::int64_t>(fs::file_size(w.folder / name)));
    }
}

TEST(FolderSettle, SettlesOnceForTheSameFilesAndAgainForNewOnesOrARetry) {
    Watched w;
    fs::create_directory(w.folder);
    Append(w.folder / "left-over.jpg", 100); // there before the watching started
    ASSERT_EQ(w.settle.Wait(), FolderSettle::Outcome::Settled);
    EXPECT_EQ(w.SettledNames(), std::vector<std::string>{"left-over.jpg"});

    // The work done for them left the file there: nothing new, nothing to do.
    {
        std::jthread stop = w.stop.AskAfter(kSettle * 3);
        EXPECT_EQ(w.settle.Wait(), FolderSettle::Outcome::Stopped);
    }
    char drained;
    ASSERT_EQ(::read(w.stop.Fd(), &drained, 1), 1);

    // A page dropped after a pause longer than the settle time starts another round.
    Append(w.folder / "next.jpg", 100);
    ASSERT_EQ(w.settle.Wait(), FolderSettle::Outcome::Settled);
    EXPECT_EQ(w.SettledNames(), (std::vector<std::string>{"left-over.jpg", "next.jpg"}));

    // The work could not be done: the same files come round again after the delay.
    const Clock::time_point asked = Clock::now();
    w.settle.RetryAfter(300ms);
    ASSERT_EQ(w.settle.Wait(), FolderSettle::Outcome::Settled);
    EXPECT_GE(Clock::now() - asked, 300ms);
    EXPECT_EQ(w.SettledNames(), (std::vector<std::string>{"left-over.jpg", "next.jpg"}));
    EXPECT_TRUE(w.reports.empty());
}

TEST(FolderSettle, AFolderThatIsMissingOrGoesAwayIsWatchedWhenItIsBack) {
    Watched w;
    {
        // Missing from the start, looked for many times: reported once.
        std::jthread stop = w.stop.AskAfter(400ms);
        EXPECT_EQ(w.settle.Wait(), FolderSettle::Outcome::Stopped);
    }
    char drained;
    ASSERT_EQ(::read(w.stop.Fd(), &drained, 1), 1);
    ASSERT_EQ(w.reports.size(), 1u);
    EXPECT_NE(w.reports[0].find("No such file or directory"), std::string::npos) << w.reports[0];

    fs::create_directory(w.folder);
    Append(w.folder / "p1.jpg", 100);
    ASSERT_EQ(w.settle.Wait(), FolderSettle::Outcome::Settled);
    EXPECT_EQ(w.SettledNames(), std::vector<std::string>{"p1.jpg"});
    ASSERT_EQ(w.reports.size(), 2u);
    EXPECT_NE(w.reports[1].find("again"), std::string::npos) << w.reports[1];

    // Taken away (an unmounted share) and brought back with the next stack in it.
    std::jthread remount([&] {
        fs::rename(w.folder, w.dir.Path() / "away");
        std::this_thread::sleep_for(300ms);
        fs::create_directory(w.folder);
        Append(w.folder / "p2.jpg", 100);
    });
    ASSERT_EQ(w.settle.Wait(), FolderSettle::Outcome::Settled);
    EXPECT_EQ(w.SettledNames(), std::vector<std::string>{"p2.jpg"});
    EXPECT_EQ(w.reports.size(), 4u);
}

TEST(FolderSettle, SigtermEndsAWaitAtOnce) {
    test::TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StopSignal stop;
        FolderSettle settle(dir.Sjis(), {.Settle = 50ms, .StopFd = stop.Fd(), .Report = {}});
        if (::write(ready[1], "r", 1) != 1)
            _exit(2);
        // Waits for ever: the folder stays empty.
        const bool stopped = settle.Wait() == FolderSettle::Outcome::Stopped;
        _exit(stopped && stop.Requested() ? 0 : 1);
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not start";
    ::close(ready[0]);
    std::this_thread::sleep_for(200ms); // well inside the wait
    const Clock::time_point sent = Clock::now();
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_LT(Clock::now() - sent, 1s);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of ending the wait";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace pendlar
