#pragma once

#include <string>

#include "platform/AudioClip.h"

namespace wf {

// Decodes a WAV or Ogg Vorbis file into a clip named after the file's stem.
// Throws PlatformError naming the file when it is missing or cannot be decoded.
AudioClipPtr DecodeAudioFile(const std::string& path);

}  // namespace wf
