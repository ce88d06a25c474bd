/*
 * Opens a DICOM file and reads it through Source, which keeps its own position and the file's size
 * and refuses any seek or read that would pass the end. Integers are assembled from single bytes
 * in the order that LittleEndian selects at the time of the read.
 */
#include "intake/dicom/DicomFile.h"

#include "util/FileSystem.h"

#include <cerrno>
#include <cstring>

namespace pendlar::dicom_file {

FilePtr OpenForReading(const std::string& sjisPath, std::uint64_t* size) {
    std::FILE* f = std::fopen(FsPath(sjisPath).c_str(), "rb");
    if (!f)
        throw EDicomOpenError("Cannot open file \"" + sjisPath + "\". " + std::strerror(errno));
    // The handle is owned before the next check, so a throw from the failed seek closes it.
    FilePtr file(f);
    if (fseeko(f, 0, SEEK_END) != 0)
        throw EDicomOpenError("Cannot open file \"" + sjisPath + "\". " + std::strerror(errno));
    // A negative ftello result counts as size 0, so every later read is refused; the file is
    // rewound before it is returned.
    off_t end = ftello(f);
    *size = end < 0 ? 0 : static_cast<std::uint64_t>(end);
    fseeko(f, 0, SEEK_SET);
    return file;
}

bool Source::Seek(std::uint64_t pos) {
    if (pos > size_ || fseeko(f_, static_cast<off_t>(pos), SEEK_SET) != 0)
        return false;
    pos_ = pos;
    return true;
}

bool Source::Bytes(void* out, std::size_t n) {
    // Checking n against Left() first means a length taken from the file that exceeds what remains
    // fails without reading.
    if (n > Left() || std::fread(out, 1, n, f_) != n)
        return false;
    pos_ += n;
    return true;
}

bool Source::U16(std::uint16_t& v) {
    unsigned char b[2];
    if (!Bytes(b, 2))
        return false;
    // E.g. bytes 0x34 0x12 give 0x1234 in little-endian order and 0x3412 in big-endian order.
    v = LittleEndian ? static_cast<std::uint16_t>(b[0] | (b[1] << 8))
                     : static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool Source::U32(std::uint32_t& v) {
    unsigned char b[4];
    if (!Bytes(b, 4))
        return false;
    v = LittleEndian ? (b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24))
                     : ((std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
    return true;
}

} // namespace pendlar::dicom_file
