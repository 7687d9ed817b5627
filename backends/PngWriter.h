#pragma once

#include <string>

#include "platform/Picture.h"

namespace wf {

// Encodes pictures as PNG, fast enough for a screenshot of the camera to be saved in the
// frame after the shot: the rows are filtered (each by the cheaper of "sub" and "up" by the
// sum of its residuals) and compressed by a deflate encoder of its own that codes runs of
// a repeated byte and Huffman-codes the rest, block by block. A camera picture's grain
// leaves little for a general compressor to find but costs it its full search (zlib's
// fastest level takes four times as long on it as on a flat frame); runs are what a
// filtered screen picture repeats most, and finding them costs one look back a byte.
// The stream is a standard zlib stream in one IDAT chunk.
class PngWriter {
  public:
    // PNG bytes of `picture` (its rows bottom first, written top first). A picture whose
    // every alpha is 255 (a captured frame always is) is written as RGB: the same picture,
    // a quarter fewer bytes. Throws PlatformError for an empty picture or one with fewer
    // bytes than its size needs.
    static std::string Encode(const Picture& picture);
};

}  // namespace wf
