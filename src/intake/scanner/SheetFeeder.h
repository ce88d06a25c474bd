// Scanning a whole stack from a scanner's sheet feeder into the scanner folder, the work of
// a scan station: one file per page side, in feed order, named so that the names sort in
// that order (see ScanFolder.h).
//
// A run ends in one of four ways, and every file written before the end stays:
// - FeederEmpty: the device said its feeder is empty after at least one page;
// - NoSheets:    the feeder was empty at the start; nothing was written. This is no fault
//                of the device, but the caller asked for pages and got none, so it tells
//                the person (Message holds the device's own words);
// - Cancelled:   the caller asked to stop; the page being read when it asked is dropped;
// - Failed:      a paper jam, an open cover, any other device error (Message holds the
//                device's message, sane_strstatus), a choice the device does not offer, or
//                a page that could not be written (Message says which, in English).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pendlar {

enum class ScanMode { Gray, Color, Lineart };

// "Gray", "Color" or "Lineart" in any case; nullopt for anything else.
std::optional<ScanMode> ScanModeFromName(std::string_view name);

struct FeederScanOptions {
    std::string Device{}; // the device to scan with; empty: the first one the system lists
    // The paper source as the device names it ("ADF", "ADF Duplex", "Automatic Document
    // Feeder"). Empty: the device's first source that is a sheet feeder (with "Duplex" in
    // its name when Duplex is asked for); a device whose sources are all flatbeds is refused,
    // since a flatbed never runs empty and the run would not end.
    std::string Source{};
    int Resolution = 0; // dots per inch; 0 keeps the device's own
    // Gray and Color pages are written as JPEG, Lineart pages as TIFF with G4 compression.
    ScanMode Mode = ScanMode::Gray;
    // Both sides of each sheet, front first: a source with "Duplex" in its name, or the
    // device's duplex switch; a device with neither is refused.
    bool Duplex = false;
    int JpegQuality = 90;
};

struct FeederScanEvents {
    // After each page is in the folder under its final name: its number in this run (from
    // 1; with Duplex each side counts) and its Shift-JIS path.
    std::function<void(int page, const std::string& sjisPath)> PageWritten;
    // Asked between pages and between blocks of a page's data (a window runs its pending
    // events here); true stops the run, the device is told at once (sane_cancel).
    std::function<bool()> StopRequested;
};

enum class FeederScanEnd { FeederEmpty, NoSheets, Cancelled, Failed };

struct FeederScanResult {
    FeederScanEnd End = FeederScanEnd::Failed;
    std::vector<std::string> Files; // the Shift-JIS paths written, in feed order
    std::string Message;            // NoSheets and Failed: why (see above)
};

class SheetFeeder {
public:
    virtual ~SheetFeeder() = default;
    // Scans until the feeder is empty, into the folder `sjisFolder`, which must exist.
    virtual FeederScanResult ScanFeeder(const std::string& sjisFolder,
                                        const FeederScanOptions& options,
                                        const FeederScanEvents& events) = 0;
};

} // namespace pendlar
