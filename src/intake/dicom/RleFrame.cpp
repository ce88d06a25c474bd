// RLE frames: a 64-byte header of little-endian 32-bit numbers (the segment count, then
// fifteen segment offsets from the frame's start), then one segment per byte of a sample,
// for each sample of a pixel in turn, the most significant byte first. A segment holds
// every pixel's byte of its kind, rows one after the other, packed in runs: a control byte
// n from 0 to 127 is followed by n + 1 literal bytes, one from -127 to -1 by one byte
// repeated 1 - n times, and -128 does nothing.
#include "intake/dicom/FrameDecoders.h"

namespace pendlar {
namespace {

constexpr std::size_t kHeaderBytes = 64;
constexpr int kMaxSegments = 15;
// Two bytes of a segment give at most 128 bytes of the frame (a repeat run), so a frame
// cannot be smaller than 1/64 of what it decodes to.
constexpr std::uint64_t kBestRatio = 64;

std::uint32_t Le32(FrameBytes data, std::size_t at) {
    return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
           (std::uint32_t{data[at + 3]} << 24);
}

// Unpacks one segment into every `step`th byte of `out` from `out` on, `count` bytes in
// all; false when the segment ends before it has given them. Bytes after the last one
// needed (the odd byte that pads a segment to an even length) are left unread.
bool UnpackSegment(FrameBytes segment, std::uint8_t* out, std::uint64_t count, std::size_t step) {
    std::size_t at = 0;
    std::uint64_t done = 0;
    while (done < count) {
        if (at >= segment.size())
            return false;
        const int n = static_cast<std::int8_t>(segment[at++]);
        if (n >= 0) {
            const std::size_t literal = static_cast<std::size_t>(n) + 1;
            if (literal > segment.size() - at)
                return false;
            for (std::size_t i = 0; i < literal && done < count; ++i, ++done)
                out[done * step] = segment[at + i];
            at += literal;
        } else if (n != -128) {
            if (at >= segment.size())
                return false;
            const std::uint8_t value = segment[at++];
            for (int i = 0; i < 1 - n && done < count; ++i, ++done)
                out[done * step] = value;
        }
    }
    return true;
}

} // namespace

bool DecodeRleFrame(FrameBytes data, const FrameLayout& layout, DecodedFrame& out) {
    if (!layout.Decodable() || data.size() < kHeaderBytes || data.size() > UINT32_MAX ||
        data.size() * kBestRatio < layout.Bytes())
        return false;
    const int bytesPerSample = layout.BitsAllocated / 8;
    const std::uint32_t segments = Le32(data, 0);
    if (segments != static_cast<std::uint32_t>(layout.Samples * bytesPerSample) ||
        segments > kMaxSegments)
        return false;
    std::uint32_t offsets[kMaxSegments + 1];
    for (std::uint32_t s = 0; s < segments; ++s)
        offsets[s] = Le32(data, 4 + 4 * s);
    offsets[segments] = static_cast<std::uint32_t>(data.size());
    for (std::uint32_t s = 0; s < segments; ++s)
        if (offsets[s] < kHeaderBytes || offsets[s] > offsets[s + 1])
            return false;

    out.Samples.assign(layout.Bytes(), 0);
    out.Planar = false;
    out.Photometric = layout.Photometric;
    const std::size_t step = static_cast<std::size_t>(layout.Samples) * bytesPerSample;
    for (std::uint32_t s = 0; s < segments; ++s) {
        // Segment s holds byte s % bytesPerSample (most significant first) of sample
        // s / bytesPerSample; the frame is written little endian.
        const std::size_t sample = s / bytesPerSample, byte = s % bytesPerSample;
        std::uint8_t* first =
            out.Samples.data() + sample * bytesPerSample + (bytesPerSample - 1 - byte);
        if (!UnpackSegment(data.subspan(offsets[s], offsets[s + 1] - offsets[s]), first,
                           layout.Pixels(), step))
            return false;
    }
    return true;
}

} // namespace pendlar
