// One decoder of compressed DICOM frames on arbitrary bytes; FRAME_DECODER names it. The
// first six bytes give the frame the header would declare (columns and rows, 16 bits each
// little endian; a byte of flags: 1 colour, 2 sixteen bits allocated, 4 signed, 8 and 16
// the photometric interpretation; the bits stored), the rest is the codestream. A decoded
// frame must be exactly the declared size.
#include "intake/dicom/FrameDecoders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pendlar;
    if (size < 6)
        return 0;
    FrameLayout layout;
    layout.Columns = data[0] | (data[1] << 8);
    layout.Rows = data[2] | (data[3] << 8);
    // Large frames only make each run slow; the size checks do not depend on the size.
    if (layout.Columns > 512 || layout.Rows > 512)
        return 0;
    const unsigned flags = data[4];
    layout.Samples = (flags & 1) ? 3 : 1;
    layout.BitsAllocated = (flags & 2) ? 16 : 8;
    layout.Signed = (flags & 4) != 0;
    static const char* const kPhotometric[] = {"MONOCHROME2", "RGB", "YBR_FULL_422", "YBR_RCT"};
    layout.Photometric = kPhotometric[(flags >> 3) & 3];
    layout.BitsStored = data[5];
    DecodedFrame out;
    if (FRAME_DECODER(FrameBytes(data + 6, size - 6), layout, out) &&
        out.Samples.size() != layout.Bytes())
        std::abort();
    return 0;
}
