/*
 * Implements FolderSettle with inotify, poll and directory scans. Wait alternates between
 * attaching to the folder (a watch plus a first scan) and, once attached, reading change events
 * into known_ and scanning no more than once per settle time. A scan that matches known_ a full
 * settle time after the last change is a settle, returned only if it shows a file new or changed
 * against taken_. A folder that goes away is detached and attached again after a doubling pause.
 */
#include "util/FolderSettle.h"

#include "util/Sjis.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pendlar {
namespace {

// Every change to a file of the folder, and the folder itself going away.
constexpr std::uint32_t kEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
                                  IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_DELETE_SELF |
                                  IN_MOVE_SELF | IN_ONLYDIR;

// Size, modification time in nanoseconds and inode, so a file rewritten within the same second or
// replaced under the same name still compares unequal.
FolderSettle::Stamp StampOf(const struct stat& info) {
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            info.st_ino};
}

bool IsPlainName(const char* name) {
    return name[0] != '\0' && name[0] != '.';
}

// Whether `now` holds a file that `before` did not hold as it is now.
bool HoldsNew(const FolderSettle::Files& now, const FolderSettle::Files& before) {
    // Only files in now are checked, so a removed file never counts as new: known {a, b} against
    // taken {a} is true, known {a} against taken {a, b} is false.
    for (const auto& [name, stamp] : now) {
        const auto it = before.find(name);
        if (it == before.end() || !(it->second == stamp))
            return true;
    }
    return false;
}

} // namespace

FolderSettle::FolderSettle(std::string sjisFolder, Options options)
    : folder_(std::move(sjisFolder)), fsFolder_(SjisPathToFileName(folder_)),
      options_(std::move(options)), retryPause_(options_.RetryFirst) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without inotify (out of instances) the looks once per settle time still see every
    // change, only later.
    if (inotify_ < 0)
        Report(std::string("cannot use inotify (") + std::strerror(errno) + "); looking at " +
               SjisToUtf8(folder_) + " once per settle time");
}

FolderSettle::~FolderSettle() {
    if (inotify_ >= 0)
        ::close(inotify_);
}

void FolderSettle::RetryAfter(Duration delay) {
    retakeAt_ = Clock::now() + delay;
}

FolderSettle::Clock::time_point FolderSettle::NextLook() const {
    return std::max(lastChange_, lastLook_) + options_.Settle;
}

FolderSettle::Outcome FolderSettle::Wait() {
    for (;;) {
        // nextAttach_ starts at the clock's epoch, so the first Wait attaches at once.
        Clock::time_point wake = available_ ? NextLook() : nextAttach_;
        if (retakeAt_)
            wake = std::min(wake, *retakeAt_);
        const auto left = std::chrono::ceil<Duration>(wake - Clock::now()).count();
        // A wake time already past gives timeout 0, a poll that does not block.
        const int timeout = static_cast<int>(std::clamp<decltype(+left)>(left, 0, INT_MAX));
        pollfd fds[2];
        nfds_t count = 0;
        if (options_.StopFd >= 0)
            fds[count++] = {options_.StopFd, POLLIN, 0};
        if (inotify_ >= 0)
            fds[count++] = {inotify_, POLLIN, 0};
        if (::poll(fds, count, timeout) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        const Clock::time_point now = Clock::now();
        // fds[0] is the stop descriptor whenever one was given; a hang-up or error on it, such as
        // a closed pipe, ends the wait as well.
        if (options_.StopFd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            return Outcome::Stopped;
        if (inotify_ >= 0)
            ReadEvents(now);
        // Clearing taken_ makes every known file new again, so the next quiet look returns Settled
        // for them once more.
        if (retakeAt_ && now >= *retakeAt_) {
            taken_.clear();
            retakeAt_.reset();
        }
        if (!available_) {
            if (now >= nextAttach_)
                Attach(now);
            continue;
        }
        // A look comes no sooner than one settle time after both the last change and the last
        // look.
        if (now < NextLook())
            continue;
        std::optional<Files> files = Scan();
        if (!files) {
            Detach(now);
            continue;
        }
        lastLook_ = now;
        if (*files != known_) {
            // Changed without an event we saw: the settle time starts again from here.
            known_ = std::move(*files);
            lastChange_ = now;
        } else if (HoldsNew(known_, taken_)) {
            taken_ = known_;
            return Outcome::Settled;
        }
    }
}

void FolderSettle::Attach(Clock::time_point now) {
    int error = 0;
    if (inotify_ >= 0) {
        // The watch comes before the look, so that no change falls between the two.
        watch_ = ::inotify_add_watch(inotify_, fsFolder_.c_str(), kEvents);
        // A folder that is missing, is not a folder or cannot be read is retried later; any other
        // failure, such as running out of watches, goes on with scans only.
        if (watch_ < 0 && (errno == ENOENT || errno == ENOTDIR || errno == EACCES))
            error = errno;
        else if (watch_ < 0) // out of watches: the looks still see every change, later
            Report("cannot watch " + SjisToUtf8(folder_) + " for changes (" + std::strerror(errno) +
                   "); looking at it once per settle time");
    }
    std::optional<Files> files;
    if (!error && !(files = Scan()))
        error = errno;
    if (error) {
        if (watch_ >= 0)
            ::inotify_rm_watch(inotify_, watch_);
        watch_ = -1;
        nextAttach_ = now + retryPause_;
        // The pause doubles from RetryFirst up to RetryLongest: with the defaults 1, 2, 4 … 32,
        // then 60 seconds.
        retryPause_ = std::min(retryPause_ * 2, options_.RetryLongest);
        if (!reportedMissing_)
            Report("cannot watch " + SjisToUtf8(folder_) + " (" + std::strerror(error) +
                   "); looking for it again from time to time");
        reportedMissing_ = true;
        return;
    }
    known_ = std::move(*files);
    lastChange_ = lastLook_ = now;
    available_ = true;
    retryPause_ = options_.RetryFirst;
    if (reportedMissing_)
        Report("watching " + SjisToUtf8(folder_) + " again");
    reportedMissing_ = false;
}

void FolderSettle::Detach(Clock::time_point now) {
    if (watch_ >= 0)
        ::inotify_rm_watch(inotify_, watch_);
    watch_ = -1;
    available_ = false;
    // A folder removed and made again at once (or a mount that came back) is watched again
    // without a pause; only a folder that stays away is reported.
    nextAttach_ = now;
}

void FolderSettle::ReadEvents(Clock::time_point now) {
    alignas(inotify_event) char buffer[16384];
    bool changed = false;
    bool gone = false;
    for (;;) {
        // The descriptor is non-blocking, so the loop drains every queued event and ends when read
        // fails with EAGAIN.
        const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // EAGAIN: every event is read
        for (const char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // Each event is a fixed header followed by len bytes of name, so the next event starts
            // past both.
            p += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                changed = true; // events were lost; the next look sees what they said
                continue;
            }
            // Events of a watch removed earlier can still be queued, and a new attach may get a
            // different watch descriptor.
            if (event->wd != watch_ || watch_ < 0)
                continue; // a watch given up before
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                gone = true;
                continue;
            }
            // Sub-folders and hidden names neither enter known_ nor restart the settle time.
            if (event->len == 0 || (event->mask & IN_ISDIR) || !IsPlainName(event->name))
                continue;
            changed = true;
            struct stat info {};
            const std::string path = fsFolder_ + "/" + event->name;
            // lstat keeps symbolic links out, as Scan's AT_SYMLINK_NOFOLLOW does; a name that
            // vanished or is no longer a regular file is dropped from known_.
            if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                known_[event->name] = StampOf(info);
            else
                known_.erase(event->name);
        }
    }
    if (changed)
        lastChange_ = now;
    if (gone && available_)
        Detach(now);
}

std::optional<FolderSettle::Files> FolderSettle::Scan() const {
    DIR* dir = ::opendir(fsFolder_.c_str());
    // errno still holds the opendir failure, which Attach reads.
    if (!dir)
        return std::nullopt;
    Files files;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        if (IsPlainName(entry->d_name) &&
            ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            files[entry->d_name] = StampOf(info);
    }
    ::closedir(dir);
    return files;
}

void FolderSettle::Report(const std::string& utf8Text) const {
    if (options_.Report)
        options_.Report(utf8Text);
    else
        std::fprintf(stderr, "%s\n", utf8Text.c_str());
}

} // namespace pendlar
