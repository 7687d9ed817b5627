// Sound bytes as the content resources decode a narration clip (WAV or Ogg Vorbis). A
// file it cannot read is a PlatformError naming it; a clip it reads has a usable format
// and only finite samples, which is what the sound device mixes.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "backends/AudioDecoder.h"
#include "fuzz/FuzzCheck.h"
#include "platform/PlatformError.h"

using namespace wf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = "Narration/FUZ_en.ogg";
    AudioClipPtr clip;
    try {
        clip = DecodeAudioBytes(std::string(fuzz::AsText(data, size)), path);
    } catch (const PlatformError& e) {
        fuzz::Require(std::string(e.what()).find(path) != std::string::npos,
                      "a sound error does not name the file: " + std::string(e.what()));
        return 0;
    }
    fuzz::Require(clip != nullptr, "a decoded clip is missing");
    fuzz::Require(clip->channels > 0 && clip->sampleRate > 0,
                  "a decoded clip has " + std::to_string(clip->channels) + " channels at " +
                      std::to_string(clip->sampleRate) + " Hz");
    fuzz::Require(clip->samples.size() % static_cast<size_t>(clip->channels) == 0,
                  "a decoded clip ends inside a frame");
    for (const float sample : clip->samples) {
        fuzz::Require(std::isfinite(sample), "a decoded clip holds a sample that is not finite");
    }
    return 0;
}
