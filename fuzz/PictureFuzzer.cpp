// Picture bytes as the content resources decode a thumbnail. A picture it cannot read,
// or one too large to be a thumbnail, is a PlatformError naming it; one it reads is whole.

#include <cstddef>
#include <cstdint>

#include "backends/ContentResources.h"
#include "fuzz/FuzzCheck.h"
#include "platform/PlatformError.h"

using namespace wf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = "Thumbnail/FUZ01.png";
    PicturePtr picture;
    try {
        picture = ContentResources::DecodePicture(std::string(fuzz::AsText(data, size)), name);
    } catch (const PlatformError& e) {
        fuzz::Require(std::string(e.what()).find(name) != std::string::npos,
                      "a picture error does not name the picture: " + std::string(e.what()));
        return 0;
    }
    fuzz::Require(picture != nullptr && !picture->Empty(), "a decoded picture is empty");
    fuzz::Require(
        picture->bytes.size() == picture->RowBytes() * static_cast<size_t>(picture->height),
        "a decoded picture's bytes do not match its size");
    // Touch the corners, as a texture upload would read them.
    volatile uint8_t sum = *picture->Pixel(0, 0);
    sum = sum + *picture->Pixel(picture->width - 1, picture->height - 1);
    (void)sum;
    return 0;
}
