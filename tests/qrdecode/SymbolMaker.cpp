/*
 * Builds QR symbols for decoder tests, either by running qrencode on a temporary file and parsing
 * its ASCII picture, or by feeding hand-chosen bit fields through our own encoder. Each path ends
 * in a QrMatrix, a row-major grid of dark flags. Render turns that grid into an anti-aliased,
 * optionally rotated bitmap, and ColoursOf turns the bitmap into the decoder's packed colour
 * plane. CodewordModules retraces the zigzag data placement, so DamageCodewords can invert exactly
 * the modules of chosen codewords. WriteFormatBits overwrites one copy of the format information.
 */
#include "SymbolMaker.h"

#include "TempDir.h"
#include "qrcode/CodewordBuffer.h"
#include "qrcode/QRSymbolEncoder.h"
#include "qrcode/QRTables.h"
#include "qrdecode/Arrangement.h"
#include "qrdecode/Module.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace pendlar::test {

namespace {

// qrencode's ASCII picture without margin: two characters per module, '#' dark.
QrMatrix FromAscii(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    QrMatrix m;
    m.Size = static_cast<int>(lines.size());
    m.Dark.assign(static_cast<std::size_t>(m.Size * m.Size), 0);
    for (int row = 0; row < m.Size; ++row)
        for (int column = 0; column < m.Size; ++column) {
            // Two characters per module, so column 3 is read at character 6, and the second
            // character of each pair is ignored. A line too short for a module leaves that module
            // light.
            const std::size_t at = static_cast<std::size_t>(2 * column);
            m.Set(column, row,
                  at < lines[static_cast<std::size_t>(row)].size() &&
                      lines[static_cast<std::size_t>(row)][at] == '#');
        }
    return m;
}

std::string QrencodeOptions(int version, char level) {
    return "qrencode -t ASCII -m 0 -v " + std::to_string(version) + " -l " + std::string(1, level);
}

} // namespace

// The data reaches qrencode through a file read with -r, so arbitrary bytes never appear on the
// command line. -o - sends the picture to standard output for FromAscii. Any non-zero exit status
// yields nullopt, and standard error is discarded.
std::optional<QrMatrix> Encode(const std::string& data, int version, char level, QrMode mode) {
    TempDir dir;
    const auto input = WriteFile(dir.Path() / "data", data);
    std::string command = QrencodeOptions(version, level) + " -o -";
    if (mode == QrMode::Byte)
        command += " -8";
    if (mode == QrMode::Kanji)
        command += " -k";
    command += " -r '" + input.string() + "' 2>/dev/null";
    std::string out;
    if (RunCommand(command, &out) != 0)
        return std::nullopt;
    return FromAscii(out);
}

std::vector<QrMatrix> EncodeStructured(const std::string& data, int version, char level) {
    TempDir dir;
    const auto input = WriteFile(dir.Path() / "data", data);
    // With -S qrencode writes one file per symbol: set-01.txt, set-02.txt, ...
    if (RunCommand(QrencodeOptions(version, level) + " -S -8 -o '" +
                   (dir.Path() / "set.txt").string() + "' -r '" + input.string() +
                   "' 2>/dev/null") != 0)
        return {};
    std::vector<QrMatrix> symbols;
    // Names are padded to two digits: i = 3 reads set-03.txt and i = 12 reads set-12.txt. The
    // first missing number ends the set, so a run that wrote no files returns an empty vector.
    for (int i = 1;; ++i) {
        const auto path =
            dir.Path() / ("set-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
        std::ifstream file(path);
        if (!file)
            break;
        std::ostringstream out;
        out << file.rdbuf();
        symbols.push_back(FromAscii(out.str()));
    }
    return symbols;
}

// The encoder's Dark takes (row, column) while Set takes (column, row); getting either order wrong
// transposes the symbol.
QrMatrix FromEncoder(const QRMatrix& matrix) {
    QrMatrix m;
    m.Size = matrix.Side();
    m.Dark.assign(static_cast<std::size_t>(m.Size * m.Size), 0);
    for (int row = 0; row < m.Size; ++row)
        for (int column = 0; column < m.Size; ++column)
            m.Set(column, row, matrix.Dark(row, column));
    return m;
}

// The buffer is sized to the data capacity of the version and level, so Finish can add the
// terminator and padding up to it. The codewords are then blocked and interleaved with their error
// correction before placement, and the mask is applied last.
QrMatrix BuildSymbol(const BitFields& fields, int version, int level, int mask) {
    CodewordBuffer buffer(QRDataCodewords(version, level));
    for (auto [value, bits] : fields)
        buffer.Append(value, bits);
    buffer.Finish();
    QRMatrix matrix(version);
    matrix.PlaceCodewords(InterleaveQRBlocks(buffer.Codewords(), version, level));
    matrix.ApplyMask(mask, level);
    return FromEncoder(matrix);
}

// The image is a square big enough for the turned symbol and its quiet zone: for side S it is
// S(|cos a| + |sin a|) wide. With 21 modules, a quiet zone of 4 and 4 pixels per module, S = 116,
// so the image is 116 pixels at 0° and ceil(164.05) = 165 at 45°.
Bitmap Render(const QrMatrix& symbol, const RenderOptions& o) {
    const double side = (symbol.Size + 2 * o.QuietZone) * o.ModuleSize;
    const double a = o.Angle * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    // The epsilon stops a product that is whole but for rounding error, as at multiples of 90°,
    // from gaining one more pixel.
    const int extent = static_cast<int>(std::ceil(side * (std::abs(c) + std::abs(s)) - 1e-9));
    Bitmap image(extent, extent);
    const double centre = extent / 2.0;
    for (int y = 0; y < extent; ++y)
        for (int x = 0; x < extent; ++x) {
            int dark = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = x + (sx + 0.5) / 4 - centre;
                    const double dy = y + (sy + 0.5) / 4 - centre;
                    // Back into the upright symbol: undo the clockwise turn.
                    const double u = (dx * c + dy * s + side / 2) / o.ModuleSize - o.QuietZone;
                    const double v = (-dx * s + dy * c + side / 2) / o.ModuleSize - o.QuietZone;
                    // floor rather than truncation, so a sample just left of or above the symbol
                    // gives -1 and stays light instead of reading column or row 0.
                    const int column = static_cast<int>(std::floor(u));
                    const int row = static_cast<int>(std::floor(v));
                    if (column >= 0 && row >= 0 && column < symbol.Size && row < symbol.Size &&
                        symbol.At(column, row))
                        ++dark;
                }
            // Blends each channel by dark/16 with rounding: dark = 4 between black and white gives
            // (0·4 + 255·12 + 8)/16 = 191.
            auto mix = [&](std::uint8_t d, std::uint8_t l) {
                return static_cast<std::uint8_t>((d * dark + l * (16 - dark) + 8) / 16);
            };
            image.SetPixel(
                x, y,
                {mix(o.Dark.R, o.Light.R), mix(o.Dark.G, o.Light.G), mix(o.Dark.B, o.Light.B)});
        }
    return image;
}

TPlaneInteger ColoursOf(const Bitmap& image) {
    TPlaneInteger colours(image.Width(), image.Height());
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const Rgb c = image.Pixel(x, y);
            colours.Set(x, y, c.R | (c.G << 8) | (c.B << 16));
        }
    return colours;
}

// Walks two-column strips from the right edge leftward, alternately up and down, numbering the
// bits of the modules TArrangement marks as data. It returns the eight bits whose bit / 8 equals
// index, first-placed first. An index past the last codeword gives an empty vector.
std::vector<std::pair<int, int>> CodewordModules(int version, int index) {
    const TArrangement layout(version);
    const int n = layout.Size();
    std::vector<std::pair<int, int>> modules;
    int bit = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        // Column 6 is the vertical timing pattern, so this strip moves to columns 5 and 4, and
        // every later strip stays one column left.
        if (right == 6)
            right = 5;
        // For n = 21 the strips start at 20 (up), 18 (down) through 8 (up), then 5 (down), 3 (up)
        // and 1 (down).
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < n; ++step) {
            const int row = upward ? n - 1 - step : step;
            for (int column = right; column >= right - 1; --column) {
                if (layout.Kind(column, row) != TModule::kData)
                    continue;
                if (bit / 8 == index)
                    modules.emplace_back(column, row);
                ++bit;
            }
        }
    }
    return modules;
}

void DamageCodewords(QrMatrix& symbol, const std::vector<int>& codewords) {
    // Inverts n = 4v + 17, so a 25-module symbol gives version 2.
    const int version = (symbol.Size - 17) / 4;
    for (int index : codewords)
        for (auto [column, row] : CodewordModules(version, index))
            symbol.Flip(column, row);
}

// Bit 0 is the least significant bit of rawBits. Copy 1 runs down column 8, skipping row 6, then
// leftward along row 8, skipping column 6. Any other value of copy writes bits 0 to 7 leftward
// along row 8 from the right edge, and bits 8 to 14 down column 8 through the bottom seven rows.
void WriteFormatBits(QrMatrix& symbol, int copy, std::uint16_t rawBits) {
    const int n = symbol.Size;
    for (int bit = 0; bit < 15; ++bit) {
        int column, row;
        if (copy == 1) {
            static constexpr int kFirst[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4},
                                                  {8, 5}, {8, 7}, {8, 8}, {7, 8}, {5, 8},
                                                  {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};
            column = kFirst[bit][0];
            row = kFirst[bit][1];
        } else if (bit < 8) {
            column = n - 1 - bit;
            row = 8;
        } else {
            column = 8;
            row = n - 15 + bit;
        }
        symbol.Set(column, row, (rawBits >> bit) & 1);
    }
}

} // namespace pendlar::test
