// scan [--profile DIR] [--device NAME] [--source NAME] [--resolution DPI]
// [--mode Gray|Color|Lineart] [--duplex] [--verbose]: every sheet in the scanner's feeder,
// through SANE, into the scanner folder (ScannerDir) in feed order; one line per page
// written ("page N: FILE"). Exit 0 once the feeder has run empty. Exit 1 with one line on
// standard error when the feeder was empty from the start, on a paper jam, an open cover
// or another device error (the device's own message), and when stopped by Ctrl-C (SIGINT)
// or SIGTERM; the pages written before stay in the folder, the page in hand is dropped
// (the device is told to cancel, and a page file is only put in place whole). --verbose
// prints every SANE call and its status on standard error.
#include "Command.h"

#include "intake/scanner/SaneScanner.h"
#include "settings/Registory.h"
#include "util/Sjis.h"
#include "util/StopSignal.h"

#include <cstdio>

namespace pendlar::tool {
namespace {

constexpr const char* kName = "scan";

int RunScan(Args& args) {
    FeederScanOptions options;
    options.Device = args.TakeOption("device").value_or("");
    options.Source = args.TakeOption("source").value_or("");
    const std::optional<std::string> resolution = args.TakeOption("resolution");
    const std::optional<std::string> mode = args.TakeOption("mode");
    options.Duplex = args.TakeFlag("duplex");
    const bool verbose = args.TakeFlag("verbose");
    if (std::optional<int> refused = RejectLeftovers(args, kName))
        return *refused;
    if (resolution) {
        const std::optional<int> dpi = ParseInt(*resolution, 1, 9600);
        if (!dpi)
            return UsageError(kName, "--resolution takes dots per inch, 1 to 9600");
        options.Resolution = *dpi;
    }
    if (mode) {
        const std::optional<ScanMode> m = ScanModeFromName(*mode);
        if (!m)
            return UsageError(kName, "--mode is Gray, Color or Lineart");
        options.Mode = *m;
    }

    // Before the device's library starts any thread of its own, so that every thread keeps
    // the signals blocked and a stop is only ever seen between two blocks of data.
    StopSignal stop;
    TRegistory settings;
    LoadToolSettings(settings);
    SaneScanner scanner;
    if (verbose)
        scanner.SetDebugLog(
            [](const std::string& line) { std::fprintf(stderr, "sane: %s\n", line.c_str()); });
    FeederScanEvents events;
    events.PageWritten = [](int page, const std::string& path) {
        std::printf("page %d: %s\n", page, SjisPathToFileName(path).c_str());
        std::fflush(stdout);
    };
    events.StopRequested = [&stop] { return stop.Requested(); };
    const FeederScanResult result = scanner.ScanFeeder(settings.ScannerDir, options, events);

    const std::string kept = " (pages kept: " + std::to_string(result.Files.size()) + ")";
    switch (result.End) {
    case FeederScanEnd::FeederEmpty:
        return kOk;
    case FeederScanEnd::NoSheets:
        return FailSjis("no sheet in the feeder: " + result.Message);
    case FeederScanEnd::Cancelled:
        return Fail("scanning stopped" + kept);
    case FeederScanEnd::Failed:
        break;
    }
    return FailSjis(result.Message + (result.Files.empty() ? "" : kept));
}

PENDLAR_TOOL_COMMAND(kName,
                     "[--profile DIR] [--device NAME] [--source NAME] [--resolution DPI] "
                     "[--mode Gray|Color|Lineart] [--duplex] [--verbose]",
                     RunScan);

} // namespace
} // namespace pendlar::tool
