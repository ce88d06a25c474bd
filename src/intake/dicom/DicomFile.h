// Reading a DICOM file in small pieces at a tracked position, shared by the header walk
// and the frame readers. Every read is checked against the file's size first, so a length
// taken from the file can never make a read run past its end.
#pragma once

#include "intake/dicom/DicomImage.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace pendlar::dicom_file {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file read-only and tells its size; throws EDicomOpenError when it cannot.
FilePtr OpenForReading(const std::string& sjisPath, std::uint64_t* size);

class Source {
public:
    Source(std::FILE* f, std::uint64_t size) : f_(f), size_(size) {}

    std::uint64_t Pos() const { return pos_; }
    std::uint64_t Size() const { return size_; }
    std::uint64_t Left() const { return pos_ < size_ ? size_ - pos_ : 0; }
    bool LittleEndian = true;

    bool Seek(std::uint64_t pos);
    bool Skip(std::uint64_t n) { return n <= Left() && Seek(pos_ + n); }
    bool Bytes(void* out, std::size_t n);
    bool Bytes(std::string& out, std::size_t n) {
        out.resize(n);
        return Bytes(out.data(), n);
    }
    bool U16(std::uint16_t& v);
    bool U32(std::uint32_t& v);

private:
    std::FILE* f_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
};

} // namespace pendlar::dicom_file
