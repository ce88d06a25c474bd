#include "intake/ReviewFolder.h"

#include "util/DateTime.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"
#include "util/TextHelpers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pendlar {
namespace {

namespace fs = std::filesystem;

// Makes a folder of its own under `review`: the name, or the name with "-2", "-3" … when a
// chart of the same second and patient took it. Empty when none could be made.
fs::path MakeChartFolder(const fs::path& review, const std::string& name, std::string& error) {
    std::error_code ec;
    fs::create_directories(review, ec);
    if (ec && !fs::is_directory(review)) {
        error = review.string() + ": " + ec.message();
        return {};
    }
    for (int n = 1; n <= 1000; ++n) {
        const fs::path folder = review / (n == 1 ? name : name + "-" + std::to_string(n));
        if (::mkdir(folder.c_str(), 0777) == 0)
            return folder;
        if (errno != EEXIST) {
            error = folder.string() + ": " + std::strerror(errno);
            return {};
        }
    }
    error = (review / name).string() + ": no free name";
    return {};
}

bool SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The copy of a file into another file system: written under a hidden name, flushed, its
// size checked against the original's, then renamed into place and its folder flushed.
// Only then is the original removed. Empty on success, else why not (nothing half done is
// left: the original stays, the partial copy goes).
std::string CopyAcross(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return from.string() + ": " + std::strerror(errno);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return from.string() + ": not a regular file";
    }
    const fs::path hidden = to.parent_path() / ("." + to.filename().string() + ".part");
    const int out = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const std::string why = hidden.string() + ": " + std::strerror(errno);
        ::close(in);
        return why;
    }
    std::string why;
    char buffer[1 << 16];
    off_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = from.string() + ": " + std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(n)))) {
            why = hidden.string() + ": " + std::strerror(errno);
            break;
        }
        copied += n;
    }
    if (why.empty() && copied != st.st_size)
        why = from.string() + ": changed while it was copied";
    if (why.empty() && ::fsync(out) != 0)
        why = hidden.string() + ": " + std::strerror(errno);
    if (::close(out) != 0 && why.empty())
        why = hidden.string() + ": " + std::strerror(errno);
    ::close(in);
    if (why.empty() && ::rename(hidden.c_str(), to.c_str()) != 0)
        why = to.string() + ": " + std::strerror(errno);
    if (!why.empty()) {
        ::unlink(hidden.c_str());
        return why;
    }
    if (!SyncFolder(to.parent_path()))
        return to.parent_path().string() + ": the folder could not be flushed";
    if (::unlink(from.c_str()) != 0)
        return from.string() +
               ": copied, but the original could not be removed: " + std::strerror(errno);
    return "";
}

// Moves the files into a new folder of review named `name` (or with "-2", "-3" …), after
// writing its reason.txt.
ReviewMove MoveInto(const std::string& sjisScannerDir, const std::vector<std::string>& names,
                    const std::string& name, const std::string& utf8Reason) {
    ReviewMove result;
    const fs::path scanner = FsPath(WithoutTrailingSlash(sjisScannerDir));
    const fs::path folder = MakeChartFolder(scanner / "review", name, result.Error);
    if (folder.empty())
        return result;
    result.Folder = FileNameToSjisPath(folder.string());

    // The reason first: a folder in review always says why it is there.
    if (!WriteFileAtomically(FileNameToSjisPath((folder / "reason.txt").string()),
                             utf8Reason + "\n")) {
        result.Error = (folder / "reason.txt").string() + ": cannot be written";
        return result;
    }
    for (const std::string& sjisName : names) {
        const fs::path from = FsPath(WithoutTrailingSlash(sjisScannerDir) + "/" + sjisName);
        const fs::path to = folder / from.filename();
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(from, ec)))
            continue;
        if (::rename(from.c_str(), to.c_str()) == 0)
            continue;
        const std::string why =
            errno == EXDEV ? CopyAcross(from, to) : from.string() + ": " + std::strerror(errno);
        if (!why.empty()) {
            result.Error = why;
            return result;
        }
    }
    return result;
}

} // namespace

ReviewMove MoveToReview(const std::string& sjisScannerDir, const std::vector<std::string>& names,
                        long patient, const std::string& utf8Reason, std::time_t now) {
    return MoveInto(sjisScannerDir, names,
                    CompactStamp(LocalDateTime(now)) + "-" +
                        (patient > 0 ? std::to_string(patient) : std::string("unknown")),
                    utf8Reason);
}

ReviewMove MoveBlankPagesToReview(const std::string& sjisScannerDir,
                                  const std::vector<std::string>& names, std::time_t now) {
    return MoveInto(sjisScannerDir, names, "blank-" + CompactStamp(LocalDateTime(now)),
                    "白紙と判定して取込から除いたページです（設定 SkipBlankPages）。"
                    "必要なページは、スキャナフォルダーへ戻してから取り込んでください。");
}

} // namespace pendlar
