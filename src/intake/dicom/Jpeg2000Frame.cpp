// JPEG 2000 frames through OpenJPEG: a bare codestream as DICOM stores it, or one wrapped
// in the JP2 file format as some writers leave it. OpenJPEG undoes the codestream's own
// colour transform, so a frame whose header calls it YBR_RCT or YBR_ICT comes out as RGB.
#include "intake/dicom/FrameDecoders.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pendlar {
namespace {

// The codestream in memory, read by OpenJPEG through these callbacks.
struct MemoryStream {
    FrameBytes Data;
    std::size_t Pos = 0;
};

OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (s->Pos >= s->Data.size())
        return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t count = std::min<std::size_t>(n, s->Data.size() - s->Pos);
    std::memcpy(buffer, s->Data.data() + s->Pos, count);
    s->Pos += count;
    return count;
}

OPJ_OFF_T SkipBytes(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (n < 0 || static_cast<std::uint64_t>(n) > s->Data.size() - s->Pos)
        return -1;
    s->Pos += static_cast<std::size_t>(n);
    return n;
}

OPJ_BOOL SeekTo(OPJ_OFF_T pos, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (pos < 0 || static_cast<std::uint64_t>(pos) > s->Data.size())
        return OPJ_FALSE;
    s->Pos = static_cast<std::size_t>(pos);
    return OPJ_TRUE;
}

struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

bool IsJp2File(FrameBytes data) {
    static const std::uint8_t kSignature[] = {0,   0,   0,    0x0C, 'j',  'P',
                                              ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    return data.size() >= sizeof kSignature &&
           std::memcmp(data.data(), kSignature, sizeof kSignature) == 0;
}

// The codestream's components must be the frame's samples, each of the frame's full size.
bool MatchesLayout(const opj_image_t& image, const FrameLayout& layout) {
    if (image.numcomps != static_cast<OPJ_UINT32>(layout.Samples) || !image.comps)
        return false;
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (comp.dx != 1 || comp.dy != 1 || comp.w != static_cast<OPJ_UINT32>(layout.Columns) ||
            comp.h != static_cast<OPJ_UINT32>(layout.Rows) || comp.prec < 1 ||
            comp.prec > static_cast<OPJ_UINT32>(layout.BitsAllocated))
            return false;
    }
    return true;
}

} // namespace

bool DecodeJpeg2000Frame(FrameBytes data, const FrameLayout& layout, DecodedFrame& out) {
    if (!layout.Decodable() || data.empty())
        return false;
    MemoryStream memory{data};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(1 << 16, OPJ_TRUE));
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_decompress(IsJp2File(data) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!stream || !codec)
        return false;
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    opj_stream_set_user_data_length(stream.get(), data.size());
    opj_stream_set_read_function(stream.get(), ReadBytes);
    opj_stream_set_skip_function(stream.get(), SkipBytes);
    opj_stream_set_seek_function(stream.get(), SeekTo);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return false;

    opj_image_t* raw = nullptr;
    const bool header = opj_read_header(stream.get(), codec.get(), &raw);
    std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
    // The sizes are checked before OpenJPEG makes room for the picture in opj_decode.
    if (!header || !image || !MatchesLayout(*image, layout) ||
        !opj_decode(codec.get(), stream.get(), image.get()) ||
        !opj_end_decompress(codec.get(), stream.get()) || !MatchesLayout(*image, layout))
        return false;
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c)
        if (!image->comps[c].data)
            return false;

    out.Samples.assign(layout.Bytes(), 0);
    const std::size_t width = layout.BitsAllocated / 8;
    const std::uint64_t pixels = layout.Pixels();
    for (int c = 0; c < layout.Samples; ++c) {
        const OPJ_INT32* values = image->comps[c].data;
        for (std::uint64_t i = 0; i < pixels; ++i) {
            // A signed value keeps its two's complement in the sample's bytes.
            const auto v = static_cast<std::uint32_t>(values[i]);
            std::uint8_t* dst = &out.Samples[(i * layout.Samples + c) * width];
            dst[0] = static_cast<std::uint8_t>(v);
            if (width == 2)
                dst[1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    out.Planar = false;
    out.Photometric = layout.Photometric == "YBR_RCT" || layout.Photometric == "YBR_ICT"
                          ? "RGB"
                          : layout.Photometric;
    return true;
}

} // namespace pendlar
