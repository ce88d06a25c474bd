/*
 * Turns SIGTERM and SIGINT into a readable descriptor: the constructor blocks them for the calling
 * thread and opens a signalfd on them. Requested polls it without waiting, and the destructor
 * drains any pending signal before restoring the previous mask.
 */
#include "util/StopSignal.h"

#include <cerrno>
#include <system_error>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace pendlar {

StopSignal::StopSignal() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    if (const int error = pthread_sigmask(SIG_BLOCK, &stop, &previous_))
        throw std::system_error(error, std::generic_category(), "cannot block SIGTERM");
    fd_ = ::signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        // The old mask is restored before throwing, since the destructor of a throwing constructor
        // does not run.
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        throw std::system_error(error, std::generic_category(), "cannot wait for SIGTERM");
    }
}

StopSignal::~StopSignal() {
    // A pending signal would be delivered, and kill the process, the moment it is unblocked.
    signalfd_siginfo info;
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    ::close(fd_);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool StopSignal::Requested() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

} // namespace pendlar
