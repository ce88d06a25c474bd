// The cover-sheet check per page, in process, on the bench's pages (BenchStack.h): cover
// sheets, cover sheets fed upside down and ordinary chart pages, next to zbarimg on the
// same files (a process per page, as a script would run it; it reads the whole page, we
// read two zones). The decode of the files alone is timed too, whole and at half size:
// it is most of the check.
#include "BenchStack.h"
#include "intake/codecs/ImageFile.h"
#include "intake/coversheet/CoverSheet.h"
#include "qrdecode/QRDecode.h"
#include "settings/Registory.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace pendlar::bench {
namespace {

void PerPage(benchmark::State& state, std::size_t pages) {
    state.counters["s_per_page"] = benchmark::Counter(
        static_cast<double>(pages),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(kGroupNames[state.range(0)]);
}

// The check as a station runs it: from the file.
void BM_CheckFile(benchmark::State& state) {
    const auto& pages = TimedPages(static_cast<Group>(state.range(0)));
    const TRegistory settings;
    TQRDecode decoder;
    for (auto _ : state)
        for (const BenchPage& p : pages)
            benchmark::DoNotOptimize(CheckCoverSheetFile(p.File, settings, std::nullopt, decoder));
    PerPage(state, pages.size());
}

// The same files only decoded, whole (as the check decodes a 200 dpi page) or at half their
// size (what that would save): the floor under the check.
void BM_Decode(benchmark::State& state) {
    const auto& pages = TimedPages(static_cast<Group>(state.range(0)));
    std::vector<std::string> contents;
    for (const BenchPage& p : pages)
        contents.push_back(ReadWholeFile(p.File).value_or(""));
    // The largest reduction that still gives the box: none for a box taller than the page.
    const int boxWidth = state.range(1) == 2 ? 800 : 1,
              boxHeight = state.range(1) == 2 ? 1100 : 1 << 20;
    for (auto _ : state)
        for (const std::string& content : contents)
            benchmark::DoNotOptimize(DecodeImageForThumbnail(content, boxWidth, boxHeight));
    PerPage(state, pages.size());
}

// The check of pages already decoded.
void BM_CheckInMemory(benchmark::State& state) {
    const auto& pages = TimedPages(static_cast<Group>(state.range(0)));
    std::vector<Bitmap> images;
    for (const BenchPage& p : pages)
        images.push_back(LoadImageFile(p.File).value_or(Bitmap()));
    const TRegistory settings;
    TQRDecode decoder;
    for (auto _ : state)
        for (const Bitmap& image : images)
            benchmark::DoNotOptimize(CheckCoverSheet(image, settings, std::nullopt, decoder));
    PerPage(state, pages.size());
}

void BM_Zbarimg(benchmark::State& state) {
    const auto& pages = TimedPages(static_cast<Group>(state.range(0)));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const BenchPage& p : pages)
            benchmark::DoNotOptimize(Zbarimg(p.File));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    PerPage(state, pages.size());
}

// Every figure per group of pages; zbarimg's processes are timed by the clock.
#define PER_GROUP(name)                                                                            \
    BENCHMARK(name)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)
PER_GROUP(BM_CheckFile);
BENCHMARK(BM_Decode)
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
PER_GROUP(BM_CheckInMemory);
BENCHMARK(BM_Zbarimg)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
} // namespace pendlar::bench

BENCHMARK_MAIN();
