#include "intake/blank/BlankPage.h"

#include "intake/codecs/ImageFile.h"
#include "util/FileSystem.h"

#include <optional>

namespace pendlar {

BlankPageVerdict AssessPageFile(const std::string& sjisPath, const BlankPageOptions& options) {
    const std::optional<std::string> content = ReadWholeFile(sjisPath);
    if (!content)
        return {};
    // A JPEG decodes at the largest reduction that still covers the detector's input, which
    // spares most of the work of a whole decode.
    const std::optional<ThumbnailSource> source =
        DecodeImageForThumbnail(*content, kBlankPageInputSide, kBlankPageInputSide);
    if (!source)
        return {};
    return AssessPage(source->Image, options);
}

} // namespace pendlar
