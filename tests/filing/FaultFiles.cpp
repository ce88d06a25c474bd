/*
 * Builds the files the fault tests feed to the intake and the chart folder, and takes snapshots of
 * folders to compare. GoodPage saves a drawn bitmap through the program's own image writer in a
 * temporary folder and returns its bytes. DamagedPage truncates one of those, and HugeClaimPage
 * assembles a PNG by hand from chunks framed by length and CRC. ContentBelow, Digest and
 * WriteContent convert between a folder tree and a map of relative path to bytes.
 */
#include "FaultFiles.h"

#include "TempDir.h"

#include "intake/codecs/ImageFile.h"
#include "util/Bitmap.h"
#include "util/Sjis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace pendlar::test {
namespace {

namespace fs = std::filesystem;

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
    return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data +
           BigEndian(Crc32(type + data));
}

} // namespace

std::string GoodPage(int shade) {
    TempDir dir;
    Bitmap page(48, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x)
            page.SetPixel(x, y,
                          Rgb{static_cast<std::uint8_t>(shade), 180, static_cast<std::uint8_t>(x)});
    EXPECT_TRUE(SaveImageFile(page, dir.Sjis("page.png")));
    return ReadFile(dir.Path() / "page.png");
}

std::string DamagedPage() {
    const std::string whole = GoodPage(99);
    // Keeping half the bytes gives a file that opens like a valid PNG but ends partway.
    return whole.substr(0, whole.size() / 2);
}

std::string HugeClaimPage() {
    const std::string header =
        BigEndian(20000) + BigEndian(20000) + std::string("\x08\x02\0\0\0", 5);
    // An empty zlib stream: the pixels the header promises are not there.
    const std::string data("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    // The 8-byte signature plus three chunks, each with 12 bytes of framing around 13, 8 and 0
    // bytes of data, gives the 65 bytes the header mentions.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", data) +
           Chunk("IEND", "");
}

FolderContent ContentBelow(const fs::path& folder) {
    FolderContent content;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file())
            content[fs::relative(e.path(), folder).string()] = ReadFile(e.path());
    return content;
}

std::map<std::string, std::string> Digest(const FolderContent& content) {
    std::map<std::string, std::string> digest;
    for (const auto& [name, bytes] : content)
        digest[name] = std::to_string(bytes.size()) + " bytes #" +
                       std::to_string(std::hash<std::string>{}(bytes));
    return digest;
}

void WriteContent(const fs::path& folder, const FolderContent& content) {
    for (const auto& [name, bytes] : content)
        WriteFile(folder / name, bytes);
}

} // namespace pendlar::test
