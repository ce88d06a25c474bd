/*
 * Tests StationLogs, a listener that TLogs calls on each added save or error line. The station
 * appends each line, ended by CRLF, to save-YYYYMMDD.txt or error-YYYYMMDD.txt in the logs folder,
 * choosing the day from its injected Clock. It echoes each line, ended by LF, to optional streams
 * and reports write failures through Warn. Lines it cannot write are held and written out at a
 * later successful add. While MuteRepeatedErrors is on, a repeated error line is kept out of the
 * file.
 */
#include "logs/StationLogs.h"
#include "util/Sjis.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pendlar {
namespace {

namespace fs = std::filesystem;

// A stream into memory, for the echo.
class Echo {
public:
    // buffer_ and size_ are declared before file_, so they are initialised before open_memstream
    // receives their addresses.
    Echo() : file_(open_memstream(&buffer_, &size_)) {}
    ~Echo() {
        // Closing comes before free because fclose does the final flush into buffer_.
        std::fclose(file_);
        std::free(buffer_);
    }
    std::FILE* File() const { return file_; }
    std::string Text() const {
        // open_memstream updates buffer_ and size_ only on flush, so without this the text could
        // lag behind what was written.
        std::fflush(file_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

TEST(StationLogs, EveryLineIsInTheFileOfItsDayAsSoonAsItIsAdded) {
    test::TempDir dir;
    // An earlier run of the day wrote its line already.
    test::WriteFile(dir.Path() / "logs" / "save-20240503.txt", "earlier\r\n");
    Echo saves, errors;
    // Two seconds before midnight, so a later change of now moves the station into 4 May.
    TDateTime now = EncodeDateTime(2024, 5, 3, 23, 59, 58);
    std::vector<std::string> warnings;
    // The Clock lambda captures now by reference, so reassigning now changes the day's file
    // without a new station.
    StationLogs station(dir.Sjis(), {.SaveEcho = saves.File(),
                                     .ErrorEcho = errors.File(),
                                     .Warn = [&](const std::string& w) { warnings.push_back(w); },
                                     .Clock = [&] { return now; }});
    TLogs logs;
    logs.Listener = &station;
    const fs::path folder = dir.Path() / "logs";

    const std::string erased = SjisOf("/c/HP1_7_0.pdf を消去しました。");
    logs.AddSaveLog(erased);
    // Reading the file right after the add shows the line was appended at once, after the earlier
    // run's line.
    EXPECT_EQ(test::ReadFile(folder / "save-20240503.txt"), "earlier\r\n" + erased + "\r\n");
    logs.AddErrorLog("*** DataBase Connect Error");
    EXPECT_EQ(test::ReadFile(folder / "error-20240503.txt"), "*** DataBase Connect Error\r\n");

    // Past midnight the lines go on in the next day's files.
    now = EncodeDateTime(2024, 5, 4, 0, 0, 1);
    logs.AddSaveLog("7,/c/HP1_8_0.pdf");
    EXPECT_EQ(test::ReadFile(folder / "save-20240504.txt"), "7,/c/HP1_8_0.pdf\r\n");
    EXPECT_EQ(test::ReadFile(folder / "save-20240503.txt"), "earlier\r\n" + erased + "\r\n");

    // The file holds SjisOf's bytes, while the echo equals the UTF-8 literal and ends with LF
    // instead of CRLF.
    EXPECT_EQ(saves.Text(), "/c/HP1_7_0.pdf を消去しました。\n7,/c/HP1_8_0.pdf\n");
    EXPECT_EQ(errors.Text(), "*** DataBase Connect Error\n");
    EXPECT_EQ(logs.Save.Lines().size(), 2u); // the run's own logs keep their lines
    EXPECT_EQ(station.HeldLines(), 0u);
    EXPECT_TRUE(warnings.empty());
}

TEST(StationLogs, RepeatedErrorsOfARetriedFailureAreWrittenOnce) {
    test::TempDir dir;
    StationLogs station(dir.Sjis(),
                        {.SaveEcho = nullptr, .ErrorEcho = nullptr, .Warn = {}, .Clock = [] {
                             return EncodeDateTime(2024, 5, 3, 9, 0, 0);
                         }});
    TLogs logs;
    logs.Listener = &station;
    logs.AddErrorLog("*** DataBase Locked Error : /db/QuilmoCaruteDb.sqb");
    // From here on, the identical locked-error line is left out of the file, yet TLogs still keeps
    // all four error lines.
    station.MuteRepeatedErrors(true);
    logs.AddErrorLog("*** DataBase Locked Error : /db/QuilmoCaruteDb.sqb");
    logs.AddErrorLog("** Iji Data Size Error"); // a new failure still shows
    logs.AddSaveLog("7,/c/a.pdf");
    logs.AddSaveLog("7,/c/a.pdf"); // save lines are never muted
    station.MuteRepeatedErrors(false);
    logs.AddErrorLog("*** DataBase Locked Error : /db/QuilmoCaruteDb.sqb");

    EXPECT_EQ(test::ReadFile(dir.Path() / "logs" / "error-20240503.txt"),
              "*** DataBase Locked Error : /db/QuilmoCaruteDb.sqb\r\n"
              "** Iji Data Size Error\r\n"
              "*** DataBase Locked Error : /db/QuilmoCaruteDb.sqb\r\n");
    EXPECT_EQ(test::ReadFile(dir.Path() / "logs" / "save-20240503.txt"),
              "7,/c/a.pdf\r\n7,/c/a.pdf\r\n");
    EXPECT_EQ(logs.Error.Lines().size(), 4u);
}

// Root writes into read-only folders, so the station runs in a child process that is an
// ordinary user; it answers with the number of the first check that failed.
TEST(StationLogs, AReadOnlyFolderHoldsTheLinesAndIsReportedOnce) {
    test::TempDir dir;
    const fs::path folder = dir.Path() / "logs";
    fs::create_directory(folder);
    if (geteuid() == 0) {
        // As root, the folders are given to the uid that the child switches to, so the child can
        // chmod the folder back later.
        ASSERT_EQ(::chown(dir.Path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // Flushing before fork keeps buffered output from being written by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 100 tells a failed privilege drop apart from checks 1 to 3.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        std::vector<std::string> warnings;
        int failed = 0;
        {
            StationLogs station(dir.Sjis(),
                                {.SaveEcho = nullptr,
                                 .ErrorEcho = nullptr,
                                 .Warn = [&](const std::string& w) { warnings.push_back(w); },
                                 .Clock = [] { return EncodeDateTime(2024, 5, 3, 9, 0, 0); }});
            station.SaveLogAdded("7,/c/a.pdf");
            station.ErrorLogAdded("*** DataBase Write Error : New");
            station.SaveLogAdded("7,/c/b.pdf");
            // All three lines are held, but only one warning is expected for the three failed
            // writes.
            if (station.HeldLines() != 3 || warnings.size() != 1 ||
                warnings[0].find("Permission denied") == std::string::npos)
                failed = failed ? failed : 1;
            ::chmod(folder.c_str(), 0755);
            // Once the folder is writable, this add writes the held lines first, so the file reads
            // a, b, c in order.
            station.SaveLogAdded("7,/c/c.pdf");
            if (station.HeldLines() != 0 || warnings.size() != 2)
                failed = failed ? failed : 2;
            ::chmod((folder / "save-20240503.txt").c_str(), 0444);
            station.SaveLogAdded("7,/c/d.pdf");
        }
        // The station ends with a line it could not write: said, not lost silently.
        if (warnings.size() != 4 || warnings[3].find("1 line(s)") == std::string::npos)
            failed = failed ? failed : 3;
        // _exit leaves the child without running gtest teardown or atexit handlers a second time.
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) << " failed";
    // d never reaches the file; the destructor's fourth warning reports it as one line.
    EXPECT_EQ(test::ReadFile(folder / "save-20240503.txt"),
              "7,/c/a.pdf\r\n7,/c/b.pdf\r\n7,/c/c.pdf\r\n");
    EXPECT_EQ(test::ReadFile(folder / "error-20240503.txt"), "*** DataBase Write Error : New\r\n");
}

} // namespace
} // namespace pendlar
