#include "PreparedPages.h"

#include "settings/Registory.h"
#include "util/TextHelpers.h"

#include <algorithm>

namespace pendlar::tool {
namespace {

// The settings the chart's composer places page images with (its page size less its
// margins), as they stand now; the composer checks them again when it takes a picture.
PageImageSettings ComposerSettings(const TRegistory& settings) {
    return {std::max(settings.PdfPageWidth - 66, 1), std::max(settings.PdfPageHeight - 66, 1),
            settings.Stretch, ClampQuality(settings.Quality)};
}

bool operator==(const PageImageSettings& a, const PageImageSettings& b) {
    return a.AvailableWidth == b.AvailableWidth && a.AvailableHeight == b.AvailableHeight &&
           a.Stretch == b.Stretch && ClampQuality(a.Quality) == ClampQuality(b.Quality);
}

} // namespace

void PreparedPages::Prepare(const std::string& name, const FileStamp& when,
                            const ThumbnailSource& page, const Bitmap& half) {
    const PageImageSettings settings = ComposerSettings(settings_);
    // A fitted page is made from half the pixels when those still cover its place, as a
    // JPEG decoder at half scale gives them to the composer.
    const PagePlacement place =
        PlacePageImage(page.FullWidth, page.FullHeight, settings.AvailableWidth,
                       settings.AvailableHeight, settings.Stretch);
    const bool fromHalf = settings.Stretch && !half.Empty() && half.Width() >= place.Width &&
                          half.Height() >= place.Height;
    std::optional<JpegPicture> picture =
        ComposePageImage(fromHalf ? half : page.Image, page.FullWidth, page.FullHeight, settings);
    if (!picture)
        return;
    const std::lock_guard lock(mutex_);
    entries_.insert_or_assign(name, Entry{when, settings, std::move(*picture)});
}

std::optional<JpegPicture> PreparedPages::Take(const std::string& file,
                                               const PageImageSettings& settings) {
    const std::string name = FileNamePart(file);
    Entry entry;
    {
        const std::lock_guard lock(mutex_);
        const auto it = entries_.find(name);
        if (it == entries_.end())
            return std::nullopt;
        entry = std::move(it->second);
        entries_.erase(it);
    }
    if (!(entry.Settings == settings) || FileStampOf(file) != entry.When)
        return std::nullopt;
    return std::move(entry.Picture);
}

} // namespace pendlar::tool
