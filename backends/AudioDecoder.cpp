#include "backends/AudioDecoder.h"

#include "platform/PlatformError.h"

namespace wf {

// Placeholder until the decoder lands.
AudioClipPtr DecodeAudioFile(const std::string& path) {
    throw PlatformError("Audio decoding is not available for \"" + path + "\"");
}

}  // namespace wf
