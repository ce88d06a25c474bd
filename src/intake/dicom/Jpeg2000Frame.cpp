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

std::uint64_t Be(FrameBytes data, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | data[at + i];
    return v;
}

// The codestream of a JP2 file: the content of its contiguous-codestream box.
FrameBytes CodestreamOf(FrameBytes file) {
    std::size_t at = 0;
    while (file.size() - at >= 8) {
        std::uint64_t length = Be(file, at, 4), header = 8;
        const bool codestream = Be(file, at + 4, 4) == 0x6A703263; // "jp2c"
        if (length == 1) {
            if (file.size() - at < 16)
                break;
            length = Be(file, at + 8, 8);
            header = 16;
        } else if (length == 0) {
            length = file.size() - at; // the last box
        }
        if (length < header || length > file.size() - at)
            break;
        if (codestream)
            return file.subspan(at + header, length - header);
        at += length;
    }
    return {};
}

// OpenJPEG keeps state for every tile that the image and tile sizes imply, made as it reads
// the size segment, whatever the codestream holds: a codestream of a hundred bytes can claim
// tens of thousands of tiles and take hundreds of megabytes. Tiles smaller on average than
// 64 x 64 pixels are not taken.
bool TileCountFits(FrameBytes codestream, const FrameLayout& layout) {
    // SOC, then SIZ: length, capabilities, image size, image offset, tile size, tile offset.
    if (codestream.size() < 42 || Be(codestream, 0, 4) != 0xFF4FFF51)
        return false;
    const std::uint64_t width = Be(codestream, 8, 4), height = Be(codestream, 12, 4);
    const std::uint64_t tileWidth = Be(codestream, 24, 4), tileHeight = Be(codestream, 28, 4);
    const std::uint64_t tileX = Be(codestream, 32, 4), tileY = Be(codestream, 36, 4);
    if (tileWidth == 0 || tileHeight == 0 || tileX >= width || tileY >= height)
        return false;
    const std::uint64_t tiles = ((width - tileX + tileWidth - 1) / tileWidth) *
                                ((height - tileY + tileHeight - 1) / tileHeight);
    return tiles <= std::max<std::uint64_t>(64, layout.Pixels() / 4096);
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
    const bool jp2 = IsJp2File(data);
    if (!layout.Decodable() || !TileCountFits(jp2 ? CodestreamOf(data) : data, layout))
        return false;
    MemoryStream memory{data};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(1 << 16, OPJ_TRUE));
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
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
