// Test symbols: encoded by the Debian qrencode tool (an encoder independent of ours),
// read back from its text output, and drawn into a bitmap at any module size, quiet zone
// and rotation, with damage where a test wants it.
#pragma once

#include "qrcode/QRMatrix.h"
#include "qrdecode/Planes.h"
#include "util/Bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pendlar::test {

struct QrMatrix {
    int Size = 0;
    std::vector<std::uint8_t> Dark; // [row * Size + column]

    bool At(int column, int row) const {
        return Dark[static_cast<std::size_t>(row * Size + column)];
    }
    void Set(int column, int row, bool dark) {
        Dark[static_cast<std::size_t>(row * Size + column)] = dark;
    }
    void Flip(int column, int row) { Set(column, row, !At(column, row)); }
};

enum class QrMode { Auto, Byte, Kanji };

// qrencode at this version (the smallest it accepts) and level ('L', 'M', 'Q', 'H').
// Auto lets qrencode choose numeric, alphanumeric or byte segments; Kanji reads the data
// as Shift-JIS and uses kanji segments. Empty on failure.
std::optional<QrMatrix> Encode(const std::string& data, int version, char level,
                               QrMode mode = QrMode::Auto);

// The symbols of the structured-append set that qrencode makes of `data` at this version
// and level, in order. Empty on failure.
std::vector<QrMatrix> EncodeStructured(const std::string& data, int version, char level);

// Bit fields (value, width), written most significant bit first.
using BitFields = std::vector<std::pair<std::uint32_t, int>>;

// A symbol whose data bits are `fields`, then the terminator and padding, put together with
// our encoder's codeword buffer, Reed-Solomon, placement and mask (level 0-3, mask 0-7):
// for headers that qrencode does not write.
QrMatrix BuildSymbol(const BitFields& fields, int version, int level, int mask);

// From our encoder's matrix.
QrMatrix FromEncoder(const QRMatrix& matrix);

struct RenderOptions {
    double ModuleSize = 4; // pixels per module
    int QuietZone = 4;     // modules of light margin
    double Angle = 0;      // degrees, clockwise on the screen
    Rgb Dark{0, 0, 0};
    Rgb Light{255, 255, 255};
};

// The symbol drawn into an Rgb24 bitmap. Each pixel is the average of 4 × 4 samples, so a
// turned or fractional-size symbol has the soft edges of a scan.
Bitmap Render(const QrMatrix& symbol, const RenderOptions& options = {});

// The picture as the decoder's colour plane (red in the low byte).
TPlaneInteger ColoursOf(const Bitmap& image);

// The (column, row) positions of the eight modules of data codeword `index`, in the
// standard placement order of the version (n = 4v + 17).
std::vector<std::pair<int, int>> CodewordModules(int version, int index);

// Inverts every module of the given codewords.
void DamageCodewords(QrMatrix& symbol, const std::vector<int>& codewords);

// Writes 15 raw bits into one copy (1 beside the top-left finder, 2 split between the
// others) of the format information.
void WriteFormatBits(QrMatrix& symbol, int copy, std::uint16_t rawBits);

} // namespace pendlar::test
