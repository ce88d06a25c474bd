// The chart page images of a stack, made while the cover-sheet check has each page decoded
// anyway, so that a station decodes every page once for the check and the chart both
// rather than twice. Only the composer of the same station takes them, each once, and only
// for the file as it was and the settings it was made with; any other page is composed
// from its file as usual.
#pragma once

#include "intake/BatchSplit.h"
#include "pdf/JpegPicture.h"
#include "pdf/chart/PageImage.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pendlar {
class TRegistory;
}

namespace pendlar::tool {

class PreparedPages {
public:
    explicit PreparedPages(const TRegistory& settings) : settings_(settings) {}

    // From a worker of the check: composes the page (a file of the scanner folder, by name;
    // `half` the page at half its size, or empty) as the chart's composer will place it
    // with the settings of now.
    void Prepare(const std::string& name, const FileStamp& when, const ThumbnailSource& page,
                 const Bitmap& half);
    // For the composer: the picture of that file (Shift-JIS path) made with these settings,
    // once, while the file is as it was; nullopt otherwise.
    std::optional<JpegPicture> Take(const std::string& file, const PageImageSettings& settings);

private:
    struct Entry {
        FileStamp When;
        PageImageSettings Settings;
        JpegPicture Picture;
    };
    const TRegistory& settings_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_; // by file name
};

} // namespace pendlar::tool
