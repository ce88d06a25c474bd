// The JPEG of a test page drawn in memory by a benchmark, written with libjpeg itself: the
// program's own encoders write what the program needs (three components for a chart page),
// and a benchmark must be able to give grey pages as a scanner does.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <jpeglib.h>
#include <string>

namespace pendlar::bench {

// `pixels`: `components` (1 grey, 3 RGB) bytes per pixel, rows top-down without padding.
inline std::string EncodeTestJpeg(const unsigned char* pixels, int width, int height,
                                  int components, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * components;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string jpeg(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return jpeg;
}

} // namespace pendlar::bench
