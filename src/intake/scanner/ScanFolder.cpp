#include "intake/scanner/ScanFolder.h"

#include "util/DateTime.h"
#include "util/FileSystem.h"
#include "util/PathString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace pendlar {

namespace {

std::string Stamp() {
    const TDateTime now = Now();
    const CivilDate d = DecodeDate(now);
    int h = 0, m = 0, s = 0;
    DecodeTime(now, h, m, s);
    char text[40];
    std::snprintf(text, sizeof text, "scan-%04d%02d%02d-%02d%02d%02d-", d.Year, d.Month, d.Day, h,
                  m, s);
    return text;
}

// The highest page number any file of the folder has under `stamp` (hidden ones aside:
// those are pages still being written, which take a free name when they are done).
int HighestNumber(const std::string& sjisFolder, const std::string& stamp) {
    int highest = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(FsPath(sjisFolder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, stamp.size(), stamp) != 0)
            continue;
        std::size_t i = stamp.size();
        int number = 0;
        while (i < name.size() && name[i] >= '0' && name[i] <= '9' &&
               number <= ScanFolder::kMaxNumber)
            number = number * 10 + (name[i++] - '0');
        if (i > stamp.size() && (i == name.size() || name[i] == '.'))
            highest = std::max(highest, number);
    }
    return highest;
}

// rename() that fails with EEXIST instead of replacing the target. Returns 0 or an errno.
int RenameWithoutReplacing(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    int e = errno;
    if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP)
        return e;
    // A file system without that rename: a hard link refuses an existing name as well.
    if (link(from, to) == 0) {
        unlink(from);
        return 0;
    }
    e = errno;
    if (e != EPERM && e != ENOSYS && e != EOPNOTSUPP)
        return e;
    // Nor links (FAT, some network shares): look before renaming, which leaves only the
    // moment between the two calls.
    struct stat st {};
    if (lstat(to, &st) == 0)
        return EEXIST;
    return std::rename(from, to) == 0 ? 0 : errno;
}

std::string Number(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%04d", n);
    return text;
}

} // namespace

ScanFolder::ScanFolder(std::string sjisFolder) : folder_(std::move(sjisFolder)), stamp_(Stamp()) {
    next_ = HighestNumber(folder_, stamp_) + 1;
}

std::optional<std::string> ScanFolder::Write(std::string_view bytes, std::string_view extension,
                                             std::string* error) {
    auto fail = [&](const std::string& what, int e) -> std::optional<std::string> {
        if (error)
            *error = what + ": " + std::strerror(e);
        return std::nullopt;
    };
    if (next_ > kMaxNumber)
        return fail("no page number left under " + stamp_, ERANGE);
    auto pathOf = [&](const std::string& name) {
        return TPathString::CollapseSeparators(folder_ + "/" + name);
    };

    const std::string temp =
        pathOf("." + stamp_ + Number(next_) + "." + std::to_string(getpid()) + ".part");
    const std::filesystem::path tempFs = FsPath(temp);
    // O_EXCL with O_NOFOLLOW: a name planted in a shared folder is never written through.
    // One left by an earlier process of the same id is ours to replace.
    int fd = open(tempFs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && unlink(tempFs.c_str()) == 0)
        fd = open(tempFs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail("cannot create " + temp, errno);
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    const int writeErrno = errno;
    if (close(fd) != 0 || !written) {
        const int e = written ? errno : writeErrno;
        unlink(tempFs.c_str());
        return fail("cannot write " + temp, e);
    }

    for (;; ++next_) {
        if (next_ > kMaxNumber) {
            unlink(tempFs.c_str());
            return fail("no page number left under " + stamp_, ERANGE);
        }
        const std::string target = pathOf(stamp_ + Number(next_) + std::string(extension));
        const int e = RenameWithoutReplacing(tempFs.c_str(), FsPath(target).c_str());
        if (e == EEXIST)
            continue;
        if (e != 0) {
            unlink(tempFs.c_str());
            return fail("cannot name " + target, e);
        }
        ++next_;
        return target;
    }
}

} // namespace pendlar
