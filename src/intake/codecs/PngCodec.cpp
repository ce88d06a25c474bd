// PNG through libpng. libpng reports a fatal error by calling our error function, which
// records the text and jumps back to the decode call (libpng's own setjmp buffer);
// warnings are dropped. Every colour type and bit depth is read; 16-bit samples are scaled
// to 8 bits, alpha and the transparent colour are laid on white.
#include "intake/codecs/ImageCodecs.h"

#include <cstring>
#include <memory>

#include <png.h>

namespace pendlar::codec {
namespace {

// The source libpng pulls bytes from through ReadData: Pos only grows, and Message keeps the text
// OnError records, which DecodePng's setjmp branch reports.
struct Reader {
    std::string_view Data;
    std::size_t Pos = 0;
    std::string Message;
};

// Called by libpng for every piece of the file it wants; comparing against size minus Pos cannot
// overflow because Pos never passes the end, and a short read raises png_error, which jumps back
// out instead of returning partial data.
void ReadData(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > r->Data.size() - r->Pos)
        png_error(png, "the file is cut off");
    std::memcpy(out, r->Data.data() + r->Pos, length);
    r->Pos += length;
}

// The error pointer is the same Reader given to png_create_read_struct; this must not return to
// libpng, so it always ends with png_longjmp to DecodePng's setjmp.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    if (r)
        r->Message = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Lays a sample over white with rounding: alpha 255 keeps v, alpha 0 gives 255, and v 0 at alpha
// 128 gives (0 + 255 * 127 + 127) / 255 = 127.
std::uint8_t OnWhite(unsigned v, unsigned alpha) {
    return static_cast<std::uint8_t>((v * alpha + 255 * (255 - alpha) + 127) / 255);
}

// What the rows look like after libpng's transforms.
enum class Layout { Bits1, Index, Grey, GreyAlpha, Rgb, RgbAlpha };

// Puts `count` decoded pixels of `src` into the bitmap row `dst` at x0, x0 + dx, ... (a
// pass of an interlaced picture fills every dx-th pixel). The row starts all zero.
void StoreRow(Layout layout, PixelFormat format, const std::uint8_t* src, std::uint8_t* dst,
              std::uint32_t count, std::uint32_t x0, std::uint32_t dx) {
    // Contiguous rows whose decoded bytes already match the bitmap's packing are copied whole;
    // 4-bit and 1-bit indices arrive one per byte and must be repacked below.
    if (dx == 1 && (layout == Layout::Bits1 || layout == Layout::Grey || layout == Layout::Rgb ||
                    (layout == Layout::Index && format == PixelFormat::Bits8))) {
        const std::size_t bytes = layout == Layout::Bits1 ? (count + 7) / 8
                                  : layout == Layout::Rgb ? std::size_t{count} * 3
                                                          : count;
        std::memcpy(dst, src, bytes);
        return;
    }
    // Because the destination starts at zero, packed formats only need bits ORed in, never
    // cleared.
    for (std::uint32_t i = 0, x = x0; i < count; ++i, x += dx) {
        switch (layout) {
        case Layout::Bits1:
            if ((src[i / 8] >> (7 - i % 8)) & 1)
                dst[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            break;
        case Layout::Index:
            // For Bits4 even x goes in the high nibble: x = 3 lands in the low nibble of byte 1;
            // for Bits1 only the index's low bit is kept.
            if (format == PixelFormat::Bits8)
                dst[x] = src[i];
            else if (format == PixelFormat::Bits4)
                dst[x / 2] |= static_cast<std::uint8_t>((src[i] & 0x0F) << ((x % 2) ? 0 : 4));
            else if (src[i] & 1)
                dst[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            break;
        case Layout::Grey:
            dst[x] = src[i];
            break;
        case Layout::GreyAlpha:
            dst[x] = OnWhite(src[2 * i], src[2 * i + 1]);
            break;
        case Layout::Rgb:
            std::memcpy(dst + 3 * std::size_t{x}, src + 3 * std::size_t{i}, 3);
            break;
        case Layout::RgbAlpha:
            for (int c = 0; c < 3; ++c)
                dst[3 * std::size_t{x} + c] = OnWhite(src[4 * i + c], src[4 * i + 3]);
            break;
        }
    }
}

// The bytes the compressed data must inflate to: every row of every pass with its filter
// byte. A pass with no pixels has no rows at all.
std::uint64_t FilteredBytes(std::uint32_t w, std::uint32_t h, unsigned bitsPerPixel, bool adam7) {
    // A pass with no columns has no rows, so it costs no filter bytes: for a row of 10 pixels at
    // 24 bits it is 1 + 30 = 31 bytes.
    auto rows = [&](std::uint64_t cols, std::uint64_t count) -> std::uint64_t {
        return cols == 0 ? 0 : count * (1 + (cols * bitsPerPixel + 7) / 8);
    };
    if (!adam7)
        return rows(w, h);
    std::uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass)
        total += rows(PNG_PASS_COLS(w, pass), PNG_PASS_ROWS(h, pass));
    return total;
}

// Everything the decode changes after setjmp lives in this heap object, reached through a pointer
// set before setjmp, so its values stay defined after a jump back; the destructor frees libpng's
// structs on every return path.
struct ReadState {
    Reader Source;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    std::vector<std::uint8_t> Row;
    std::optional<Bitmap> Image;
    ~ReadState() {
        if (Png)
            png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
    }
};

} // namespace

// Reads only the IHDR chunk, which must follow the 8-byte signature and 4-byte length: width is
// big-endian at offset 16, height at 20.
bool PngSize(std::string_view content, std::uint64_t* width, std::uint64_t* height) {
    if (content.size() < 24 || content.substr(12, 4) != "IHDR")
        return false;
    auto be32 = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(content[at + i]);
        return v;
    };
    *width = be32(16);
    *height = be32(20);
    return true;
}

// The rows are decoded one at a time straight into the bitmap, so a picture takes its own
// size and one row, never a second copy of itself. Interlaced pictures are read pass by
// pass and each pass's pixels put in their places, for the same reason.
std::optional<Bitmap> DecodePng(std::string_view content, const ImageLoadLimits& limits,
                                std::string* error) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (content.size() < 8 || std::memcmp(content.data(), kSignature, 8) != 0) {
        SetError(error, "PNG file: not a PNG file");
        return std::nullopt;
    }
    auto st = std::make_unique<ReadState>();
    st->Source.Data = content;
    // The error pointer is the Reader, so OnError can record its text where the setjmp branch
    // reads it.
    st->Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st->Source, OnError, OnWarning);
    if (!st->Png || !(st->Info = png_create_info_struct(st->Png))) {
        SetError(error, "PNG file: out of memory");
        return std::nullopt;
    }
    png_structp png = st->Png;
    png_infop info = st->Info;
    // Every png_error or png_longjmp below lands here with a non-zero return and reports
    // Source.Message.
    if (setjmp(png_jmpbuf(png))) {
        SetError(error, "PNG file: " + st->Source.Message);
        return std::nullopt;
    }
    png_set_read_fn(png, &st->Source, ReadData);
    // Caps each side at 1,000,000 pixels and any one chunk at 64 MiB before the header is read.
    png_set_user_limits(png, 1000000, 1000000);
    png_set_chunk_malloc_max(png, 64u << 20);
    png_read_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // The product is taken in 64 bits, so two large 32-bit sides cannot wrap past the limit.
    if (static_cast<std::uint64_t>(w) * h > limits.MaxPixels)
        png_error(png, "the picture is too large");
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool adam7 = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    // Bits per pixel as stored, before any transform: 8-bit RGB gives 3 * 8 = 24.
    const unsigned fileBits = static_cast<unsigned>(png_get_channels(png, info) * depth);
    // Refuses data too short to inflate to every row before the bitmap is allocated; it jumps
    // directly rather than through png_error so OnError does not overwrite the CannotFillText
    // message.
    if (FilteredBytes(w, h, fileBits, adam7) > kDeflateBestRatio * content.size()) {
        st->Source.Message = CannotFillText(w, h);
        png_longjmp(png, 1);
    }

    // The layout of the rows after libpng's transforms, and the format they become.
    Layout layout;
    PixelFormat format;
    // Packing gives one index per byte; 2-bit and 4-bit indices both end up as Bits4.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png); // one index per byte
        layout = Layout::Index;
        format = depth == 1   ? PixelFormat::Bits1
                 : depth <= 4 ? PixelFormat::Bits4
                              : PixelFormat::Bits8;
    } else if (colorType == PNG_COLOR_TYPE_GRAY && depth == 1 && !hasTrns) {
        layout = Layout::Bits1;
        format = PixelFormat::Bits1;
    } else if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // A tRNS colour becomes an alpha channel, which is why transparency forces GreyAlpha here
        // and RgbAlpha below.
        png_set_expand_gray_1_2_4_to_8(png);
        if (hasTrns)
            png_set_tRNS_to_alpha(png);
        layout =
            hasTrns || colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? Layout::GreyAlpha : Layout::Grey;
        format = PixelFormat::Bits8;
    } else {
        if (hasTrns)
            png_set_tRNS_to_alpha(png);
        layout = hasTrns || colorType == PNG_COLOR_TYPE_RGB_ALPHA ? Layout::RgbAlpha : Layout::Rgb;
        format = PixelFormat::Rgb24;
    }
    if (depth == 16)
        png_set_scale_16(png);
    // Must follow every transform request, so that rowbytes and channels below describe the
    // transformed rows.
    png_read_update_info(png, info);

    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const std::size_t channels = png_get_channels(png, info);
    // The row buffer must hold at least what StoreRow reads; channels is 2 for GreyAlpha and 4 for
    // RgbAlpha.
    const std::size_t expected =
        layout == Layout::Bits1 ? (w + 7) / 8 : static_cast<std::size_t>(w) * channels;
    if (rowBytes < expected)
        png_error(png, "unexpected row layout");
    st->Row.resize(rowBytes);

    Bitmap& image = st->Image.emplace(static_cast<int>(w), static_cast<int>(h), format);
    // Palette entries past the file's PLTE count stay 0, and each entry's tRNS alpha is laid on
    // white here, once per colour instead of once per pixel.
    if (layout == Layout::Index) {
        png_colorp plte = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &plte, &count);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        png_color_16p unused = nullptr;
        if (hasTrns)
            png_get_tRNS(png, info, &alpha, &alphaCount, &unused);
        std::vector<std::uint32_t>& pal = image.Palette();
        std::fill(pal.begin(), pal.end(), 0);
        for (int i = 0; i < count && i < static_cast<int>(pal.size()); ++i) {
            unsigned a = alpha && i < alphaCount ? alpha[i] : 255;
            pal[i] = (static_cast<std::uint32_t>(OnWhite(plte[i].red, a)) << 16) |
                     (OnWhite(plte[i].green, a) << 8) | OnWhite(plte[i].blue, a);
        }
    }
    // png_read_row has to be called once per row of each non-empty pass, in pass order; a picture
    // that is not interlaced is one pass starting at 0 with step 1.
    for (int pass = 0; pass < (adam7 ? 7 : 1); ++pass) {
        const std::uint32_t cols = adam7 ? PNG_PASS_COLS(w, pass) : w;
        const std::uint32_t rows = adam7 ? PNG_PASS_ROWS(h, pass) : h;
        if (cols == 0 || rows == 0)
            continue; // libpng skips empty passes too
        // Adam7 spacing, e.g. pass 0 takes every 8th column and row from 0, so its pixels fall at
        // x = 0, 8, 16 of rows 0, 8, 16.
        const std::uint32_t x0 = adam7 ? PNG_PASS_START_COL(pass) : 0;
        const std::uint32_t dx = adam7 ? PNG_PASS_COL_OFFSET(pass) : 1;
        const std::uint32_t y0 = adam7 ? PNG_PASS_START_ROW(pass) : 0;
        const std::uint32_t dy = adam7 ? PNG_PASS_ROW_OFFSET(pass) : 1;
        for (std::uint32_t r = 0; r < rows; ++r) {
            png_read_row(png, st->Row.data(), nullptr);
            StoreRow(layout, format, st->Row.data(), image.Row(static_cast<int>(y0 + r * dy)), cols,
                     x0, dx);
        }
    }
    return std::move(st->Image);
}

namespace {

// Out collects everything libpng writes through WriteData; Message holds the text OnWriteError
// records.
struct WriteState {
    std::string Out;
    std::string Message;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    std::vector<std::uint8_t> Row;
    ~WriteState() {
        if (Png)
            png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    }
};

void WriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* st = static_cast<WriteState*>(png_get_io_ptr(png));
    st->Out.append(reinterpret_cast<const char*>(data), length);
}

// Output stays in memory, so there is nothing to flush.
void FlushData(png_structp) {}

[[noreturn]] void OnWriteError(png_structp png, png_const_charp message) {
    auto* st = static_cast<WriteState*>(png_get_error_ptr(png));
    if (st)
        st->Message = message;
    png_longjmp(png, 1);
}

} // namespace

std::optional<std::string> EncodePng(const Bitmap& image, std::string* error) {
    if (image.Empty()) {
        SetError(error, "PNG file: the picture has no pixels");
        return std::nullopt;
    }
    auto st = std::make_unique<WriteState>();
    // st.get() serves as both error pointer and, below, io pointer, so both callbacks cast it to
    // WriteState.
    st->Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, st.get(), OnWriteError, OnWarning);
    if (!st->Png || !(st->Info = png_create_info_struct(st->Png))) {
        SetError(error, "PNG file: out of memory");
        return std::nullopt;
    }
    png_structp png = st->Png;
    png_infop info = st->Info;
    if (setjmp(png_jmpbuf(png))) {
        SetError(error, "PNG file: " + st->Message);
        return std::nullopt;
    }
    png_set_write_fn(png, st.get(), WriteData, FlushData);

    const int bits = BitsPerPixel(image.Format());
    // Every format other than Rgb24 is written at its own bit depth; a grey ramp goes out as grey
    // and needs no palette.
    const bool indexed = image.Format() != PixelFormat::Rgb24;
    const bool greyRamp = indexed && IsGreyRamp(image);
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    if (indexed) {
        colorType = greyRamp ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
        depth = bits;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
                 static_cast<png_uint_32>(image.Height()), depth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // The PLTE always has 2^bits entries, so any index the rows can hold is defined; entries
        // the bitmap lacks are written black.
        std::size_t entries = std::size_t{1} << bits;
        palette.resize(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            std::uint32_t c = i < image.Palette().size() ? image.Palette()[i] : 0;
            palette[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                          static_cast<png_byte>(c)};
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(entries));
    }
    png_write_info(png, info);
    // Bitmap rows are packed exactly as PNG rows (most significant bits first).
    for (int y = 0; y < image.Height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.Row(y)));
    // Writes the closing chunks; Out is complete only after this.
    png_write_end(png, info);
    return std::move(st->Out);
}

} // namespace pendlar::codec
