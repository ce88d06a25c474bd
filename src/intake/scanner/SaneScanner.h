// The scanner through SANE: the device list, the acquisition of one frame into a Bitmap,
// and a whole stack from the sheet feeder into the scanner folder.
//
// Each call opens the SANE library and closes it again, so a scanner switched on or off
// between two commands is seen, and nothing of SANE stays alive between commands. Rows are
// read by the device's bytes_per_line, which may be more than the pixels need. Grey frames
// become Bits8 (Bits1 for line art), colour frames Rgb24, whether the device sends them in
// one pass or as three.
#pragma once

#include "intake/scanner/ScannerSource.h"
#include "intake/scanner/SheetFeeder.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pendlar {

class SaneScanner : public ScannerSource, public SheetFeeder {
public:
    std::vector<ScannerDevice> ListDevices(std::string* error = nullptr) override;
    AcquireResult Acquire(const std::string& device, Bitmap& image,
                          const std::function<void()>& pump, std::string* error = nullptr) override;
    FeederScanResult ScanFeeder(const std::string& sjisFolder, const FeederScanOptions& options,
                                const FeederScanEvents& events) override;

    // Where every SANE call and its status is written, one English line each, for
    // diagnosing scanner trouble (a debug log); nothing is written without one.
    void SetDebugLog(std::function<void(const std::string& line)> log) { log_ = std::move(log); }

    // Frames larger than this are refused before their memory is taken.
    static constexpr std::uint64_t kMaxBytes = 1ull << 31;

private:
    std::function<void(const std::string&)> log_;
};

} // namespace pendlar
