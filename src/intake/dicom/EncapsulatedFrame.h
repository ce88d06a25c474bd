// The compressed bytes of the first frame of encapsulated pixel data.
//
// Encapsulated pixel data is a sequence of items (tag FFFE,E000 and a 32-bit length, little
// endian) ended by a sequence delimiter (FFFE,E0DD): the first item is the basic offset
// table (the offset of each frame's first fragment, counted from the first fragment, or
// empty), every further item a fragment of a frame. Every length is checked against the
// file before it is followed.
#pragma once

#include "intake/dicom/DicomFile.h"
#include "intake/dicom/FrameDecoders.h"

#include <cstdint>
#include <vector>

namespace pendlar {

// Gathers the fragments of frame 1 from the items starting at `start` (right after the
// pixel data element's length) into `out`. Frame 1 ends where the offset table puts frame
// 2; without such an entry, a single-frame file's frame is every fragment, and a frame of a
// multi-frame file ends with the fragment that ends its codestream (an RLE frame is one
// fragment). False when the items are malformed, run past the file or give more than
// `limit` bytes, or when frame 1 has no bytes.
bool ReadFirstFrame(dicom_file::Source& in, std::uint64_t start, int frames, FrameCodec codec,
                    std::uint64_t limit, std::vector<std::uint8_t>& out);

} // namespace pendlar
