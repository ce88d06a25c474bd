#include "intake/dicom/FrameDecoders.h"

#include <cstring>

namespace pendlar {
namespace {

// The largest frame taken from compressed data. Runs of equal samples cost JPEG-LS and
// JPEG 2000 next to nothing, so a few bytes can claim any frame the header declares; this
// keeps such a claim from taking more memory than the largest real pictures need (a
// 40-megapixel colour photograph, a mammogram of 16-bit samples); OpenJPEG holds four
// bytes a sample besides while it decodes.
constexpr std::uint64_t kMaxFrameBytes = std::uint64_t{1} << 27;

// Codecs that store only the stored bits give a negative sample as its two's complement
// in those bits; the frame holds it widened to 16 bits, as an uncompressed file does.
void SignExtend(std::vector<std::uint8_t>& samples, int bitsStored) {
    const unsigned sign = 1u << (bitsStored - 1), high = 0xFFFFu << bitsStored;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        unsigned v = samples[i] | (samples[i + 1] << 8);
        v = (v & sign) ? (v | high) : (v & ~high);
        samples[i] = static_cast<std::uint8_t>(v);
        samples[i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
}

} // namespace

void WidenSamples(std::vector<std::uint8_t>& frame, std::uint64_t samples, std::size_t width,
                  int bitsAllocated) {
    if (width == 1 && bitsAllocated == 16) {
        // From the end, so that no sample is overwritten before it has moved.
        for (std::uint64_t i = samples; i-- > 0;) {
            frame[2 * i] = frame[i];
            frame[2 * i + 1] = 0;
        }
    } else if (width == 2) {
        for (std::uint64_t i = 0; i < samples; ++i) {
            std::uint16_t v;
            std::memcpy(&v, &frame[2 * i], 2);
            frame[2 * i] = static_cast<std::uint8_t>(v);
            frame[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
}

bool FrameLayout::Decodable() const {
    return Columns > 0 && Rows > 0 && (Samples == 1 || Samples == 3) &&
           (BitsAllocated == 8 || BitsAllocated == 16) && BitsStored >= 1 &&
           BitsStored <= BitsAllocated && Bytes() <= kMaxFrameBytes;
}

bool DecodeFrame(FrameCodec codec, FrameBytes data, const FrameLayout& layout, DecodedFrame& out) {
    bool decoded = false;
    switch (codec) {
    case FrameCodec::None:
        return false;
    case FrameCodec::Rle:
        // RLE keeps every byte of the uncompressed frame, high bits included.
        return DecodeRleFrame(data, layout, out);
    case FrameCodec::Jpeg:
        decoded = DecodeJpegFrame(data, layout, out);
        break;
    case FrameCodec::JpegLs:
        decoded = DecodeJpegLsFrame(data, layout, out);
        break;
    case FrameCodec::Jpeg2000:
        decoded = DecodeJpeg2000Frame(data, layout, out);
        break;
    }
    if (decoded && layout.Signed && layout.BitsAllocated == 16 && layout.BitsStored < 16)
        SignExtend(out.Samples, layout.BitsStored);
    return decoded;
}

} // namespace pendlar
