/*
 * Wraps the SANE library for one command and one open device, and logs each SANE call with its
 * status through the caller's ScannerLog. SaneSession brackets sane_init and sane_exit and lists
 * devices. SaneDevice opens a device and finds and sets its options, re-reading the descriptors
 * before each one. ReadPage runs sane_start and sane_get_parameters for each frame, and ReadFrame
 * pulls that frame's bytes. ReadPage then converts them into a Bits1, Bits8 or Rgb24 Bitmap,
 * joining three single-channel frames when the device scans in three passes. The session must
 * outlive any device opened under it.
 */
#include "intake/scanner/SaneDevice.h"

#include "intake/scanner/SaneScanner.h"

#include <algorithm>
#include <cstring>

namespace pendlar {

namespace {

// Only used to make the parameter log line readable; values outside the five SANE frame kinds
// print as "unknown".
const char* FormatName(SANE_Frame f) {
    switch (f) {
    case SANE_FRAME_GRAY:
        return "gray";
    case SANE_FRAME_RGB:
        return "rgb";
    case SANE_FRAME_RED:
        return "red";
    case SANE_FRAME_GREEN:
        return "green";
    case SANE_FRAME_BLUE:
        return "blue";
    }
    return "unknown";
}

// The sample of channel c of pixel x in a row of `channels` interleaved channels.
std::uint8_t Sample(const std::uint8_t* row, int x, int channels, int c, int depth) {
    // Samples are counted across channels, so for 1-bit data sample i sits in byte i / 8, most
    // significant bit first: x = 10, one channel, gives byte 1 and shift 5.
    const std::size_t i = static_cast<std::size_t>(x) * channels + c;
    switch (depth) {
    case 1: // a set bit is black
        return (row[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255;
    // Only the high byte of a 16-bit sample is kept, so 0xABCD becomes 0xAB.
    case 16: { // host byte order
        std::uint16_t v;
        std::memcpy(&v, row + i * 2, 2);
        return static_cast<std::uint8_t>(v >> 8);
    }
    default:
        return row[i];
    }
}

// Checks that one row of samples fits in bytes_per_line before any row is read. For example, 2550
// pixels, 3 channels and depth 8 give 61200 bits, which is 7650 bytes. The frame is accepted only
// if bytes_per_line is at least 7650.
bool RowFits(const SANE_Parameters& p, int channels) {
    const std::uint64_t bits =
        static_cast<std::uint64_t>(p.pixels_per_line) * channels * static_cast<unsigned>(p.depth);
    return (bits + 7) / 8 <= static_cast<std::uint64_t>(p.bytes_per_line);
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Builds a suffix for the log from the info flags; substr(1) drops the leading space. Inexact plus
// reload-params gives " [inexact reload-params]", and no flags give an empty string.
std::string InfoText(SANE_Int info) {
    std::string text;
    if (info & SANE_INFO_INEXACT)
        text += " inexact";
    if (info & SANE_INFO_RELOAD_OPTIONS)
        text += " reload-options";
    if (info & SANE_INFO_RELOAD_PARAMS)
        text += " reload-params";
    return text.empty() ? text : " [" + text.substr(1) + "]";
}

} // namespace

std::string SaneStatusText(SANE_Status status) {
    const char* text = sane_strstatus(status);
    // Falls back to the numeric status when the library has no text for it.
    return text ? text : "SANE status " + std::to_string(static_cast<int>(status));
}

SaneSession::SaneSession(ScannerLog log) : log_(std::move(log)) {
    SANE_Int version = 0;
    status_ = sane_init(&version, nullptr);
    // The version is logged even if sane_init failed.
    if (log_)
        log_("sane_init = " + SaneStatusText(status_) + " (SANE " +
             std::to_string(SANE_VERSION_MAJOR(version)) + "." +
             std::to_string(SANE_VERSION_MINOR(version)) + "." +
             std::to_string(SANE_VERSION_BUILD(version)) + ")");
}

SaneSession::~SaneSession() {
    // sane_exit is called only when sane_init succeeded, matching the one call that opened the
    // library.
    if (status_ != SANE_STATUS_GOOD)
        return;
    sane_exit();
    if (log_)
        log_("sane_exit");
}

SANE_Status SaneSession::Devices(const SANE_Device*** list) {
    *list = nullptr;
    // SANE_FALSE asks for remote (network) devices as well as local ones. The list was nulled
    // first, so a failed call leaves the caller with null rather than garbage.
    const SANE_Status st = sane_get_devices(list, SANE_FALSE);
    if (log_) {
        std::string line = "sane_get_devices = " + SaneStatusText(st);
        if (st == SANE_STATUS_GOOD && *list) {
            for (int i = 0; (*list)[i]; ++i)
                line += (i ? ", " : ": ") + std::string((*list)[i]->name ? (*list)[i]->name : "");
        }
        log_(line);
    }
    return st;
}

SaneDevice::~SaneDevice() {
    if (!handle_)
        return;
    // Any scan still running is cancelled before the handle is closed.
    Cancel();
    sane_close(handle_);
    if (log_)
        log_("sane_close(" + name_ + ")");
}

SANE_Status SaneDevice::Logged(const std::string& call, SANE_Status status) {
    if (log_)
        log_(call + " = " + SaneStatusText(status));
    return status;
}

SANE_Status SaneDevice::Open(const std::string& name) {
    // The name is kept even if opening fails, because every later log line uses it.
    name_ = name;
    return Logged("sane_open(" + Quoted(name) + ")", sane_open(name.c_str(), &handle_));
}

void SaneDevice::Cancel() {
    sane_cancel(handle_);
    if (log_)
        log_("sane_cancel(" + name_ + ")");
}

const SANE_Option_Descriptor* SaneDevice::Settable(const char* name, SANE_Int* index) {
    // Descriptors past the last option are null; the list can change after every set, so
    // it is walked afresh.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
        if (!d)
            return nullptr;
        if (d->name && std::strcmp(d->name, name) == 0) {
            if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
                return nullptr;
            if (index)
                *index = i;
            return d;
        }
    }
}

std::vector<std::string> SaneDevice::Choices(const SANE_Option_Descriptor& d) {
    std::vector<std::string> out;
    if (d.type == SANE_TYPE_STRING && d.constraint_type == SANE_CONSTRAINT_STRING_LIST &&
        d.constraint.string_list)
        for (int i = 0; d.constraint.string_list[i]; ++i)
            out.emplace_back(d.constraint.string_list[i]);
    return out;
}

bool SaneDevice::Allows(const SANE_Option_Descriptor& d, SANE_Word value) {
    // A range constraint is inclusive at both ends; the quant step is not checked.
    if (d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range)
        return value >= d.constraint.range->min && value <= d.constraint.range->max;
    // A SANE word list holds its own length in element 0. For {3, 75, 150, 300} the search covers
    // 75, 150 and 300, so 200 is refused. An option with no constraint allows any value.
    if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list) {
        const SANE_Word* list = d.constraint.word_list;
        return std::find(list + 1, list + 1 + list[0], value) != list + 1 + list[0];
    }
    return true;
}

SANE_Status SaneDevice::SetString(const char* name, const std::string& value) {
    SANE_Int index = 0;
    const SANE_Option_Descriptor* d = Settable(name, &index);
    const std::string call =
        "sane_control_option(" + std::string(name) + " := " + Quoted(value) + ")";
    // The value plus its terminating null must fit in the option's declared size. A non-string
    // option or a missing option is logged as "not offered" without calling the device.
    if (!d || d->type != SANE_TYPE_STRING || value.size() + 1 > static_cast<std::size_t>(d->size))
        return Logged(call + " not offered", SANE_STATUS_UNSUPPORTED);
    // The buffer is zero-filled at the option's full size, so the copied text is always
    // null-terminated.
    std::vector<char> buffer(static_cast<std::size_t>(d->size), '\0');
    std::copy(value.begin(), value.end(), buffer.begin());
    SANE_Int info = 0;
    const SANE_Status st =
        sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    if (log_)
        log_(call + " = " + SaneStatusText(st) + InfoText(info));
    return st;
}

SANE_Status SaneDevice::SetWord(const char* name, SANE_Word value) {
    SANE_Int index = 0;
    const SANE_Option_Descriptor* d = Settable(name, &index);
    std::string shown = std::to_string(value);
    // Fixed values are logged unfixed: SANE_FIX(300) shows as "300.000000" instead of the raw
    // word.
    if (d && d->type == SANE_TYPE_FIXED)
        shown = std::to_string(SANE_UNFIX(value));
    const std::string call = "sane_control_option(" + std::string(name) + " := " + shown + ")";
    // Only single-word options are set, so an array option (size larger than one word) is refused
    // here.
    if (!d || d->size != static_cast<SANE_Int>(sizeof(SANE_Word)) ||
        (d->type != SANE_TYPE_BOOL && d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
        return Logged(call + " not offered", SANE_STATUS_UNSUPPORTED);
    SANE_Int info = 0;
    const SANE_Status st =
        sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, &value, &info);
    if (log_)
        log_(call + " = " + SaneStatusText(st) + InfoText(info));
    return st;
}

SANE_Status SaneDevice::ReadFrame(const SANE_Parameters& p, std::vector<std::uint8_t>& bytes,
                                  int& lines, const std::function<bool()>& stop,
                                  std::string& error) {
    const auto bpl = static_cast<std::size_t>(p.bytes_per_line);
    // When the line count is known, the whole frame is checked against SaneScanner::kMaxBytes and
    // reserved up front. Devices reporting -1 lines are only checked as the data arrives.
    if (p.lines > 0) {
        const std::uint64_t total =
            static_cast<std::uint64_t>(bpl) * static_cast<std::uint64_t>(p.lines);
        if (total > SaneScanner::kMaxBytes) {
            error = "frame too large";
            return SANE_STATUS_NO_MEM;
        }
        bytes.reserve(static_cast<std::size_t>(total));
    }
    std::vector<std::uint8_t> buffer(64 * 1024);
    long calls = 0;
    SANE_Status st = SANE_STATUS_GOOD;
    auto summary = [&](const std::string& end) {
        if (log_)
            log_("sane_read: " + std::to_string(calls) + " calls, " + std::to_string(bytes.size()) +
                 " bytes, then " + end);
    };
    // sane_read is called until it returns anything other than GOOD; EOF is the normal end of a
    // frame. The stop callback runs after each block is appended, so at most one 64 KiB block is
    // read after the request.
    for (;;) {
        SANE_Int got = 0;
        st = sane_read(handle_, buffer.data(), static_cast<SANE_Int>(buffer.size()), &got);
        ++calls;
        if (st != SANE_STATUS_GOOD)
            break;
        // The reported byte count is clamped to the buffer, so a count out of range cannot read
        // past it.
        got = std::clamp<SANE_Int>(got, 0, static_cast<SANE_Int>(buffer.size()));
        if (bytes.size() + static_cast<std::size_t>(got) > SaneScanner::kMaxBytes) {
            summary("more than the frame can hold");
            error = "frame too large";
            return SANE_STATUS_NO_MEM;
        }
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
        if (stop && stop()) {
            summary("stop requested");
            Cancel();
            error = SaneStatusText(SANE_STATUS_CANCELLED);
            return SANE_STATUS_CANCELLED;
        }
    }
    summary(SaneStatusText(st));
    if (st != SANE_STATUS_EOF) {
        error = SaneStatusText(st);
        return st;
    }
    // A device that did not know its length in advance (lines = -1) tells it by the bytes.
    lines = static_cast<int>(bytes.size() / std::max<std::size_t>(bpl, 1));
    if (p.lines > 0)
        lines = std::min(lines, p.lines);
    return SANE_STATUS_GOOD;
}

SANE_Status SaneDevice::ReadPage(Bitmap& image, const std::function<bool()>& stop, bool& began,
                                 std::string& error) {
    // began is cumulative over all passes, so any byte of any frame marks the page as started.
    began = false;
    Bitmap out;
    bool colour = false;
    // At most three frames are read per page: one for single-pass formats, up to three for
    // separate red, green and blue frames. If the third frame is not flagged as the last, the loop
    // simply ends and the page is returned.
    for (int pass = 0; pass < 3; ++pass) {
        SANE_Status st = Logged("sane_start(" + name_ + ")", sane_start(handle_));
        if (st != SANE_STATUS_GOOD) {
            error = SaneStatusText(st);
            return st;
        }
        SANE_Parameters p{};
        st = sane_get_parameters(handle_, &p);
        if (log_)
            log_("sane_get_parameters = " + SaneStatusText(st) + ": " + FormatName(p.format) +
                 ", depth " + std::to_string(p.depth) + ", " + std::to_string(p.pixels_per_line) +
                 " pixels x " + std::to_string(p.lines) + " lines, " +
                 std::to_string(p.bytes_per_line) + " bytes per line" +
                 (p.last_frame ? ", last frame" : ""));
        if (st != SANE_STATUS_GOOD) {
            error = SaneStatusText(st);
            return st;
        }
        const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
        // Parameters are checked before reading, so that Sample and the row copies below only ever
        // see depths 1, 8 or 16 and rows that fit in bytes_per_line.
        if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 ||
            (p.depth != 1 && p.depth != 8 && p.depth != 16) || !RowFits(p, channels)) {
            error = "unsupported frame parameters";
            return SANE_STATUS_UNSUPPORTED;
        }
        std::vector<std::uint8_t> bytes;
        int h = 0;
        st = ReadFrame(p, bytes, h, stop, error);
        began = began || !bytes.empty();
        if (st != SANE_STATUS_GOOD)
            return st;
        // A frame that ended at EOF with less than one full row is treated as an I/O error.
        if (h <= 0) {
            error = "empty frame";
            return SANE_STATUS_IO_ERROR;
        }
        const int w = p.pixels_per_line;
        const auto bpl = static_cast<std::size_t>(p.bytes_per_line);
        auto rowOf = [&](int y) { return bytes.data() + static_cast<std::size_t>(y) * bpl; };

        if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
            // SANE sets a bit for black, the bitmap's palette entry 0 is black.
            out = Bitmap(w, h, PixelFormat::Bits1);
            const std::size_t rowBytes = out.Stride();
            // Each source byte is inverted, so a SANE black bit becomes a 0 (black) bit. The last
            // byte is then masked to clear the bits past the last pixel. For example, if Stride is
            // 319 bytes for 2550 pixels, spare is 2 and keep is 0xFC.
            const int spare = static_cast<int>(rowBytes * 8) - w;
            const auto keep = static_cast<std::uint8_t>(0xFF << spare);
            for (int y = 0; y < h; ++y) {
                for (std::size_t i = 0; i < rowBytes; ++i)
                    out.Row(y)[i] = static_cast<std::uint8_t>(~rowOf(y)[i]);
                out.Row(y)[rowBytes - 1] &= keep;
            }
            break;
        }
        if (p.format == SANE_FRAME_GRAY) {
            out = Bitmap(w, h, PixelFormat::Bits8);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    out.Row(y)[x] = Sample(rowOf(y), x, 1, 0, p.depth);
            break;
        }
        if (p.format == SANE_FRAME_RGB) {
            out = Bitmap(w, h, PixelFormat::Rgb24);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        out.Row(y)[x * 3 + c] = Sample(rowOf(y), x, 3, c, p.depth);
            break;
        }
        // Three-pass colour: one channel per frame, all of the same size.
        const int c = p.format == SANE_FRAME_RED ? 0 : p.format == SANE_FRAME_GREEN ? 1 : 2;
        if (!colour) {
            out = Bitmap(w, h, PixelFormat::Rgb24);
            colour = true;
        } else if (out.Width() != w || out.Height() != h) {
            error = "colour frames of different sizes";
            return SANE_STATUS_IO_ERROR;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.Row(y)[x * 3 + c] = Sample(rowOf(y), x, 1, 0, p.depth);
        if (p.last_frame)
            break;
        // Between channel frames the stop callback is asked again, and the device is cancelled if
        // it says yes.
        if (stop && stop()) {
            Cancel();
            error = SaneStatusText(SANE_STATUS_CANCELLED);
            return SANE_STATUS_CANCELLED;
        }
    }
    image = std::move(out);
    return SANE_STATUS_GOOD;
}

} // namespace pendlar
