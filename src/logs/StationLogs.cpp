/*
 * Writes every line handed to the listener into a daily file for its kind under the data folder's
 * logs folder, echoing it first. Add queues each line with the file it belongs to, and WriteHeld
 * then drains the queue front to back in runs that share one file. It stops at the first failed
 * append, so later lines never overtake earlier ones. failing_ makes a failure warned once and the
 * recovery warned once. ErrorLogAdded consults seenErrors_ only while muting_ is on, and the
 * destructor gives held lines one last try.
 */
#include "logs/StationLogs.h"

#include "util/FileSystem.h"
#include "util/Sjis.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace pendlar {

StationLogs::StationLogs(std::string sjisDataFolder)
    : StationLogs(std::move(sjisDataFolder), Options{}) {}

StationLogs::StationLogs(std::string sjisDataFolder, Options options)
    : logFolder_(std::move(sjisDataFolder) + "/logs"), options_(std::move(options)) {}

// An empty queue ends at once; otherwise the lines get one more append, and only when that fails
// is their count warned.
StationLogs::~StationLogs() {
    if (held_.empty() || WriteHeld())
        return;
    // They were echoed when they came, so the journal still has them.
    Warn(std::to_string(held_.size()) + " line(s) of the station logs were never written to " +
         SjisToUtf8(logFolder_));
}

// The name is "/" plus the kind, "-", eight date digits and ".txt", so "error" gives 19
// characters, well inside the 48-byte buffer.
std::string StationLogs::FileOf(const char* kind, TDateTime when) const {
    const CivilDate day = DecodeDate(when);
    char name[48];
    std::snprintf(name, sizeof name, "/%s-%04d%02d%02d.txt", kind, day.Year, day.Month, day.Day);
    return logFolder_ + name;
}

// The insert runs whether or not muting is on, so lines seen before muting starts already count as
// written.
void StationLogs::ErrorLogAdded(const std::string& line) {
    // Every line is remembered, so that the first try of a retried failure is the one that
    // is written.
    if (!seenErrors_.insert(line).second && muting_)
        return;
    Add("error", options_.ErrorEcho, line);
}

void StationLogs::SaveLogAdded(const std::string& line) {
    Add("save", options_.SaveEcho, line);
}

// Turning muting off empties the set, so the next failure after switching it on again is written
// once more.
void StationLogs::MuteRepeatedErrors(bool on) {
    muting_ = on;
    if (!on)
        seenErrors_.clear();
}

// The echo comes before the line is queued, so the journal has it even when the file append fails.
// The clock is read per line, so the file name follows the day.
void StationLogs::Add(const char* kind, std::FILE* echo, const std::string& line) {
    if (echo) {
        std::fprintf(echo, "%s\n", SjisToUtf8(line).c_str());
        std::fflush(echo);
    }
    held_.push_back({FileOf(kind, options_.Clock()), line});
    WriteHeld();
}

// A failure to create the folder is not reported here; it shows up as a failed append below.
bool StationLogs::WriteHeld() {
    std::error_code ec;
    std::filesystem::create_directories(FsPath(logFolder_), ec);
    while (!held_.empty()) {
        const std::string file = held_.front().File;
        TSaveLog run;
        std::size_t count = 0;
        // Example: held lines save A, save A, error B give a first run of 2 lines for A, then a
        // run of 1 for B.
        for (; count < held_.size() && held_[count].File == file; ++count)
            run.Add(held_[count].Line);
        // errno is read at once, before Warn or strerror can change it.
        if (!run.AppendToFile(file)) {
            const int error = errno;
            if (!failing_)
                Warn("cannot append to " + SjisToUtf8(file) + " (" + std::strerror(error) +
                     "); the lines are kept and written once it can be written");
            failing_ = true;
            return false;
        }
        // Lines leave the queue only after their run is appended; a failed append leaves them all
        // held.
        held_.erase(held_.begin(), held_.begin() + static_cast<long>(count));
    }
    // The recovery warning is given only when a failure came before, and the flag is then cleared.
    if (failing_)
        Warn("the station logs are written again in " + SjisToUtf8(logFolder_));
    failing_ = false;
    return true;
}

void StationLogs::Warn(const std::string& utf8Text) const {
    if (options_.Warn)
        options_.Warn(utf8Text);
    else
        std::fprintf(stderr, "warning: %s\n", utf8Text.c_str());
}

} // namespace pendlar
