// SIGTERM and SIGINT as a file descriptor, for a command that runs until it is stopped and
// must stop between two pieces of work, never inside one.
//
// The signals are blocked and wait in a signalfd instead of running a handler: poll() on
// Fd() wakes a wait at once, and Requested() answers between two pieces of work. The
// signal stays pending until the object goes, so every later look sees it too.
#pragma once

#include <signal.h>

namespace pendlar {

class StopSignal {
public:
    // Blocks the signals in the calling thread. Create it before any other thread starts,
    // so that every thread inherits the block and none of them is killed by the signal.
    StopSignal();
    // Takes a pending signal and unblocks the signals again.
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Readable once a stop has been asked.
    int Fd() const { return fd_; }
    bool Requested() const;

private:
    int fd_ = -1;
    sigset_t previous_{};
};

} // namespace pendlar
