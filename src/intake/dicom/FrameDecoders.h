// Decoders of one compressed frame of DICOM pixel data, each over the library made for its
// codec (RLE is small enough to be our own). A decoder fills exactly the frame that the
// header declares, whatever the codestream claims: a codestream of another size, number of
// samples or depth is refused before anything of its size is allocated, so a frame never
// takes more memory than its declared rows x columns x samples.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pendlar {

enum class FrameCodec { None, Jpeg, JpegLs, Jpeg2000, Rle };

// What the header says one frame holds.
struct FrameLayout {
    int Columns = 0;
    int Rows = 0;
    int Samples = 1;
    int BitsAllocated = 8; // 8: a byte per sample; 16: two, little endian
    int BitsStored = 8;    // as the file gives it
    bool Signed = false;   // pixel representation 1
    std::string Photometric;

    std::uint64_t Pixels() const { return static_cast<std::uint64_t>(Columns) * Rows; }
    // The size of the decoded frame in bytes.
    std::uint64_t Bytes() const {
        return Pixels() * static_cast<std::uint64_t>(Samples) * (BitsAllocated / 8);
    }
    // True when the layout is one a decoder can fill: at least one pixel, 1 to 4 samples,
    // 8 or 16 bits allocated with no more stored.
    bool Decodable() const;
};

// A decoded frame: the samples pixel by pixel, or plane by plane when Planar, and the
// photometric interpretation of what the decoder wrote (a lossy JPEG in YCbCr, for
// example, comes out as RGB).
struct DecodedFrame {
    std::vector<std::uint8_t> Samples;
    bool Planar = false;
    std::string Photometric;
};

using FrameBytes = std::span<const std::uint8_t>;

// Each is false on data that do not decode to the declared frame; `out` is then undefined.
bool DecodeJpegFrame(FrameBytes data, const FrameLayout& layout, DecodedFrame& out);
bool DecodeJpegLsFrame(FrameBytes data, const FrameLayout& layout, DecodedFrame& out);
bool DecodeJpeg2000Frame(FrameBytes data, const FrameLayout& layout, DecodedFrame& out);
bool DecodeRleFrame(FrameBytes data, const FrameLayout& layout, DecodedFrame& out);

// For the decoders: the first `samples` samples of `frame`, written `width` bytes each (1 or
// 2, in native order), become the frame's samples of `bitsAllocated` bits, little endian.
void WidenSamples(std::vector<std::uint8_t>& frame, std::uint64_t samples, std::size_t width,
                  int bitsAllocated);

// The decoder of `codec`; false for FrameCodec::None.
bool DecodeFrame(FrameCodec codec, FrameBytes data, const FrameLayout& layout, DecodedFrame& out);

} // namespace pendlar
