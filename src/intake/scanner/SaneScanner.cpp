/*
 * Implements the scanner layer on top of SaneDevice: listing devices, reading a single page
 * (Acquire), and running a sheet feeder until it is empty (ScanFeeder). Each entry point opens its
 * own SaneSession for the length of the call, so devices are looked up afresh each time.
 * ScanFeeder opens the device and applies the options through Configure, which sets the source,
 * mode, depth, duplex and resolution in that order. It then reads pages in a loop, thresholds line
 * art if needed, encodes each page as TIFF or JPEG and writes it through ScanFolder. The run ends
 * when the feeder reports no documents before a page began, on cancel, or on the first failure.
 */
#include "intake/scanner/SaneScanner.h"

#include "intake/codecs/ImageFile.h"
#include "intake/scanner/SaneDevice.h"
#include "intake/scanner/ScanFolder.h"
#include "util/FileSystem.h"

#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace pendlar {

namespace {

// The error pointer is optional; a null one drops the text.
void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

// SANE strings may be null, and those become empty strings.
std::string Text(SANE_String_Const s) {
    return s ? std::string(s) : std::string();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// This is a case-insensitive substring test, so "ADF Duplex" matches both "adf" and "duplex".
bool Mentions(const std::string& choice, std::initializer_list<const char*> words) {
    const std::string lower = Lower(choice);
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return lower.find(w) != std::string::npos; });
}

bool IsFeeder(const std::string& source) {
    return Mentions(source, {"adf", "feeder", "automatic document"});
}

// Sources that never run empty: a run from one of them would not end.
bool IsFlatbed(const std::string& source) {
    return Mentions(source, {"flatbed", "platen", "document table", "transparency", "film"});
}

bool IsDuplex(const std::string& source) {
    return Mentions(source, {"duplex"});
}

// Joins the choices for messages, e.g. "Flatbed, ADF Front, ADF Duplex".
std::string Listed(const std::vector<std::string>& choices) {
    std::string out;
    for (const auto& c : choices)
        out += (out.empty() ? "" : ", ") + c;
    return out;
}

const char* ModeName(ScanMode mode) {
    switch (mode) {
    case ScanMode::Gray:
        return "Gray";
    case ScanMode::Color:
        return "Color";
    case ScanMode::Lineart:
        return "Lineart";
    }
    return "";
}

// The device's name for a mode: the standard name in any case, else a choice that says
// the same in its own words ("True Gray", "24bit Color", "Black & White").
std::optional<std::string> DeviceMode(const std::vector<std::string>& choices, ScanMode mode) {
    for (const auto& c : choices)
        if (Lower(c) == Lower(ModeName(mode)))
            return c;
    for (const auto& c : choices) {
        const bool fits = mode == ScanMode::Gray ? Mentions(c, {"gray", "grey"})
                          : mode == ScanMode::Color
                              ? Mentions(c, {"color", "colour"})
                              : Mentions(c, {"lineart", "line art", "binary", "black & white",
                                             "black and white"});
        if (fits)
            return c;
    }
    return std::nullopt;
}

// The paper source, the mode and its depth, duplex and the resolution, in that order,
// since each can change which of the later ones the device offers.
std::optional<std::string> Configure(SaneDevice& dev, const FeederScanOptions& o) {
    auto failed = [](const std::string& what, SANE_Status st) {
        return what + ": " + SaneStatusText(st);
    };
    bool duplexSource = false;
    if (const SANE_Option_Descriptor* d = dev.Settable(SANE_NAME_SCAN_SOURCE)) {
        const std::vector<std::string> choices = SaneDevice::Choices(*d);
        std::optional<std::string> pick;
        // A source named by the caller must match a device choice case-insensitively and must not
        // be a flatbed-like source.
        if (!o.Source.empty()) {
            for (const auto& c : choices)
                if (Lower(c) == Lower(o.Source))
                    pick = c;
            if (!pick)
                return "the device offers no source \"" + o.Source +
                       "\" (it offers: " + Listed(choices) + ")";
            if (IsFlatbed(*pick))
                return "source \"" + *pick + "\" is not a sheet feeder";
        } else {
            // With no named source, the first feeder whose duplex wording matches the request is
            // picked, then any feeder at all. For example, a simplex request on {"ADF Duplex",
            // "ADF Front"} picks "ADF Front".
            for (const auto& c : choices)
                if (!pick && IsFeeder(c) && IsDuplex(c) == o.Duplex)
                    pick = c;
            for (const auto& c : choices)
                if (!pick && IsFeeder(c))
                    pick = c;
            if (!pick)
                return "the device has no sheet feeder (it offers: " + Listed(choices) + ")";
        }
        if (const SANE_Status st = dev.SetString(SANE_NAME_SCAN_SOURCE, *pick);
            st != SANE_STATUS_GOOD)
            return failed("source \"" + *pick + "\"", st);
        // Remembered so that duplex is not switched on a second time below when the source itself
        // already scans both sides.
        duplexSource = IsDuplex(*pick);
    } else if (!o.Source.empty()) {
        return "the device has no choice of paper source";
    }

    // Line art from a device without such a mode: one bit per sample of grey, when it
    // offers that, else grey that is thresholded here.
    SANE_Word depth = o.Mode == ScanMode::Lineart ? 1 : 8;
    if (const SANE_Option_Descriptor* d = dev.Settable(SANE_NAME_SCAN_MODE)) {
        const std::vector<std::string> choices = SaneDevice::Choices(*d);
        std::optional<std::string> pick = DeviceMode(choices, o.Mode);
        if (pick && o.Mode == ScanMode::Lineart)
            depth = 0; // the device's line art comes at its own depth
        // Falling back to a gray mode for line art keeps depth 1, so a device that allows 1-bit
        // gray sends Bits1 directly; otherwise ScanFeeder thresholds the grey page.
        if (!pick && o.Mode == ScanMode::Lineart)
            pick = DeviceMode(choices, ScanMode::Gray);
        if (!pick)
            return std::string("the device offers no ") + ModeName(o.Mode) +
                   " mode (it offers: " + Listed(choices) + ")";
        if (const SANE_Status st = dev.SetString(SANE_NAME_SCAN_MODE, *pick);
            st != SANE_STATUS_GOOD)
            return failed("mode \"" + *pick + "\"", st);
    }
    // The depth is only set when the option exists, a depth is wanted and the device allows it.
    // Otherwise the device's current depth stays, without an error.
    if (const SANE_Option_Descriptor* d = dev.Settable(SANE_NAME_BIT_DEPTH);
        d && depth && SaneDevice::Allows(*d, depth)) {
        if (const SANE_Status st = dev.SetWord(SANE_NAME_BIT_DEPTH, depth); st != SANE_STATUS_GOOD)
            return failed("depth " + std::to_string(depth), st);
    }

    if (o.Duplex && !duplexSource) {
        // Devices that take both sides from one source switch it on with an option of
        // their own: a "duplex" switch, or an "adf-mode" choice of simplex or duplex.
        const SANE_Option_Descriptor* duplex = dev.Settable("duplex");
        std::optional<std::string> adfMode;
        if (const SANE_Option_Descriptor* d = dev.Settable("adf-mode"))
            for (const auto& c : SaneDevice::Choices(*d))
                if (!adfMode && IsDuplex(c))
                    adfMode = c;
        SANE_Status st;
        // A boolean "duplex" option is preferred over an "adf-mode" choice when a device has both.
        if (duplex && duplex->type == SANE_TYPE_BOOL)
            st = dev.SetWord("duplex", SANE_TRUE);
        else if (adfMode)
            st = dev.SetString("adf-mode", *adfMode);
        else
            return "the device offers no duplex scanning";
        if (st != SANE_STATUS_GOOD)
            return failed("duplex", st);
    }

    if (o.Resolution > 0) {
        const SANE_Option_Descriptor* d = dev.Settable(SANE_NAME_SCAN_RESOLUTION);
        if (!d)
            return "the device has no resolution setting";
        const SANE_Word value =
            d->type == SANE_TYPE_FIXED ? SANE_FIX(o.Resolution) : SANE_Word{o.Resolution};
        if (!SaneDevice::Allows(*d, value))
            return "the device offers no resolution of " + std::to_string(o.Resolution) + " dpi";
        if (const SANE_Status st = dev.SetWord(SANE_NAME_SCAN_RESOLUTION, value);
            st != SANE_STATUS_GOOD)
            return failed("resolution " + std::to_string(o.Resolution), st);
    }
    return std::nullopt;
}

// Line art for a device that sent grey or colour: dark below the middle of the range.
Bitmap Thresholded(const Bitmap& page) {
    Bitmap out(page.Width(), page.Height(), PixelFormat::Bits1);
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) {
            const Rgb c = page.Pixel(x, y);
            // Weighted brightness in thousandths, using 299/587/114. Grey 200 gives 200,000, which
            // is at least 128,000, so its bit is set (white, since palette entry 0 is black). Grey
            // 100 gives 100,000, so its bit stays clear (black).
            if (c.R * 299 + c.G * 587 + c.B * 114 >= 128 * 1000)
                out.Row(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    return out;
}

} // namespace

// The mode names match case-insensitively, so "gray", "GRAY" and "Gray" all give ScanMode::Gray.
std::optional<ScanMode> ScanModeFromName(std::string_view name) {
    for (ScanMode m : {ScanMode::Gray, ScanMode::Color, ScanMode::Lineart})
        if (Lower(std::string(name)) == Lower(ModeName(m)))
            return m;
    return std::nullopt;
}

// An empty result with no error text means no devices were found. On failure, error gets the SANE
// status text instead.
std::vector<ScannerDevice> SaneScanner::ListDevices(std::string* error) {
    std::vector<ScannerDevice> out;
    SaneSession session(log_);
    if (session.Status() != SANE_STATUS_GOOD) {
        SetError(error, SaneStatusText(session.Status()));
        return out;
    }
    const SANE_Device** list = nullptr;
    const SANE_Status st = session.Devices(&list);
    if (st != SANE_STATUS_GOOD || !list) {
        SetError(error, SaneStatusText(st));
        return out;
    }
    for (int i = 0; list[i]; ++i)
        out.push_back({Text(list[i]->name), Text(list[i]->vendor), Text(list[i]->model),
                       Text(list[i]->type)});
    return out;
}

AcquireResult SaneScanner::Acquire(const std::string& device, Bitmap& image,
                                   const std::function<void()>& pump, std::string* error) {
    // The image is cleared first, so any failure leaves an empty bitmap.
    image = Bitmap();
    SaneSession session(log_);
    if (session.Status() != SANE_STATUS_GOOD) {
        SetError(error, SaneStatusText(session.Status()));
        return AcquireResult::Failed;
    }
    SaneDevice dev(log_);
    if (const SANE_Status st = dev.Open(device); st != SANE_STATUS_GOOD) {
        SetError(error, SaneStatusText(st));
        return AcquireResult::Failed;
    }
    bool began = false;
    std::string why;
    // The stop callback never asks to stop; it only runs pump between blocks so the caller can
    // keep working. Cancelled is therefore returned only when the device itself reports a cancel.
    const SANE_Status st = dev.ReadPage(
        image,
        [&] {
            if (pump)
                pump();
            return false;
        },
        began, why);
    if (st == SANE_STATUS_CANCELLED)
        return AcquireResult::Cancelled;
    if (st != SANE_STATUS_GOOD) {
        SetError(error, why);
        return AcquireResult::Failed;
    }
    return AcquireResult::Acquired;
}

// The session is declared before the device, so it is destroyed after it: the device is closed
// before sane_exit. With no device named, the first one listed is used.
FeederScanResult SaneScanner::ScanFeeder(const std::string& sjisFolder,
                                         const FeederScanOptions& options,
                                         const FeederScanEvents& events) {
    FeederScanResult result;
    auto fail = [&](const std::string& message) {
        result.End = FeederScanEnd::Failed;
        result.Message = message;
        return result;
    };
    if (!FolderExists(sjisFolder))
        return fail("the scanner folder does not exist: " + sjisFolder);

    SaneSession session(log_);
    if (session.Status() != SANE_STATUS_GOOD)
        return fail(SaneStatusText(session.Status()));
    std::string device = options.Device;
    if (device.empty()) {
        const SANE_Device** list = nullptr;
        if (const SANE_Status st = session.Devices(&list); st != SANE_STATUS_GOOD)
            return fail(SaneStatusText(st));
        if (!list || !list[0])
            return fail("no scanner was found");
        device = Text(list[0]->name);
    }
    SaneDevice dev(log_);
    if (const SANE_Status st = dev.Open(device); st != SANE_STATUS_GOOD)
        return fail("scanner \"" + device + "\": " + SaneStatusText(st));
    if (std::optional<std::string> why = Configure(dev, options))
        return fail(*why);

    ScanFolder folder(sjisFolder);
    const bool lineart = options.Mode == ScanMode::Lineart;
    ImageSaveOptions save;
    save.JpegQuality = options.JpegQuality;
    for (;;) {
        // Stop is checked before each sheet as well as during reading, so a request between pages
        // ends the run without starting the feeder again.
        if (events.StopRequested && events.StopRequested()) {
            result.End = FeederScanEnd::Cancelled;
            return result;
        }
        Bitmap page;
        bool began = false;
        std::string why;
        const SANE_Status st = dev.ReadPage(page, events.StopRequested, began, why);
        // No documents before any byte arrived is the normal end of a run. If nothing was scanned
        // it is NoSheets, with the device's reason as the message; otherwise it is FeederEmpty. A
        // no-documents status after data began falls through to a failure.
        if (st == SANE_STATUS_NO_DOCS && !began) {
            result.End =
                result.Files.empty() ? FeederScanEnd::NoSheets : FeederScanEnd::FeederEmpty;
            if (result.Files.empty())
                result.Message = why;
            return result;
        }
        if (st == SANE_STATUS_CANCELLED) {
            result.End = FeederScanEnd::Cancelled;
            return result;
        }
        if (st != SANE_STATUS_GOOD)
            return fail(why);

        // Line art that arrived as grey or colour is reduced to Bits1 before encoding, so TIFF
        // always gets a bilevel page.
        if (lineart && page.Format() != PixelFormat::Bits1)
            page = Thresholded(page);
        std::string error;
        std::optional<std::string> bytes =
            EncodeImage(page, lineart ? ImageFormat::Tiff : ImageFormat::Jpeg, save, &error);
        if (!bytes)
            return fail(error);
        std::optional<std::string> path = folder.Write(*bytes, lineart ? ".tif" : ".jpg", &error);
        if (!path)
            return fail(error);
        result.Files.push_back(*path);
        // The page count passed to PageWritten starts at 1 and is the number of files written so
        // far.
        if (events.PageWritten)
            events.PageWritten(static_cast<int>(result.Files.size()), *path);
    }
}

} // namespace pendlar
