// The blank-page detector: its time per page on A4 pages scanned at 200 dpi, as it runs in
// the intake (the JPEG file decoded at a reduced scale, then judged) and on pages already
// in memory in each form a scanner folder holds, next to the plain reference of a single
// global rule, ImageMagick's mean brightness (`convert FILE -format %[fx:mean] info:`, a
// process per page, as a script would run it) on the same files.
//
// Before the timings it prints both rules' figures on the test corpus (every page written
// out exactly as the detector sees it): pages left out and kept by kind, our figures for
// thresholds around the default, and what the mean-brightness rule can do at its best
// cut-off either way, which shows why one global threshold is not enough.
#include "BlankCorpus.h"
#include "intake/codecs/ImageFile.h"
#include "intake/blank/BlankPage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pendlar {
namespace {

using test::PageKind;

const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "pendlar-blank-bench";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The timed pages: page 0 of every corpus kind, an A4 page at 200 dpi in colour, blank
// backs and near-blank pages alike, saved as the scanner saves them (JPEG, quality 85).
const std::vector<std::string>& TimedFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        ImageSaveOptions options;
        options.JpegQuality = 85;
        for (PageKind kind : test::AllPageKinds()) {
            const auto path =
                Folder() / ("timed-" + std::to_string(static_cast<int>(kind)) + ".jpg");
            if (!std::filesystem::exists(path) &&
                !SaveImageFile(test::MakeCorpusPage(kind, 0).Image, path.string(), options))
                std::abort();
            out.push_back(path.string());
        }
        return out;
    }();
    return files;
}

Bitmap Grey(const Bitmap& rgb) {
    Bitmap out(rgb.Width(), rgb.Height(), PixelFormat::Bits8);
    for (int y = 0; y < rgb.Height(); ++y) {
        const std::uint8_t* in = rgb.Row(y);
        std::uint8_t* row = out.Row(y);
        for (int x = 0; x < rgb.Width(); ++x, in += 3)
            row[x] = static_cast<std::uint8_t>((299 * in[0] + 587 * in[1] + 114 * in[2]) / 1000);
    }
    return out;
}

Bitmap Bilevel(const Bitmap& grey) {
    Bitmap out(grey.Width(), grey.Height(), PixelFormat::Bits1);
    for (int y = 0; y < grey.Height(); ++y)
        for (int x = 0; x < grey.Width(); ++x)
            if (grey.Row(y)[x] >= 128)
                out.Row(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return out;
}

// The timed pages in memory, in one form: 0 grey, 1 colour, 2 bilevel (all at 200 dpi),
// 3 colour decoded at the reduced scale the intake uses (1/2).
enum Form { GreyPage, ColourPage, BilevelPage, ReducedDecode };

const std::vector<Bitmap>& PagesInMemory(int form) {
    static std::map<int, std::vector<Bitmap>> cache;
    auto& pages = cache[form];
    if (pages.empty())
        for (const std::string& file : TimedFiles()) {
            const int box = form == ReducedDecode ? kBlankPageInputSide : 1 << 20;
            auto decoded = LoadImageForThumbnail(file, box, box);
            if (!decoded)
                std::abort();
            Bitmap& page = decoded->Image;
            pages.push_back(form == GreyPage      ? Grey(page)
                            : form == BilevelPage ? Bilevel(Grey(page))
                                                  : std::move(page));
        }
    return pages;
}

void PerPage(benchmark::State& state, std::size_t pages) {
    state.counters["s_per_page"] = benchmark::Counter(
        static_cast<double>(pages),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AssessPage(benchmark::State& state) {
    const auto& pages = PagesInMemory(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const Bitmap& page : pages)
            benchmark::DoNotOptimize(AssessPage(page));
    PerPage(state, pages.size());
}

// As the intake will run it: the JPEG file decoded at a reduced scale, then judged.
void BM_DecodeAndAssess(benchmark::State& state) {
    const auto& files = TimedFiles();
    for (auto _ : state)
        for (const std::string& file : files) {
            const auto page = LoadImageForThumbnail(file, kBlankPageInputSide, kBlankPageInputSide);
            if (!page) {
                state.SkipWithError("decode failed");
                return;
            }
            benchmark::DoNotOptimize(AssessPage(page->Image));
        }
    PerPage(state, files.size());
}

// ImageMagick's mean brightness of a file (0 black to 1 white), or -1.
double MagickMean(const std::string& file) {
    const std::string command = "convert '" + file + "' -format '%[fx:mean]' info: 2>/dev/null";
    double mean = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &mean) != 1)
            mean = -1;
        if (pclose(pipe) != 0)
            mean = -1;
    }
    return mean;
}

void BM_ImageMagickMean(benchmark::State& state) {
    const auto& files = TimedFiles();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::string& file : files)
            if (MagickMean(file) < 0) {
                state.SkipWithError("convert failed");
                return;
            }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    PerPage(state, files.size());
}

BENCHMARK(BM_AssessPage)
    ->DenseRange(GreyPage, ReducedDecode)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_DecodeAndAssess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ImageMagickMean)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A page as a binary PGM or PPM, the plainest file ImageMagick reads, with exactly the
// pixels the detector saw.
bool WritePnm(const Bitmap& page, const std::string& path) {
    const bool colour = page.Format() == PixelFormat::Rgb24;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "%s\n%d %d\n255\n", colour ? "P6" : "P5", page.Width(), page.Height());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(page.Width()) * (colour ? 3 : 1));
    for (int y = 0; y < page.Height(); ++y) {
        for (int x = 0; x < page.Width(); ++x) {
            const Rgb p = page.Pixel(x, y);
            if (colour) {
                row[3 * x] = p.R;
                row[3 * x + 1] = p.G;
                row[3 * x + 2] = p.B;
            } else {
                row[x] = p.R;
            }
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

// Both rules on the whole corpus, printed on standard error.
void PrintCorpusFigures() {
    struct Result {
        PageKind Kind;
        bool Blank;
        double Score, Darkness; // ours; 1 - ImageMagick's mean
    };
    std::vector<Result> results;
    const auto pnm = Folder() / "page.pnm";
    for (PageKind kind : test::AllPageKinds())
        for (int i = 0; i < test::kCorpusPagesPerKind; ++i) {
            const auto page = test::MakeCorpusPage(kind, i);
            const double mean = WritePnm(page.Image, pnm.string()) ? MagickMean(pnm.string()) : -1;
            results.push_back({kind, test::IsBlankKind(kind), AssessPage(page.Image).Score,
                               mean < 0 ? -1 : 1 - mean});
        }
    std::filesystem::remove(pnm);

    // The mean-brightness rule calls a page blank when its darkness is below a cut-off.
    // At best it can keep every near-blank page (cut-off at the lightest of them) or leave
    // out 95 % of the blank backs (cut-off above the 95th percentile of them).
    std::vector<double> blankDark, nearDark;
    for (const Result& r : results)
        (r.Blank ? blankDark : nearDark).push_back(r.Darkness);
    std::sort(blankDark.begin(), blankDark.end());
    const double keepAll = *std::min_element(nearDark.begin(), nearDark.end());
    const std::size_t k95 = (blankDark.size() * 95 + 99) / 100;
    const double leave95 = blankDark[k95 - 1] + 1e-9;

    std::fprintf(stderr, "\nCorpus figures (left out / kept), default threshold %d per mille\n",
                 kDefaultBlankThreshold);
    std::fprintf(stderr, "%-38s %9s %9s %22s %22s\n", "Kind", "Pendlar", "scores",
                 "mean rule, keep all", "mean rule, 95 % out");
    for (PageKind kind : test::AllPageKinds()) {
        int ours = 0, cutKeep = 0, cut95 = 0, n = 0;
        double lo = 1e9, hi = 0;
        for (const Result& r : results)
            if (r.Kind == kind) {
                ++n;
                ours += r.Score < kDefaultBlankThreshold;
                cutKeep += r.Darkness < keepAll;
                cut95 += r.Darkness < leave95;
                lo = std::min(lo, r.Score);
                hi = std::max(hi, r.Score);
            }
        std::fprintf(stderr, "%-38s %4d / %2d %4.1f-%-5.1f %15d / %2d %15d / %2d\n",
                     test::KindName(kind), ours, n - ours, lo, hi, cutKeep, n - cutKeep, cut95,
                     n - cut95);
    }
    std::fprintf(stderr,
                 "Mean rule cut-offs (darkness = 1 - mean): keep all %.5f, 95 %% out %.5f\n",
                 keepAll, leave95);
    std::fprintf(stderr, "Pendlar at other thresholds (blank backs left out, near-blank kept):");
    for (int t = 1; t <= 10; ++t) {
        int out = 0, kept = 0;
        for (const Result& r : results)
            (r.Blank ? out : kept) += r.Blank ? r.Score < t : r.Score >= t;
        std::fprintf(stderr, " %d: %d/%zu %d/%zu;", t, out, blankDark.size(), kept,
                     nearDark.size());
    }
    std::fprintf(stderr, "\n\n");
}

} // namespace
} // namespace pendlar

// --no-figures leaves out the corpus figures (a minute of work) and only times.
int main(int argc, char** argv) {
    bool figures = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--no-figures") {
            figures = false;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (figures)
        pendlar::PrintCorpusFigures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
