#pragma once

#include <cstdint>
#include <string>

#include "platform/Picture.h"

namespace wf {

// The one place where picture files become pictures. Pictures come from content folders
// and from anyone who hands the app a file, so the decoder is libspng, which is made for
// untrusted input, and only PNG is taken (the content's thumbnails are PNG). The size a
// file declares is checked against the limits below before any pixel is decoded, so a
// few hundred bytes cannot ask for gigabytes.
class PictureDecoder {
  public:
    // Far above any thumbnail or screen, far below what would exhaust memory.
    static constexpr uint32_t kMaxSide = 4096;
    static constexpr uint64_t kMaxPixels = 8u * 1024u * 1024u;

    // How the decoded pixels are laid out.
    enum class Layout {
        Natural,  // grey stays grey, colour stays RGB, anything with transparency is RGBA
        Rgba,     // always RGBA
    };

    // Decodes PNG bytes into a picture whose row 0 is the bottom row. Throws PlatformError
    // naming `name` when the bytes are not a PNG picture, are damaged, or declare a size
    // beyond the limits.
    static PicturePtr Decode(const std::string& bytes, const std::string& name,
                             Layout layout = Layout::Natural);

    // Whether the bytes start like a PNG file.
    static bool LooksLikePng(const std::string& bytes);
};

}  // namespace wf
