// Filing a stack of 20 charts of 10 A4 pages scanned at 200 dpi (1654 x 2339 JPEGs; each
// chart's first page its cover sheet, the symbol drawn by our encoder where the default
// cover-sheet layout prints it) with `pendlar-tool file-batch`, as the station runs it: a
// process that cuts the folder at the cover sheets, takes each chart in, and writes its PDF
// (the cover sheet left out, the pages fitted to the 700 x 1000 page at quality 80).
//
// Measured in the same run, on the same pages:
// - the cover-sheet check of one page file, in process (one thread), the cost the split
//   adds to every page;
// - ImageMagick doing only the page work (convert -define jpeg:size=634x934 … -resize
//   634x934 -quality 80, one call per page, as a script would) and img2pdf joining each
//   chart's pages into its PDF: no cover sheet is looked for, no database touched.
// Every benchmark reports s_per_page, wall-clock seconds per page of the stack.
#include "intake/coversheet/CoverSheet.h"
#include "qrcode/CoverSheetGeometry.h"
#include "qrcode/QRSymbolEncoder.h"
#include "qrdecode/QRDecode.h"
#include "settings/Registory.h"
#include "util/Profile.h"

#include "support/TestJpeg.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pendlar {
namespace {

namespace fs = std::filesystem;

constexpr int kCharts = 20;
constexpr int kPagesPerChart = 10;
constexpr int kPages = kCharts * kPagesPerChart;
constexpr int kWidth = 1654;
constexpr int kHeight = 2339;
constexpr int kDistinct = 4; // distinct content pages, cycled

std::string Jpeg(const std::vector<unsigned char>& grey) {
    return bench::EncodeTestJpeg(grey.data(), kWidth, kHeight, 1, 85);
}

// Paper with a little sensor noise.
std::vector<unsigned char> Paper(unsigned seed) {
    std::vector<unsigned char> grey(static_cast<std::size_t>(kWidth) * kHeight);
    for (unsigned char& p : grey) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<unsigned char>(236 + (seed >> 29));
    }
    return grey;
}

// A page of a chart: rows of handwriting-like strokes.
std::string ContentPage(int variant) {
    std::vector<unsigned char> grey = Paper(977u * static_cast<unsigned>(variant + 1));
    for (int y = 200; y < 2200; ++y) {
        const int line = (y - 200) / 48, inLine = (y - 200) % 48;
        if (inLine < 14 || inLine > 30)
            continue;
        for (int x = 140; x < 1520; ++x)
            if (((x + line * 37 + variant * 11) / 16) % 5 != 0 && ((x * 3 + y) / 5) % 3 == 0)
                grey[static_cast<std::size_t>(y) * kWidth + x] = 40;
    }
    return Jpeg(grey);
}

// A cover sheet as the default layout prints it and a 200-dpi scanner reads it back: the
// symbol of `patient` (version 1, level L, byte mode, mask 0) at the layout's place, each
// module a block of the printed size.
std::string CoverPage(long patient) {
    std::vector<unsigned char> grey = Paper(31u * static_cast<unsigned>(patient));
    const TRegistory layout;
    const std::string data = std::to_string(patient);
    QRSymbolRequest request;
    request.Data = data;
    request.Version = 1;
    request.Eclevel = 0;
    request.Emode = qrByte;
    request.Masktype = 0;
    const QRSymbol symbol = EncodeQRSymbol(request);
    const double print = layout.PrintDensity, panel = layout.PanelDensity, scan = 200;
    const double k = SymbolMagnification(kCoverSymbolArea, print, panel);
    const double module = layout.QRCodeImage.Pxmag * k * scan / print;
    const double left = ScaleToPrinter(layout.QRCodeImage.Left, print, panel) * scan / print;
    const double top = ScaleToPrinter(layout.QRCodeImage.Top, print, panel) * scan / print;
    const int side = symbol.Matrix.Side();
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (!symbol.Matrix.Dark(r, c))
                continue;
            // The quiet zone of 4 modules is part of the printed picture.
            const int x0 = static_cast<int>(left + (c + 4) * module);
            const int x1 = static_cast<int>(left + (c + 5) * module);
            const int y0 = static_cast<int>(top + (r + 4) * module);
            const int y1 = static_cast<int>(top + (r + 5) * module);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    grey[static_cast<std::size_t>(y) * kWidth + x] = 30;
        }
    return Jpeg(grey);
}

std::string PageName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "Scan_%04d.jpg", index + 1);
    return name;
}

long Patient(int chart) {
    return 100001 + chart;
}

// The stack as the sheet feeder leaves it, made once per process.
const fs::path& Stack() {
    static const fs::path folder = [] {
        const fs::path dir = fs::temp_directory_path() / "pendlar-bench-batch-stack";
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::vector<std::string> content;
        for (int v = 0; v < kDistinct; ++v)
            content.push_back(ContentPage(v));
        for (int chart = 0; chart < kCharts; ++chart)
            for (int page = 0; page < kPagesPerChart; ++page) {
                const int index = chart * kPagesPerChart + page;
                std::ofstream(dir / PageName(index), std::ios::binary)
                    << (page == 0 ? CoverPage(Patient(chart)) : content[index % kDistinct]);
            }
        return dir;
    }();
    return folder;
}

void PerPage(benchmark::State& state) {
    state.counters["s_per_page"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPages,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// A fresh station (database, settings, empty scanner and chart folders) with the stack
// copied in; false when the tool failed.
bool PrepareStation(const fs::path& station) {
    const std::string tool = PENDLAR_TOOL;
    fs::remove_all(station);
    fs::create_directories(station / "scan");
    if (!Run(tool + " db-create " + Q(station)) ||
        !Run(tool + " settings --profile " + Q(station / "profile") +
             " --set 'DatabasePath=" + (station / "QuilmoCaruteDb.sqb").string() +
             "' --set 'ScannerDir=" + (station / "scan").string() +
             "/' --set 'Target=" + (station / "charts").string() +
             "' --set UseIryoData=0 --set HeaderOut=0 --set Stretch=1 --set Quality=80"))
        return false;
    for (const auto& e : fs::directory_iterator(Stack()))
        fs::copy_file(e.path(), station / "scan" / e.path().filename());
    return true;
}

void BM_FileBatch(benchmark::State& state) {
    const fs::path station = fs::temp_directory_path() / "pendlar-bench-batch-station";
    std::size_t charts = 0;
    for (auto _ : state) {
        if (!PrepareStation(station)) {
            state.SkipWithError("pendlar-tool could not set up the station");
            return;
        }
        const std::string command = std::string(PENDLAR_TOOL) + " file-batch --profile " +
                                    Q(station / "profile") + " > " + Q(station / "out.txt");
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        std::ifstream out(station / "out.txt");
        charts = 0;
        for (std::string line; std::getline(out, line);)
            charts += line.rfind("7,", 0) == 0;
        if (status != 0 || charts != kCharts) {
            state.SkipWithError("file-batch did not file every chart");
            return;
        }
    }
    state.counters["charts"] = static_cast<double>(charts);
    fs::remove_all(station);
    PerPage(state);
}

void BM_CoverSheetCheck(benchmark::State& state) {
    const TRegistory settings;
    TQRDecode decoder;
    int covers = 0;
    for (auto _ : state) {
        covers = 0;
        for (int i = 0; i < kPages; ++i) {
            const CoverSheetVerdict verdict = CheckCoverSheetFile((Stack() / PageName(i)).string(),
                                                                  settings, std::nullopt, decoder);
            covers += verdict.Kind == CoverSheetKind::Cover;
        }
    }
    if (covers != kCharts)
        state.SkipWithError("the check did not find every cover sheet");
    state.counters["covers"] = covers;
    PerPage(state);
}

void BM_ImageMagickAndImg2pdf(benchmark::State& state) {
    const char* convert = fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
    if (!Run(std::string(convert) + " -version") || !Run("img2pdf --version")) {
        state.SkipWithError("ImageMagick convert or img2pdf is not installed");
        return;
    }
    const fs::path work = fs::temp_directory_path() / "pendlar-bench-batch-magick";
    fs::create_directories(work);
    for (auto _ : state) {
        for (int chart = 0; chart < kCharts; ++chart) {
            std::string list;
            for (int page = 1; page < kPagesPerChart; ++page) {
                const std::string name = PageName(chart * kPagesPerChart + page);
                if (!Run(std::string(convert) + " -define jpeg:size=634x934 " + Q(Stack() / name) +
                         " -resize 634x934 -quality 80 " + Q(work / name))) {
                    state.SkipWithError("convert failed");
                    return;
                }
                list += " " + Q(work / name);
            }
            if (!Run("img2pdf" + list + " -o " +
                     Q(work / ("chart" + std::to_string(chart) + ".pdf")))) {
                state.SkipWithError("img2pdf failed");
                return;
            }
        }
    }
    fs::remove_all(work);
    PerPage(state);
}

BENCHMARK(BM_FileBatch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CoverSheetCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImageMagickAndImg2pdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace pendlar

BENCHMARK_MAIN();
