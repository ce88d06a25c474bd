// The degraded cover-sheet corpus of the QR decoder's tests, read by our decoder in process
// and by zbarimg in the same run, with a table of both by kind of damage: crops read, and
// misreads (a text other than the symbol's). The time is the decoder's median per crop in
// process (build in Release for a figure that means something).
//
//   qr_degraded_corpus [CROPS_PER_KIND] [--markdown] [--keep DIR] [--as-intake]
//
// --keep writes the crops as PNG files into DIR (kind-index-number.png) and keeps them.
// --as-intake sets the decoder up as the patient check leaves it after its first read:
// brightness offset from the default settings (1), every symbol read as version 1.
#include "DegradedCorpus.h"

#include "intake/codecs/ImageFile.h"
#include "qrdecode/QRDecode.h"
#include "util/Sjis.h"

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

struct Tally {
    int Crops = 0;
    int OursRead = 0, OursMisread = 0;
    int ZbarRead = 0, ZbarMisread = 0;
};

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// zbarimg's XML report: for every file read, its name and the texts of the QR symbols
// found in it. Only QR symbols are looked for.
std::map<std::string, std::vector<std::string>> ZbarRead(const std::vector<std::string>& files) {
    std::map<std::string, std::vector<std::string>> found;
    constexpr std::size_t kBatch = 64;
    for (std::size_t first = 0; first < files.size(); first += kBatch) {
        std::string command = "zbarimg -q --xml --set '*.enable=0' --set qrcode.enable=1";
        for (std::size_t i = first; i < std::min(files.size(), first + kBatch); ++i)
            command += " '" + files[i] + "'";
        const std::string xml = Run(command + " 2>/dev/null");
        for (std::size_t at = 0; (at = xml.find("<source href='", at)) != std::string::npos;) {
            at += 14;
            const std::size_t quote = xml.find('\'', at);
            const std::string file = xml.substr(at, quote - at);
            const std::size_t end = xml.find("</source>", quote);
            auto& texts = found[file];
            for (std::size_t d = quote; (d = xml.find("<![CDATA[", d)) < end;) {
                d += 9;
                const std::size_t close = xml.find("]]>", d);
                texts.push_back(xml.substr(d, close - d));
            }
        }
    }
    return found;
}

std::string Percent(int part, int whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", whole ? 100.0 * part / whole : 0.0);
    return text;
}

int Main(int argc, char** argv) {
    int perKind = 40;
    bool markdown = false;
    bool asIntake = false;
    std::filesystem::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--markdown")
            markdown = true;
        else if (arg == "--as-intake")
            asIntake = true;
        else if (arg == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else if (std::atoi(arg.c_str()) > 0)
            perKind = std::atoi(arg.c_str());
        else {
            std::fprintf(stderr, "usage: qr_degraded_corpus [CROPS_PER_KIND] [--markdown] "
                                 "[--keep DIR] [--as-intake]\n");
            return 2;
        }
    }
    const std::vector<test::DegradedCrop> corpus = test::MakeDegradedCorpus(perKind);

    const std::filesystem::path dir =
        keep.empty() ? std::filesystem::temp_directory_path() / "pendlar-qr-degraded" : keep;
    std::filesystem::create_directories(dir);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const auto path =
            dir / (corpus[i].Kind + "-" + std::to_string(i) + "-" + corpus[i].Number + ".png");
        if (!SaveImageFile(corpus[i].Image, FileNameToSjisPath(path.string()))) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            return 1;
        }
        files.push_back(path.string());
    }
    const auto zbar = ZbarRead(files);

    std::map<std::string, Tally> tallies;
    std::vector<double> times;
    TQRDecode decoder;
    if (asIntake) {
        decoder.SetResolver(1);
        decoder.SetForceVersion(1);
    }
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const test::DegradedCrop& crop = corpus[i];
        Tally& t = tallies[crop.Kind];
        ++t.Crops;
        // The fastest of three reads, so that a disturbed one does not count.
        double best = 1e9;
        bool decoded = false;
        for (int pass = 0; pass < 3; ++pass) {
            const auto start = std::chrono::steady_clock::now();
            decoded = decoder.Decode(crop.Image);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        times.push_back(best);
        if (decoded) {
            if (decoder.Text() == crop.Number)
                ++t.OursRead;
            else
                ++t.OursMisread;
        }
        const auto z = zbar.find(files[i]);
        if (z != zbar.end() && !z->second.empty()) {
            const bool right = std::all_of(z->second.begin(), z->second.end(),
                                           [&](const std::string& s) { return s == crop.Number; });
            if (right)
                ++t.ZbarRead;
            else
                ++t.ZbarMisread;
        }
    }
    if (keep.empty())
        std::filesystem::remove_all(dir);
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];

    Tally total;
    const char* header = markdown ? "| Kind | Crops | Pendlar read | Pendlar misread | zbarimg "
                                    "read | zbarimg misread |\n|---|---|---|---|---|---|\n"
                                  : "kind        crops  pendlar read      misread   zbarimg "
                                    "read      misread\n";
    std::fputs(header, stdout);
    auto line = [&](const std::string& kind, const Tally& t) {
        if (markdown)
            std::printf("| %s | %d | %d (%s) | %d | %d (%s) | %d |\n", kind.c_str(), t.Crops,
                        t.OursRead, Percent(t.OursRead, t.Crops).c_str(), t.OursMisread, t.ZbarRead,
                        Percent(t.ZbarRead, t.Crops).c_str(), t.ZbarMisread);
        else
            std::printf("%-10s %6d %6d %7s %8d %6d %7s %8d\n", kind.c_str(), t.Crops, t.OursRead,
                        Percent(t.OursRead, t.Crops).c_str(), t.OursMisread, t.ZbarRead,
                        Percent(t.ZbarRead, t.Crops).c_str(), t.ZbarMisread);
    };
    for (const std::string& kind : test::DegradationKinds()) {
        const Tally& t = tallies[kind];
        line(kind, t);
        total.Crops += t.Crops;
        total.OursRead += t.OursRead;
        total.OursMisread += t.OursMisread;
        total.ZbarRead += t.ZbarRead;
        total.ZbarMisread += t.ZbarMisread;
    }
    line(markdown ? "**total**" : "total", total);
    std::printf("%sMedian time per crop in process: %.3f ms (slowest %.3f ms)\n",
                markdown ? "\n" : "", median, times.empty() ? 0 : times.back());
    return 0;
}

} // namespace
} // namespace pendlar

int main(int argc, char** argv) {
    return pendlar::Main(argc, argv);
}
