#include "intake/BatchSplit.h"

#include "intake/PageList.h"
#include "qrdecode/QRDecode.h"
#include "settings/Registory.h"
#include "settings/SettingsFile.h"
#include "util/FileSystem.h"
#include "util/TextHelpers.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

namespace pendlar {
namespace {

bool StartsChart(const CoverSheetVerdict& verdict) {
    return verdict.Kind != CoverSheetKind::NotCover;
}

// Everything a verdict depends on besides the file: the folder, every setting (the check
// reads the layout and may read more) and the drawn frame.
std::string CheckContext(const std::string& folder, const TRegistory& settings,
                         const std::optional<CoverSheetZone>& frame) {
    std::string context = folder + '\n' + FormatSettingsFile(settings);
    if (frame)
        context += std::to_string(frame->Left) + ',' + std::to_string(frame->Top) + ',' +
                   std::to_string(frame->Right) + ',' + std::to_string(frame->Bottom);
    return context;
}

} // namespace

std::optional<FileStamp> FileStampOf(const std::string& sjisPath) {
    std::error_code ec;
    const std::filesystem::path path = FsPath(sjisPath);
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return FileStamp{size, static_cast<std::int64_t>(modified.time_since_epoch().count())};
}

const char* NoPatientReason(const BatchChart& chart) {
    switch (chart.Cover.Kind) {
    case CoverSheetKind::NotCover:
        return "最初の表紙より前のページです。患者番号が分かりません。";
    case CoverSheetKind::Unreadable:
        return "表紙の QR コードを読み取れません。";
    case CoverSheetKind::Cover:
        break;
    }
    return nullptr;
}

std::vector<BatchChart> SplitIntoCharts(const std::vector<std::string>& order,
                                        const CoverSheetCheckFn& check) {
    std::vector<BatchChart> charts;
    for (const std::string& name : order) {
        const CoverSheetVerdict verdict = check(name);
        if (charts.empty() || StartsChart(verdict))
            charts.push_back({{}, StartsChart(verdict) ? verdict : CoverSheetVerdict{}});
        charts.back().Files.push_back(name);
    }
    return charts;
}

namespace {

// A thumbnail from the page as the check decoded it, whole, and halved (empty when it
// could not be): from the smallest halving that stays four times the thumbnail's size,
// which costs a fraction of averaging the whole page into the thumbnail at once and looks
// the same at that size.
Bitmap ThumbnailOfCheckedPage(const ThumbnailSource& page, const Bitmap& half,
                              const CheckThumbnails& size) {
    const auto bigEnough = [&](const Bitmap& b) {
        return !b.Empty() && b.Width() >= 4 * size.Side && b.Height() >= 4 * size.Side;
    };
    Bitmap smaller;
    const Bitmap* image = bigEnough(half) ? &half : &page.Image;
    for (Bitmap next; image != &page.Image && bigEnough(next = HalveImage(*image));) {
        smaller = std::move(next);
        image = &smaller;
    }
    return MakeThumbnailBitmap(*image, page.FullWidth, page.FullHeight, size.Side, size.Stretch);
}

} // namespace

void CoverSheetChecks::Check(const std::string& sjisFolder, const std::vector<std::string>& names,
                             const TRegistory& settings, const std::optional<CoverSheetZone>& frame,
                             int threads, const std::optional<CheckThumbnails>& thumbnails,
                             const DecodedPageFn& decoded) {
    const std::string context = CheckContext(sjisFolder, settings, frame);
    if (context != context_) {
        entries_.clear();
        context_ = context;
    }
    const std::string folder = WithoutTrailingSlash(sjisFolder) + "/";
    folder_ = folder;
    std::map<std::string, Entry> kept;
    struct Work {
        std::string Name;
        std::optional<FileStamp> When;
        CoverSheetVerdict Verdict;
        std::optional<Bitmap> Thumbnail;
    };
    std::vector<Work> work;
    for (const std::string& name : names) {
        const std::optional<FileStamp> when = FileStampOf(folder + name);
        const auto it = entries_.find(name);
        if (when && it != entries_.end() && it->second.When == when)
            kept.emplace(name, std::move(it->second));
        else
            work.push_back({name, when, {}, {}});
    }

    // Each worker takes the next file and checks it with its own decoder: a decoder keeps
    // state between reads and is not shared.
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        TQRDecode decoder;
        for (std::size_t i = next++; i < work.size(); i = next++) {
            try {
                std::optional<ThumbnailSource> page;
                work[i].Verdict =
                    CheckCoverSheetFile(folder + work[i].Name, settings, frame, decoder, page);
                if (page && work[i].When && (decoded || thumbnails)) {
                    // Halved once for all that want the page smaller.
                    const Bitmap half = HalveImage(page->Image);
                    if (decoded)
                        decoded(work[i].Name, *work[i].When, *page, half);
                    if (thumbnails)
                        work[i].Thumbnail = ThumbnailOfCheckedPage(*page, half, *thumbnails);
                }
            } catch (const std::exception&) {
                // A check that broke down cannot say the page is not a cover sheet; taken
                // for an ordinary page, a cover sheet would merge two patients' charts.
                work[i].Verdict = {CoverSheetKind::Unreadable};
            }
        }
    };
    const unsigned wanted =
        threads > 0 ? static_cast<unsigned>(threads) : std::thread::hardware_concurrency();
    const std::size_t workers = std::min<std::size_t>(std::max(wanted, 1u), work.size());
    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < workers; ++i)
        pool.emplace_back(run);
    if (!work.empty())
        run();
    for (std::thread& t : pool)
        t.join();

    for (Work& w : work)
        kept[w.Name] = {w.When, w.Verdict, std::move(w.Thumbnail),
                        thumbnails.value_or(CheckThumbnails{})};
    entries_ = std::move(kept);
}

bool CoverSheetChecks::HasThumbnail(const std::string& name, const CheckThumbnails& size) const {
    const auto it = entries_.find(name);
    return it != entries_.end() && it->second.Thumbnail && it->second.ThumbnailSize == size;
}

std::optional<Bitmap> CoverSheetChecks::TakeThumbnail(const std::string& name,
                                                      const CheckThumbnails& size) {
    if (!HasThumbnail(name, size))
        return std::nullopt;
    Entry& entry = entries_.at(name);
    std::optional<Bitmap> thumbnail = std::move(entry.Thumbnail);
    entry.Thumbnail.reset();
    // A file rewritten since the check is another page.
    if (FileStampOf(folder_ + name) != entry.When)
        return std::nullopt;
    return thumbnail;
}

CoverSheetVerdict CoverSheetChecks::Verdict(const std::string& name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? CoverSheetVerdict{} : it->second.Verdict;
}

} // namespace pendlar
