// libjpeg error handling shared by every JPEG decoder and encoder of the program.
//
// libjpeg reports a fatal error through error_exit, which must not return; ours jumps back
// to the setjmp of the calling decode or encode, which keeps everything that must survive
// the jump in a state object on the heap. Warnings that would leave part of a page grey
// or scrambled (a file cut short, broken entropy data, a progressive file whose scans come
// in an impossible order) are refused like errors, a progressive file with an absurd
// number of scans is stopped, and a header that claims more picture than the file's data
// can describe is refused before anything of the picture's size is allocated. The header
// read that both decoders share also finds which way up the picture belongs.
#pragma once

#include "intake/codecs/ImageFile.h"
#include "intake/codecs/Orientation.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace pendlar::jpeg_errors {

// Real encoders write about ten scans; thousands of tiny ones make decoding crawl.
constexpr int kMaxScans = 500;

struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] inline void ErrorExit(j_common_ptr cinfo) {
    auto* self = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, self->Message);
    std::longjmp(self->Jump, 1);
}

inline void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return; // trace messages
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION: // the size check below relies on the DC scan coming first
        ErrorExit(cinfo);
    default:
        ++cinfo->err->num_warnings; // harmless, such as stray bytes before a marker
    }
}

[[noreturn]] inline void Refuse(j_common_ptr cinfo, const char* text) {
    auto* self = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(self->Message, sizeof self->Message, "%s", text);
    std::longjmp(self->Jump, 1);
}

inline void Progress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans)
        Refuse(cinfo, "too many progressive scans");
}

// A picture is decoded only when the coded data after the first scan header could fill
// it. Huffman coding spends at least one bit on every 8 x 8 block of a component in the
// first scan that covers it (a sequential scan codes its DC difference and end of block;
// a progressive file must code DC before AC, or EmitMessage refuses it, and a DC scan
// cannot skip blocks the way an AC end-of-band run does), and a file cut short fails. So
// the component with the fewest blocks needs at least that many bits. Arithmetic coding
// can describe an even page in a handful of bytes, so its data proves nothing and such a
// picture is taken only up to kUnprovenPictureBytes.
inline void RefuseUnfillablePicture(jpeg_decompress_struct& info) {
    const std::uint64_t w = info.image_width, h = info.image_height;
    bool fits;
    if (info.arith_code) {
        const std::uint64_t channels = info.num_components == 1 ? 1 : 3;
        fits = w * h * channels <= kUnprovenPictureBytes;
    } else {
        std::uint64_t fewest = UINT64_MAX;
        for (int c = 0; c < info.num_components; ++c)
            fewest = std::min<std::uint64_t>(
                fewest, static_cast<std::uint64_t>(info.comp_info[c].width_in_blocks) *
                            info.comp_info[c].height_in_blocks);
        fits = fewest <= static_cast<std::uint64_t>(info.src->bytes_in_buffer) * 8;
    }
    if (!fits) {
        char text[120];
        std::snprintf(text, sizeof text, "the file's data cannot fill a picture of %u x %u",
                      static_cast<unsigned>(w), static_cast<unsigned>(h));
        Refuse(reinterpret_cast<j_common_ptr>(&info), text);
    }
}

inline void InstallErrorManager(jpeg_common_struct* cinfo, ErrorManager& em) {
    cinfo->err = jpeg_std_error(&em.Base);
    em.Base.error_exit = ErrorExit;
    em.Base.emit_message = EmitMessage;
}

// A decompressor with our error manager, destroyed with its owner. Decoders derive their
// state from it and keep that state on the heap, so that it survives the jump.
struct Decompressor {
    jpeg_decompress_struct Info{};
    ErrorManager Errors;
    jpeg_progress_mgr ProgressManager{};
    bool Created = false;
    // Which way up the picture belongs (1-8, see Orientation.h), from the header.
    int Orientation = 1;

    Decompressor() { InstallErrorManager(reinterpret_cast<jpeg_common_struct*>(&Info), Errors); }
    ~Decompressor() {
        if (Created)
            jpeg_destroy_decompress(&Info);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// The orientation of the first Exif segment among the saved APP1 segments; 1 without one.
// libjpeg keeps each segment whole (up to its 64 KB), so the parser sees all of it.
inline int SavedExifOrientation(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        const std::string_view data(reinterpret_cast<const char*>(m->data), m->data_length);
        if (m->marker == JPEG_APP0 + 1 && codec::IsExifSegment(data))
            return codec::ExifOrientation(data);
    }
    return 1;
}

// Creates the decompressor over `content` (which must outlive the decode) and reads the
// header, with the picture's orientation; false when the data hold no picture. A picture
// larger than the data can fill jumps back like an error. Call it after setjmp on
// d.Errors.Jump.
inline bool ReadJpegHeader(Decompressor& d, std::string_view content) {
    jpeg_create_decompress(&d.Info);
    d.Created = true;
    d.ProgressManager.progress_monitor = Progress;
    d.Info.progress = &d.ProgressManager;
    jpeg_save_markers(&d.Info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_mem_src(&d.Info, reinterpret_cast<const unsigned char*>(content.data()),
                 static_cast<unsigned long>(content.size()));
    if (jpeg_read_header(&d.Info, TRUE) != JPEG_HEADER_OK)
        return false;
    RefuseUnfillablePicture(d.Info);
    d.Orientation = SavedExifOrientation(d.Info);
    return true;
}

// ReadJpegHeader, then the size check of a load: false with the reason in `error` (when
// given) for a file that holds no picture or a picture of more than `maxPixels`.
inline bool ReadJpegHeaderWithin(Decompressor& d, std::string_view content, std::uint64_t maxPixels,
                                 std::string* error) {
    const char* refused = nullptr;
    if (!ReadJpegHeader(d, content))
        refused = "JPEG file: no picture in the file";
    else if (static_cast<std::uint64_t>(d.Info.image_width) * d.Info.image_height > maxPixels)
        refused = "JPEG file: the picture is too large";
    if (refused && error)
        *error = refused;
    return !refused;
}

// A compressor into memory with our error manager, destroyed with its owner, which keeps it
// on the heap as the decoders keep theirs. `Row` is room for one converted scanline.
struct Compressor {
    jpeg_compress_struct Info{};
    ErrorManager Errors;
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    std::vector<std::uint8_t> Row;
    bool Created = false;

    Compressor() { InstallErrorManager(reinterpret_cast<jpeg_common_struct*>(&Info), Errors); }
    ~Compressor() {
        if (Created)
            jpeg_destroy_compress(&Info);
        std::free(Buffer);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // The bytes written so far (the whole file after jpeg_finish_compress).
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(Buffer), Size); }
};

// Creates the compressor for a baseline picture of `components` (1 grey, 3 RGB) and starts
// it at `quality` (1-100); the caller then writes its scanlines. Call it after setjmp on
// c.Errors.Jump.
inline void StartJpegCompress(Compressor& c, int width, int height, int components, int quality) {
    jpeg_create_compress(&c.Info);
    c.Created = true;
    jpeg_mem_dest(&c.Info, &c.Buffer, &c.Size);
    c.Info.image_width = static_cast<JDIMENSION>(width);
    c.Info.image_height = static_cast<JDIMENSION>(height);
    c.Info.input_components = components;
    c.Info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c.Info);
    jpeg_set_quality(&c.Info, quality, TRUE);
    jpeg_start_compress(&c.Info, TRUE);
}

} // namespace pendlar::jpeg_errors
