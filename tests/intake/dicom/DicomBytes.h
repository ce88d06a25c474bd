// Small DICOM files built byte by byte for the reader's tests: elements in a chosen byte
// order and value-representation form, and encapsulated pixel data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pendlar::test {

inline constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";

// Writes DICOM elements in a chosen byte order and value-representation form.
class DicomBytes {
public:
    bool Little = true;
    bool Explicit = true;
    std::string Out;

    DicomBytes& Preamble() {
        Out.append(128, '\0');
        Out += "DICM";
        return *this;
    }
    // The file meta group, always explicit little endian, with its group length.
    DicomBytes& Meta(const std::string& syntax) {
        DicomBytes body;
        body.El(0x0002, 0x0001, "OB", std::string("\0\1", 2));
        body.Str(0x0002, 0x0010, "UI", syntax);
        DicomBytes meta;
        meta.El(0x0002, 0x0000, "UL", Le32(static_cast<std::uint32_t>(body.Out.size())));
        Out += meta.Out + body.Out;
        return *this;
    }
    DicomBytes& El(std::uint16_t g, std::uint16_t e, const std::string& vr,
                   const std::string& value, std::uint32_t length = 0xFFFFFFFE) {
        std::uint32_t n = length == 0xFFFFFFFE ? static_cast<std::uint32_t>(value.size()) : length;
        Put16(g);
        Put16(e);
        if (Explicit && g != 0xFFFE) {
            Out += vr;
            if (vr == "OB" || vr == "OW" || vr == "SQ" || vr == "UN" || vr == "UT") {
                Out.append(2, '\0');
                Put32(n);
            } else {
                Put16(static_cast<std::uint16_t>(n));
            }
        } else {
            Put32(n);
        }
        Out += value;
        return *this;
    }
    // A text value, padded to an even length (UIDs with NUL, others with a blank).
    DicomBytes& Str(std::uint16_t g, std::uint16_t e, const std::string& vr, std::string text) {
        if (text.size() % 2)
            text += vr == "UI" ? '\0' : ' ';
        return El(g, e, vr, text);
    }
    DicomBytes& Us(std::uint16_t g, std::uint16_t e, std::uint16_t v) {
        return El(g, e, "US", Word(v));
    }
    std::string Word(std::uint16_t v) const {
        return Little ? std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}
                      : std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    }
    std::string Words(const std::vector<int>& values) const {
        std::string out;
        for (int v : values)
            out += Word(static_cast<std::uint16_t>(v));
        return out;
    }
    // Encapsulated pixel data: the offset table's entries, the fragments (each padded to an
    // even length) and the sequence delimiter unless `delimited` is false.
    DicomBytes& Encapsulated(const std::vector<std::uint32_t>& offsets,
                             const std::vector<std::string>& fragments, bool delimited = true) {
        El(0x7FE0, 0x0010, "OB", "", 0xFFFFFFFF);
        std::string table;
        for (std::uint32_t o : offsets)
            table += Le32(o);
        El(0xFFFE, 0xE000, "", table);
        for (std::string f : fragments) {
            if (f.size() % 2)
                f += '\0';
            El(0xFFFE, 0xE000, "", f);
        }
        if (delimited)
            El(0xFFFE, 0xE0DD, "", "");
        return *this;
    }
    // The image elements every test picture needs.
    DicomBytes& Picture(int columns, int rows, int bits, int stored, const std::string& pixels,
                        int representation = -1) {
        ImageElements(columns, rows, bits, stored, representation);
        return El(0x7FE0, 0x0010, bits == 8 ? "OB" : "OW", pixels);
    }
    // The image elements without the pixel data; a planar configuration only for colour.
    DicomBytes& ImageElements(int columns, int rows, int bits, int stored, int representation,
                              int samples = 1, const std::string& photometric = "MONOCHROME2",
                              int planar = 0) {
        Us(0x0028, 0x0002, static_cast<std::uint16_t>(samples));
        Str(0x0028, 0x0004, "CS", photometric);
        if (samples > 1)
            Us(0x0028, 0x0006, static_cast<std::uint16_t>(planar));
        Us(0x0028, 0x0010, static_cast<std::uint16_t>(rows));
        Us(0x0028, 0x0011, static_cast<std::uint16_t>(columns));
        Us(0x0028, 0x0100, static_cast<std::uint16_t>(bits));
        Us(0x0028, 0x0101, static_cast<std::uint16_t>(stored));
        Us(0x0028, 0x0102, static_cast<std::uint16_t>(stored - 1));
        if (representation >= 0)
            Us(0x0028, 0x0103, static_cast<std::uint16_t>(representation));
        return *this;
    }

private:
    static std::string Le32(std::uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    }
    void Put16(std::uint16_t v) { Out += Word(v); }
    void Put32(std::uint32_t v) {
        if (Little) {
            Out += Le32(v);
        } else {
            std::string le = Le32(v);
            Out += std::string(le.rbegin(), le.rend());
        }
    }
};

} // namespace pendlar::test
