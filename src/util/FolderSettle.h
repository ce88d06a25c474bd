// Waits for the files of a watched folder to settle, for a station that takes what a
// scanner or a copy drops into a folder without anybody pressing a button.
//
// A scanner writes a page over several seconds and a copy over the network arrives in
// pieces, so the folder has settled only when no change event touched its files for the
// settle time and every file's size, modification time and identity are the same at both
// ends of that time. Only plain files count: hidden ones (a scanner's ".scan-*.part" before
// it is renamed into place) and sub-folders (review/) are not the station's. Changes come
// from inotify; the folder is also looked at once per settle time, which catches the
// writers inotify does not see (a network file system, a lost event).
//
// A folder that is missing or cannot be read is looked for again with a growing pause; the
// condition is reported once, and once more when the folder is back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace pendlar {

class FolderSettle {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::milliseconds;

    struct Options {
        Duration Settle{10000};
        // The first and the longest pause before a missing folder is looked for again.
        Duration RetryFirst{1000};
        Duration RetryLongest{60000};
        // Readable once the waiting must end (a StopSignal, the read end of a pipe); -1 for
        // none.
        int StopFd = -1;
        // Told (UTF-8) when the folder cannot be watched and when it can again; null for
        // standard error.
        std::function<void(const std::string&)> Report;
    };

    // What a plain file looked like; a file replaced under the same name is another file.
    struct Stamp {
        std::int64_t Size = 0;
        std::int64_t MtimeNs = 0;
        ino_t Inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    // The plain files by their name on disk.
    using Files = std::map<std::string, Stamp>;

    enum class Outcome { Settled, Stopped };

    // `sjisFolder` need not exist yet.
    FolderSettle(std::string sjisFolder, Options options);
    ~FolderSettle();
    FolderSettle(const FolderSettle&) = delete;
    FolderSettle& operator=(const FolderSettle&) = delete;

    // Waits until the folder holds a plain file that is new or changed since the last
    // Settled (at the first call, every file there) and all its plain files have settled;
    // or until the stop descriptor is readable, which is looked at first.
    Outcome Wait();

    // The files as the last Settled saw them.
    const Files& SettledFiles() const { return taken_; }

    // Once `delay` has passed, the files the last Settled saw count as new again: the work
    // they settled for could not be done (a locked database) and is to be tried again.
    void RetryAfter(Duration delay);

private:
    void Attach(Clock::time_point now);
    void Detach(Clock::time_point now);
    void ReadEvents(Clock::time_point now);
    // The plain files of the folder; nullopt (errno set) when it cannot be read.
    std::optional<Files> Scan() const;
    void Report(const std::string& utf8Text) const;
    Clock::time_point NextLook() const;

    std::string folder_;
    std::string fsFolder_;
    Options options_;
    int inotify_ = -1;
    int watch_ = -1;
    bool available_ = false;
    bool reportedMissing_ = false;
    Duration retryPause_;
    Clock::time_point nextAttach_{};
    Files known_; // as the last event or look saw them
    Files taken_; // as the last Settled saw them
    Clock::time_point lastChange_{};
    Clock::time_point lastLook_{};
    std::optional<Clock::time_point> retakeAt_;
};

} // namespace pendlar
