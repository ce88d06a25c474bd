// JPEG-LS frames (lossless and near-lossless) through CharLS. CharLS writes one byte a
// sample up to 8 bits and two in native order above; a frame coded without interleaving
// comes out plane by plane.
#include "intake/dicom/FrameDecoders.h"

#include <charls/charls.h>

#include <exception>

namespace pendlar {

bool DecodeJpegLsFrame(FrameBytes data, const FrameLayout& layout, DecodedFrame& out) {
    // A codestream cut short before its end marker is broken anyway, and CharLS 2.4 spends
    // seconds on some of them before it gives up. A zero byte after the marker pads the
    // fragment to an even length.
    if (!data.empty() && data.back() == 0)
        data = data.first(data.size() - 1);
    if (!layout.Decodable() || data.size() < 2 || data[data.size() - 2] != 0xFF ||
        data.back() != 0xD9)
        return false;
    try {
        charls::jpegls_decoder decoder;
        decoder.source(data.data(), data.size());
        decoder.read_header();
        const charls::frame_info& info = decoder.frame_info();
        if (info.width != static_cast<std::uint32_t>(layout.Columns) ||
            info.height != static_cast<std::uint32_t>(layout.Rows) ||
            info.component_count != layout.Samples || info.bits_per_sample < 2 ||
            info.bits_per_sample > layout.BitsAllocated)
            return false;
        const std::uint64_t samples = layout.Pixels() * layout.Samples;
        const std::size_t width = info.bits_per_sample <= 8 ? 1 : 2;
        if (decoder.destination_size() != samples * width)
            return false;
        out.Samples.assign(layout.Bytes(), 0);
        decoder.decode(out.Samples.data(), samples * width);
        WidenSamples(out.Samples, samples, width, layout.BitsAllocated);
        out.Planar =
            layout.Samples > 1 && decoder.interleave_mode() == charls::interleave_mode::none;
        // A colour transformation is undone by the decoder, which leaves RGB.
        out.Photometric = decoder.color_transformation() != charls::color_transformation::none
                              ? "RGB"
                              : layout.Photometric;
        return true;
    } catch (const std::exception&) {
        return false; // a damaged or foreign codestream, or no memory for the frame
    }
}

} // namespace pendlar
