// The logs of a station that runs without a window, where nobody saves the logs by hand.
//
// Installed as the listener of a run's TLogs, it appends every save-log and error-log line
// at once to a daily file in the data folder, logs/save-YYYYmmdd.txt and
// logs/error-YYYYmmdd.txt (Shift-JIS, CR LF, each append whole or not at all and synced, as
// the save log is appended by hand), and echoes it in UTF-8 for the journal. The day is
// taken for each line, so a run over midnight goes on in the next day's file.
//
// A line that cannot be appended (a full disk, a read-only folder) is held and written
// before the next line, in order; the failure is reported once, and once more when the
// files are written again.
#pragma once

#include "logs/Logs.h"
#include "util/DateTime.h"

#include <cstddef>
#include <cstdio>
#include <deque>
#include <functional>
#include <set>
#include <string>

namespace pendlar {

class StationLogs : public TLogListener {
public:
    struct Options {
        // Where each kind of line is echoed (UTF-8, one line each, flushed); null for nowhere.
        std::FILE* SaveEcho = stdout;
        std::FILE* ErrorEcho = stdout;
        // Told (UTF-8) of a failed append and of the recovery from it; null for standard
        // error.
        std::function<void(const std::string&)> Warn;
        // The time whose day names the file of each line.
        std::function<TDateTime()> Clock = Now;
    };

    // `sjisDataFolder` is the data folder; the files go into its logs/ folder, which is
    // created when missing.
    explicit StationLogs(std::string sjisDataFolder);
    StationLogs(std::string sjisDataFolder, Options options);
    // Tries the held lines once more and reports those that are lost.
    ~StationLogs() override;
    StationLogs(const StationLogs&) = delete;
    StationLogs& operator=(const StationLogs&) = delete;

    void ErrorLogAdded(const std::string& line) override;
    void SaveLogAdded(const std::string& line) override;

    // While on, an error line already written since it was last switched off is neither
    // written nor echoed again: a station that retries a locked database for an hour logs
    // the failure once, not at every try. Switching it off forgets the lines seen.
    void MuteRepeatedErrors(bool on);

    // The lines not yet in their file, because an append failed.
    std::size_t HeldLines() const { return held_.size(); }

    // The file of one kind of line ("save", "error") on the day of `when`, as a Shift-JIS
    // path.
    std::string FileOf(const char* kind, TDateTime when) const;

private:
    struct HeldLine {
        std::string File;
        std::string Line;
    };

    void Add(const char* kind, std::FILE* echo, const std::string& line);
    // Appends the held lines, a run of lines of one file at a time; false at the first
    // failure, which leaves that run and every later line held.
    bool WriteHeld();
    void Warn(const std::string& utf8Text) const;

    std::string logFolder_;
    Options options_;
    std::deque<HeldLine> held_;
    bool failing_ = false;
    bool muting_ = false;
    std::set<std::string> seenErrors_;
};

} // namespace pendlar
