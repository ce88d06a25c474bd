#include "intake/dicom/EncapsulatedFrame.h"

namespace pendlar {
namespace {

constexpr std::uint16_t kItemGroup = 0xFFFE;
constexpr std::uint16_t kItem = 0xE000;
constexpr std::uint16_t kSequenceEnd = 0xE0DD;

// JPEG, JPEG-LS and JPEG 2000 codestreams all end with the marker FF D9; a fragment of odd
// length is padded with one zero byte.
bool EndsCodestream(const std::vector<std::uint8_t>& bytes) {
    std::size_t n = bytes.size();
    if (n >= 3 && bytes[n - 1] == 0)
        --n;
    return n >= 2 && bytes[n - 2] == 0xFF && bytes[n - 1] == 0xD9;
}

} // namespace

bool ReadFirstFrame(dicom_file::Source& in, std::uint64_t start, int frames, FrameCodec codec,
                    std::uint64_t limit, std::vector<std::uint8_t>& out) {
    out.clear();
    in.LittleEndian = true;
    std::uint16_t group = 0, element = 0;
    std::uint32_t length = 0;
    if (!in.Seek(start) || !in.U16(group) || !in.U16(element) || !in.U32(length) ||
        group != kItemGroup || element != kItem || length % 4 != 0 || length > in.Left())
        return false;
    // Only the first two offsets matter; the table's first entry is always 0.
    std::uint32_t first = 0, second = 0;
    if (length >= 8 && !(in.U32(first) && in.U32(second)))
        return false;
    const bool bounded = length >= 8 && first == 0 && second > 0;
    if (!in.Skip(length >= 8 ? length - 8 : length))
        return false;

    const std::uint64_t fragmentsStart = in.Pos();
    for (;;) {
        if (bounded && in.Pos() - fragmentsStart >= second)
            break;
        // A missing sequence delimiter at the very end of the file costs nothing.
        if (in.Left() == 0 && !out.empty())
            break;
        if (!in.U16(group) || !in.U16(element) || !in.U32(length) || group != kItemGroup)
            return false;
        if (element == kSequenceEnd)
            break;
        if (element != kItem || length > in.Left() || length > limit - out.size())
            return false;
        const std::size_t at = out.size();
        out.resize(at + length);
        if (!in.Bytes(out.data() + at, length))
            return false;
        if (!bounded && frames > 1 && (codec == FrameCodec::Rle || EndsCodestream(out)))
            break;
    }
    return !out.empty();
}

} // namespace pendlar
