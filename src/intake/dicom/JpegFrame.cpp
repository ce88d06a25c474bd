// JPEG frames (baseline, extended and lossless). The marker segments are walked first to
// learn the frame's process, precision, size and number of components, and the codestream
// must declare exactly the frame the header does. 8-bit lossy frames go to libjpeg-turbo;
// 12-bit lossy frames and every lossless frame go to the IJG decoders that DCMTK builds for
// 8, 12 and 16 bits, since Debian's libjpeg-turbo 2.1 has neither 12-bit samples nor the
// lossless process. DCMTK serves only as the decoder of the codestream here.
#include "intake/codecs/JpegErrors.h"
#include "intake/dicom/FrameDecoders.h"

#include <memory>
#include <string_view>

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmjpeg/djcparam.h"
#include "dcmtk/dcmjpeg/djdijg12.h"
#include "dcmtk/dcmjpeg/djdijg16.h"
#include "dcmtk/dcmjpeg/djdijg8.h"
#include "dcmtk/oflog/oflog.h"

namespace pendlar {
namespace {

struct JpegFrameHeader {
    int Marker = 0; // the start-of-frame marker, which names the process
    int Precision = 0;
    int Rows = 0;
    int Columns = 0;
    int Components = 0;
};

bool IsStartOfFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsLossless(int marker) {
    return marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
}

bool IsArithmetic(int marker) {
    return marker >= 0xC9;
}

// Walks the marker segments up to the first start-of-frame segment, skipping stray bytes
// between segments the way the IJG marker reader does, so that both see the same frame.
bool ReadFrameHeader(FrameBytes data, JpegFrameHeader& h) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    std::size_t at = 2;
    for (;;) {
        while (at < data.size() && data[at] != 0xFF)
            ++at;
        while (at < data.size() && data[at] == 0xFF)
            ++at;
        if (at >= data.size())
            return false;
        const int marker = data[at++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // a stuffed zero among stray bytes, or a marker without a segment
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return false; // a scan or the end before any frame
        if (data.size() - at < 2)
            return false;
        const std::size_t length = (data[at] << 8) | data[at + 1];
        if (length < 2 || length > data.size() - at)
            return false;
        if (IsStartOfFrame(marker)) {
            if (length < 8)
                return false;
            h.Marker = marker;
            h.Precision = data[at + 2];
            h.Rows = (data[at + 3] << 8) | data[at + 4];
            h.Columns = (data[at + 5] << 8) | data[at + 6];
            h.Components = data[at + 7];
            return true;
        }
        at += length;
    }
}

// Everything that must survive a jump back to setjmp lives in here, not in registers.
struct DecodeState : jpeg_errors::Decompressor {
    std::vector<std::uint8_t> Row;
};

// An 8-bit lossy frame through libjpeg-turbo, colour as RGB.
bool DecodeWithLibjpeg(FrameBytes data, const FrameLayout& layout, DecodedFrame& out) {
    auto st = std::make_unique<DecodeState>();
    jpeg_decompress_struct& info = st->Info;
    if (setjmp(st->Errors.Jump))
        return false;
    const std::string_view content(reinterpret_cast<const char*>(data.data()), data.size());
    if (!jpeg_errors::ReadJpegHeader(*st, content) ||
        info.image_width != static_cast<JDIMENSION>(layout.Columns) ||
        info.image_height != static_cast<JDIMENSION>(layout.Rows) ||
        info.num_components != layout.Samples || info.data_precision != 8)
        return false;
    if (layout.Samples == 3) {
        // Without a JFIF or Adobe marker the library takes three components for YCbCr;
        // the file's own word decides then, as for the other DICOM decoders.
        if (!info.saw_JFIF_marker && !info.saw_Adobe_marker && layout.Photometric == "RGB")
            info.jpeg_color_space = JCS_RGB;
        info.out_color_space = JCS_RGB;
    } else {
        info.out_color_space = JCS_GRAYSCALE;
    }
    jpeg_start_decompress(&info);
    if (info.output_components != layout.Samples)
        return false;
    const std::size_t rowSamples = static_cast<std::size_t>(layout.Columns) * layout.Samples;
    out.Samples.assign(layout.Bytes(), 0);
    st->Row.resize(rowSamples);
    while (info.output_scanline < info.output_height) {
        const std::size_t y = info.output_scanline;
        JSAMPROW row = st->Row.data();
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
        const std::size_t width = layout.BitsAllocated / 8;
        std::uint8_t* dst = out.Samples.data() + y * rowSamples * width;
        for (std::size_t i = 0; i < rowSamples; ++i)
            dst[i * width] = row[i]; // the high byte of a 16-bit sample stays 0
    }
    jpeg_finish_decompress(&info);
    out.Planar = false;
    out.Photometric = layout.Samples == 3 ? "RGB" : layout.Photometric;
    return true;
}

std::string PhotometricOf(EP_Interpretation model, const std::string& otherwise) {
    switch (model) {
    case EPI_RGB:
        return "RGB";
    case EPI_YBR_Full:
    case EPI_YBR_Full_422:
    case EPI_YBR_Partial_422:
        return "YBR_FULL";
    default:
        return otherwise;
    }
}

// A frame through one of DCMTK's IJG decoders, which writes `bytesPerSample` bytes a
// sample in native order.
template <class Decoder>
bool DecodeWithDcmtk(FrameBytes data, const FrameLayout& layout, DecodedFrame& out) {
    // Its warnings about damaged data would go to standard error; the caller is told by
    // the result.
    static const bool quiet = [] {
        OFLog::getLogger("dcmtk.dcmjpeg").setLogLevel(OFLogger::OFF_LOG_LEVEL);
        return true;
    }();
    (void)quiet;
    const DJCodecParameter parameters(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_never,
                                      EPC_default);
    Decoder decoder(parameters, layout.Photometric.rfind("YBR", 0) == 0);
    if (decoder.init().bad())
        return false;
    const std::uint64_t samples = layout.Pixels() * layout.Samples;
    const std::uint64_t decodedBytes = samples * decoder.bytesPerSample();
    if (decodedBytes > layout.Bytes() || decodedBytes > UINT32_MAX || data.size() > UINT32_MAX)
        return false;
    out.Samples.assign(layout.Bytes(), 0);
    // The decoder only reads the codestream; its interface takes it as writable.
    if (decoder.decode(const_cast<Uint8*>(data.data()), static_cast<Uint32>(data.size()),
                       out.Samples.data(), static_cast<Uint32>(decodedBytes),
                       layout.Signed) != EC_Normal)
        return false;
    WidenSamples(out.Samples, samples, decoder.bytesPerSample(), layout.BitsAllocated);
    out.Planar = false;
    out.Photometric = layout.Samples == 3
                          ? PhotometricOf(decoder.getDecompressedColorModel(), layout.Photometric)
                          : layout.Photometric;
    return true;
}

} // namespace

bool DecodeJpegFrame(FrameBytes data, const FrameLayout& layout, DecodedFrame& out) {
    JpegFrameHeader h;
    if (!layout.Decodable() || !ReadFrameHeader(data, h) || h.Columns != layout.Columns ||
        h.Rows != layout.Rows || h.Components != layout.Samples || h.Precision < 2 ||
        h.Precision > layout.BitsAllocated)
        return false;
    const bool lossless = IsLossless(h.Marker);
    if (!lossless && h.Precision <= 8)
        return DecodeWithLibjpeg(data, layout, out);
    // Huffman coding spends at least one bit on every sample of a lossless frame and on
    // every 8 x 8 block of a lossy one (a component may cover four blocks by four with one
    // of its own), so data too short for the declared frame are refused before it is made.
    const std::uint64_t least = lossless ? layout.Pixels() * layout.Samples
                                         : static_cast<std::uint64_t>((layout.Columns + 31) / 32) *
                                               ((layout.Rows + 31) / 32);
    if (IsArithmetic(h.Marker) || static_cast<std::uint64_t>(data.size()) * 8 < least)
        return false;
    if (!lossless && h.Precision > 12)
        return false;
    if (lossless && h.Precision <= 8)
        return DecodeWithDcmtk<DJDecompressIJG8Bit>(data, layout, out);
    if (h.Precision <= 12)
        return DecodeWithDcmtk<DJDecompressIJG12Bit>(data, layout, out);
    return DecodeWithDcmtk<DJDecompressIJG16Bit>(data, layout, out);
}

} // namespace pendlar
