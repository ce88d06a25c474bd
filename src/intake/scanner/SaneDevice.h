// The SANE library for the length of one command, and one open device: the options it is
// set with and the pages read from it. Every SANE call goes through here and is written,
// with its status, to the debug log the caller gave (ScannerLog), so that scanner trouble
// can be diagnosed from that log alone. Data reads are summed up per frame (calls, bytes,
// the status that ended them) instead of one line per block, and option descriptors,
// which are plain look-ups that cannot fail, are not written.
//
// Used by SaneScanner only; callers of the scanner layer see ScannerSource and SheetFeeder.
#pragma once

#include "util/Bitmap.h"

#include <sane/sane.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pendlar {

using ScannerLog = std::function<void(const std::string& line)>;

// sane_init to sane_exit around one command, so that a scanner switched on or off between
// two commands is seen.
class SaneSession {
public:
    explicit SaneSession(ScannerLog log);
    ~SaneSession();
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    SANE_Status Status() const { return status_; }
    // sane_get_devices; null-terminated, valid until the session ends.
    SANE_Status Devices(const SANE_Device*** list);

private:
    ScannerLog log_;
    SANE_Status status_;
};

class SaneDevice {
public:
    explicit SaneDevice(ScannerLog log) : log_(std::move(log)) {}
    ~SaneDevice(); // sane_cancel and sane_close when open
    SaneDevice(const SaneDevice&) = delete;
    SaneDevice& operator=(const SaneDevice&) = delete;

    SANE_Status Open(const std::string& name);

    // An option by its SANE name, when the device has it and it can be set now.
    const SANE_Option_Descriptor* Settable(const char* name, SANE_Int* index = nullptr);
    // The choices of a string option with a list (empty for any other).
    static std::vector<std::string> Choices(const SANE_Option_Descriptor& d);
    // Whether a word option (integer, fixed or boolean) allows this value.
    static bool Allows(const SANE_Option_Descriptor& d, SANE_Word value);
    SANE_Status SetString(const char* name, const std::string& value);
    // A word option; `value` in the option's own unit (SANE_FIX it for a fixed option).
    SANE_Status SetWord(const char* name, SANE_Word value);

    // One page: sane_start, then all its frames (three for a three-pass colour device).
    // Grey frames become Bits8, or Bits1 at one bit per sample; colour frames Rgb24.
    // `stop` is asked between blocks of data; when it says true the device is told to
    // cancel and the result is SANE_STATUS_CANCELLED. `began` is set once the first byte of
    // the page has arrived: a failure before that left no paper half read. On a failure
    // `error` says why (the device's message for a SANE status).
    SANE_Status ReadPage(Bitmap& image, const std::function<bool()>& stop, bool& began,
                         std::string& error);

    void Cancel();

private:
    SANE_Status Logged(const std::string& call, SANE_Status status);
    SANE_Status ReadFrame(const SANE_Parameters& p, std::vector<std::uint8_t>& bytes, int& lines,
                          const std::function<bool()>& stop, std::string& error);

    ScannerLog log_;
    SANE_Handle handle_ = nullptr;
    std::string name_;
};

// The text of a SANE status, as the library words it.
std::string SaneStatusText(SANE_Status status);

} // namespace pendlar
