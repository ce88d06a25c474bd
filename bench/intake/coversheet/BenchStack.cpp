/*
 * Builds the page sets the cover-sheet benchmarks run on: timed pages in three groups, degraded
 * cover sheets by kind, and ordinary pages that look like cover sheets, plus zbarimg's reading of
 * a file. Each page is drawn by the test helpers and passed through a simulated sheet-feeder scan
 * whose skew, shift, scale, blur and noise all come from one seed. It is written once into a
 * temporary folder under a name built from that seed, and later calls and later runs reuse that
 * file.
 */
#include "BenchStack.h"

#include "intake/codecs/ImageFile.h"
#include "settings/Registory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace pendlar::bench {

using test::PageKind;
using test::ScanOptions;

// Names are matched to groups by position, one for each Group value below GroupCount.
const char* const kGroupNames[GroupCount] = {"cover sheets", "cover sheets fed upside down",
                                             "ordinary pages"};

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "pendlar-coversheet-bench";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A little of what a sheet feeder does, from the seed.
ScanOptions FeederScan(unsigned seed, bool upsideDown) {
    // Hashes the seed with a salt for each setting to a value from 0 to 999 and maps it onto low
    // to high, so each setting varies on its own; v = 500 on -1.5 to 1.5 gives about 0.0015
    // degrees.
    auto part = [&](int salt, double low, double high) {
        const unsigned v = (seed * 2654435761u + static_cast<unsigned>(salt) * 40503u) % 1000u;
        return low + (high - low) * v / 999.0;
    };
    ScanOptions o;
    o.Seed = seed;
    o.UpsideDown = upsideDown;
    o.AngleDeg = part(1, -1.5, 1.5);
    o.ShiftXMm = part(2, -4, 4);
    o.ShiftYMm = part(3, -4, 4);
    o.Scale = part(4, 0.97, 1.02);
    o.BlurPx = part(5, 0.4, 0.9);
    o.Noise = part(6, 2, 5);
    return o;
}

// Always 1 to 99,999,999 and never 0, so the number fits in eight digits.
long PatientOf(unsigned seed) {
    return 1 + static_cast<long>((seed * 2654435761u) % 99'999'999u);
}

// The page `draw` makes, written once into the run folder; the file's name says which.
template <typename Draw>
std::string Write(Draw draw, const std::string& name, int quality, bool bilevel) {
    // A file already there is kept and draw is not called, so each page is drawn only once; after
    // changing a drawing or its scan settings, delete the folder.
    const auto path = Folder() / name;
    if (!std::filesystem::exists(path)) {
        ImageSaveOptions options;
        options.JpegQuality = quality;
        const Bitmap page = draw();
        if (!SaveImageFile(bilevel ? test::Bilevel(page) : page, path.string(), options))
            std::abort();
    }
    return path.string();
}

} // namespace

const std::vector<BenchPage>& TimedPages(Group group) {
    // Each group's list is filled on its first call and kept for the rest of the process.
    static std::vector<BenchPage> pages[GroupCount];
    auto& out = pages[group];
    if (!out.empty())
        return out;
    const TRegistory settings;
    if (group != Ordinary) {
        for (unsigned i = 0; i < 12; ++i) {
            // Upside-down sheets take seeds 150 to 161 and the others 100 to 111, so the two
            // groups never share a file.
            const unsigned seed = 100 + i + (group == UpsideDown ? 50 : 0);
            BenchPage p;
            p.Patient = PatientOf(seed);
            p.UpsideDown = group == UpsideDown;
            p.Kind = "cover";
            p.File = Write(
                [&] {
                    return test::Scan(test::CoverSheet(settings, std::to_string(p.Patient)),
                                      FeederScan(seed, p.UpsideDown));
                },
                "timed-" + std::to_string(seed) + ".jpg", 80, false);
            out.push_back(p);
        }
        return out;
    }
    const PageKind kinds[] = {PageKind::Text,  PageKind::Table, PageKind::Handwriting,
                              PageKind::Photo, PageKind::Xray,  PageKind::QrElsewhere};
    for (PageKind kind : kinds)
        for (unsigned i = 0; i < 6; ++i) {
            const unsigned seed = 300 + 10 * static_cast<unsigned>(kind) + i;
            // Six kinds with six pages each: odd pages go in upside down, photos are scanned in
            // colour, and Patient stays unset.
            ScanOptions o = FeederScan(seed, i % 2 == 1);
            o.Colour = kind == PageKind::Photo;
            BenchPage p;
            p.Kind = test::KindName(kind);
            p.File = Write([&] { return test::Scan(test::OrdinaryPage(kind, seed), o); },
                           "timed-" + std::to_string(seed) + ".jpg", 80, false);
            out.push_back(p);
        }
    return out;
}

// These texts are also the keys that DegradedSheets compares against, so a name must change in
// both places.
const std::vector<std::string>& DegradedKinds() {
    static const std::vector<std::string> kinds = {"150, 200 and 300 dpi",
                                                   "blur (sigma 1 to 1.8 px)",
                                                   "noise (sigma 8 to 26)",
                                                   "low contrast (ink 140 to 185 on 215)",
                                                   "JPEG quality 30",
                                                   "bilevel G4 TIFF",
                                                   "skew 3 degrees, shift 8 mm",
                                                   "combined"};
    return kinds;
}

std::vector<BenchPage> DegradedSheets(const std::string& kind) {
    const TRegistory settings;
    std::vector<BenchPage> out;
    for (unsigned i = 0; i < 10; ++i) {
        // A kind not in the list gets index 8, seeds from 1160, and falls through to the combined
        // settings.
        const auto index = std::find(DegradedKinds().begin(), DegradedKinds().end(), kind) -
                           DegradedKinds().begin();
        const unsigned seed = 1000 + 20 * static_cast<unsigned>(index) + i;
        ScanOptions o = FeederScan(seed, i % 2 == 1);
        int quality = 80;
        bool bilevel = false;
        if (kind == "150, 200 and 300 dpi")
            o.Dpi = (int[]){150, 200, 300}[i % 3];
        else if (kind == "blur (sigma 1 to 1.8 px)")
            o.BlurPx = 1.0 + 0.08 * i;
        else if (kind == "noise (sigma 8 to 26)")
            o.Noise = 8 + 2 * i;
        else if (kind == "low contrast (ink 140 to 185 on 215)") {
            o.Ink = 140 + 5 * static_cast<int>(i);
            o.Paper = 215;
        } else if (kind == "JPEG quality 30")
            quality = 30;
        else if (kind == "bilevel G4 TIFF")
            bilevel = true;
        else if (kind == "skew 3 degrees, shift 8 mm") {
            // The skew sign and the two shifts follow periods of 4, 3 and 2, so the sheets mix
            // directions: i = 1 gives +3 degrees, -8 mm and -8 mm.
            o.AngleDeg = i % 4 < 2 ? 3 : -3;
            o.ShiftXMm = i % 3 == 0 ? 8 : -8;
            o.ShiftYMm = i % 2 == 0 ? 8 : -8;
        } else { // combined
            // These fixed harsh values sit on top of the seeded feeder settings, which still vary
            // skew, shift and scale per sheet.
            o.BlurPx = 1.2;
            o.Noise = 10;
            o.Ink = 90;
            o.Paper = 220;
            quality = 40;
        }
        BenchPage p;
        p.Patient = PatientOf(seed);
        p.UpsideDown = o.UpsideDown;
        p.Kind = kind;
        p.File = Write(
            [&] { return test::Scan(test::CoverSheet(settings, std::to_string(p.Patient)), o); },
            "degraded-" + std::to_string(seed) + (bilevel ? ".tif" : ".jpg"), quality, bilevel);
        out.push_back(p);
    }
    return out;
}

std::vector<BenchPage> LookAlikes(PageKind kind) {
    std::vector<BenchPage> out;
    // Four pages per kind, odd ones fed upside down, seeds from 500, with no patient set.
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned seed = 500 + 10 * static_cast<unsigned>(kind) + i;
        BenchPage p;
        p.Kind = test::KindName(kind);
        p.File = Write(
            [&] {
                return test::Scan(test::OrdinaryPage(kind, seed), FeederScan(seed, i % 2 == 1));
            },
            "lookalike-" + std::to_string(seed) + ".jpg", 80, false);
        out.push_back(p);
    }
    return out;
}

// zbarimg's texts of the QR symbols it finds on a page, one per line (empty: none).
std::string Zbarimg(const std::string& file) {
    // All symbologies are turned off and QR is turned back on, and -q with --raw leave only the
    // data; stderr and the exit status are ignored, and a failed popen gives an empty string.
    std::string out;
    if (FILE* pipe = popen(
            ("zbarimg -q --raw --set '*.enable=0' --set qrcode.enable=1 '" + file + "' 2>/dev/null")
                .c_str(),
            "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

} // namespace pendlar::bench
