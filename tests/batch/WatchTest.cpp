// pendlar-tool watch as a scan station runs it: the test stack dropped into the scanner
// folder file by file, slower than a copy and faster than the settle time, one page
// growing in two writes; every chart is handled once, the bad ones go to review, and
// SIGTERM ends the watcher at once when it waits and after the chart in hand when it
// files. A database held by another program leaves the charts in the folder until it is
// free again.
#include "BatchStack.h"
#include "TempDir.h"

#include "store/sqlite/Database.h"
#include "util/Sjis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pendlar::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// A running `pendlar-tool watch`, its standard output read as it comes.
class Watcher {
public:
    Watcher(const fs::path& profile, const char* settle) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string tool = PENDLAR_TOOL, profileText = profile.string();
        const char* argv[] = {tool.c_str(), "watch", "--profile", profileText.c_str(),
                              "--settle",   settle,  nullptr};
        if (posix_spawn(&pid_, tool.c_str(), &actions, nullptr, const_cast<char**>(argv),
                        environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        fd_ = fds[0];
    }
    ~Watcher() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Running() const { return pid_ > 0; }
    const std::string& Out() const { return out_; }

    // Reads standard output until `done` says so or `limit` has passed; false at the limit
    // or at the end of the output.
    bool ReadUntil(const std::function<bool(const std::string&)>& done, Clock::duration limit) {
        const Clock::time_point end = Clock::now() + limit;
        while (!done(out_)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left <= 0ms)
                return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return done(out_);
            out_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Sends SIGTERM and waits for the end: the exit status (-1 when killed otherwise) and how
    // long it took.
    std::pair<int, Clock::duration> Stop() {
        const Clock::time_point sent = Clock::now();
        ::kill(pid_, SIGTERM);
        ReadUntil([](const std::string&) { return false; }, 60s); // to the end of its output
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Clock::now() - sent};
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string out_;
};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The chart lines of file-batch: 2 charts filed, 4 in review.
bool StackHandled(const std::string& out) {
    return Count(out, "HP1234_") + Count(out, "REVIEW ") >= 6;
}

struct WatchStation : TestStation {
    fs::path Stack = Dir.Path() / "stack";

    // Copies the stack into the scanner folder as a scanner writes it: file after file, a
    // pause between them; the largest page arrives in two writes with a pause between.
    void Drop(Clock::duration pause) const {
        const Names names = PlainFilesIn(Stack);
        std::string largest;
        for (const std::string& name : names)
            if (largest.empty() || fs::file_size(Stack / name) > fs::file_size(Stack / largest))
                largest = name;
        for (const std::string& name : names) {
            const std::string bytes = ReadFile(Stack / name);
            std::ofstream out(Scan / name, std::ios::binary);
            if (name == largest) {
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
                out.flush();
                std::this_thread::sleep_for(pause);
                out.write(bytes.data() + bytes.size() / 2,
                          static_cast<std::streamsize>(bytes.size() - bytes.size() / 2));
            } else {
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            out.close();
            std::this_thread::sleep_for(pause);
        }
    }
};

class Watch : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveStackTools())
            GTEST_SKIP() << kStackTools << " missing";
        std::string made;
        ASSERT_TRUE(MakeTestStack(st.Profile, st.Stack, st.Originals, &made)) << made;
    }
    WatchStation st;
};

TEST_F(Watch, FilesAStackDroppedPageByPageOnceAndStopsOnSigterm) {

    Watcher watch(st.Profile, "1.5");
    ASSERT_TRUE(watch.Running());
    ASSERT_TRUE(
        watch.ReadUntil([](const std::string& o) { return o.starts_with("watching "); }, 30s));
    // Pauses shorter than the settle time: nothing is taken before the last page is in.
    st.Drop(400ms);
    EXPECT_TRUE(watch.ReadUntil(StackHandled, 300s)) << watch.Out();

    EXPECT_EQ(Count(watch.Out(), "HP1234_10483_"), 1u) << watch.Out();
    EXPECT_EQ(Count(watch.Out(), "HP1234_11236_"), 1u) << watch.Out();
    EXPECT_EQ(Count(watch.Out(), "REVIEW "), 4u) << watch.Out();
    EXPECT_EQ(st.ChartFiles(10483).size(), 1u);
    EXPECT_EQ(st.ChartFiles(11236).size(), 1u);
    EXPECT_EQ(st.Reviews().size(), 4u);
    EXPECT_EQ(PlainFilesIn(st.Scan), Names{});

    // Waiting with nothing to do, it stops at once.
    const std::string before = watch.Out();
    const auto [status, took] = watch.Stop();
    EXPECT_EQ(status, 0);
    EXPECT_LT(took, 1s);
    EXPECT_EQ(watch.Out(), before + "stopped\n");
    EXPECT_EQ(st.ChartFiles(10483).size(), 1u) << "filed once";
}

TEST_F(Watch, SigtermWhileFilingEndsAfterTheChartInHand) {
    for (const std::string& name : PlainFilesIn(st.Stack))
        fs::copy_file(st.Stack / name, st.Scan / name);

    Watcher watch(st.Profile, "0.5");
    ASSERT_TRUE(watch.Running());
    // The stack's first chart (a page before any cover sheet) goes to review first; the stop
    // comes while the charts after it wait.
    ASSERT_TRUE(watch.ReadUntil([](const std::string& o) { return Count(o, "REVIEW ") > 0; }, 120s))
        << watch.Out();
    const std::size_t linesAtStop = Count(watch.Out(), "\n");
    const auto [status, took] = watch.Stop();
    EXPECT_EQ(status, 0);
    // At most the chart in hand was finished after the signal, and nothing more.
    EXPECT_LE(Count(watch.Out(), "\n"), linesAtStop + 2) << watch.Out();
    EXPECT_TRUE(watch.Out().ends_with("stopped\n")) << watch.Out();
    EXPECT_LT(took, 60s);
    // What was not reached stays in the scanner folder, not in review.
    EXPECT_FALSE(PlainFilesIn(st.Scan).empty());
    EXPECT_LE(st.Reviews().size(), 2u);
}

TEST_F(Watch, ADatabaseHeldByAnotherProgramKeepsTheChartsUntilItIsFree) {
    // The chart of 10483 alone.
    for (const char* name :
         {"Scan_0002.jpg", "Scan_0003.jpg", "Scan_0004.tif", "Scan_0005.png", "Scan_0006.dcm"})
        fs::copy_file(st.Stack / name, st.Scan / name);

    Database holder;
    holder.SetFileName(FileNameToSjisPath((st.Dir.Path() / "QuilmoCaruteDb.sqb").string()));
    ASSERT_TRUE(holder.Execute("BEGIN EXCLUSIVE;")) << holder.LastError();
    Watcher watch(st.Profile, "0.5");
    ASSERT_TRUE(watch.Running());
    // A try and its busy wait pass; nothing moves while the lock is held.
    std::this_thread::sleep_for(8s);
    EXPECT_EQ(PlainFilesIn(st.Scan).size(), 5u);
    EXPECT_EQ(st.Reviews().size(), 0u);
    holder.RollbackTransaction();

    EXPECT_TRUE(
        watch.ReadUntil([](const std::string& o) { return Count(o, "HP1234_10483_") > 0; }, 120s))
        << watch.Out();
    EXPECT_EQ(st.ChartFiles(10483).size(), 1u);
    EXPECT_EQ(st.Reviews().size(), 0u);
    EXPECT_EQ(PlainFilesIn(st.Scan), Names{});
    EXPECT_EQ(watch.Stop().first, 0);
}

} // namespace
} // namespace pendlar::test
