#pragma once

#include <cstdint>
#include <string>

#include "platform/AudioClip.h"

namespace wf {

// Far above any narration clip (a 16 kHz mono Ogg of our content is about 20 KB a minute);
// a bigger file is refused before it is read.
inline constexpr std::uintmax_t kMaxAudioFileBytes = 64u << 20;

// Decodes a WAV or Ogg Vorbis file into a clip named after the file's stem.
// Throws PlatformError naming the file when it is missing or cannot be decoded.
// Files larger than 64 MB or longer than ten minutes are refused, and so is an Ogg stream
// that is cut short, damaged, or decodes to another length than it declares.
AudioClipPtr DecodeAudioFile(const std::string& path);
// The same for bytes already read; `path` names them in messages and gives the clip's name.
AudioClipPtr DecodeAudioBytes(const std::string& bytes, const std::string& path);

}  // namespace wf
