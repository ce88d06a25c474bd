// The files of one scanning run in the scanner folder.
//
// Names are "scan-YYYYmmdd-HHMMSS-NNNN" plus the extension: the time the run started
// (local time, or SOURCE_DATE_EPOCH when set) and the page's number, four digits, so that
// a listing by name is the feed order. A second run in the same second carries on after
// the highest number any file already has under that time, so its pages sort after the
// first run's. A name that is taken is never replaced: the page moves on to the next free
// number, even when another program takes the name while the page is being written.
//
// Each file is written under a hidden temporary name (starting with "."), flushed to disk
// and only then renamed to its own name, so a program watching the folder never sees half
// a file and a crash leaves no damaged page among the visible ones.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pendlar {

class ScanFolder {
public:
    explicit ScanFolder(std::string sjisFolder);

    // The page's bytes as the next file of the run; its Shift-JIS path, or nullopt with
    // `error` (English) when it could not be written. `extension` starts with ".".
    std::optional<std::string> Write(std::string_view bytes, std::string_view extension,
                                     std::string* error = nullptr);

    static constexpr int kMaxNumber = 9999;

private:
    std::string folder_;
    std::string stamp_; // "scan-YYYYmmdd-HHMMSS-"
    int next_ = 1;
};

} // namespace pendlar
