// Sound bytes as the content resources decode a narration clip (WAV or Ogg Vorbis). A
// file it cannot read is a PlatformError naming it; a clip it reads has a usable format
// and only finite samples, which is what the sound device mixes.
//
// The Ogg reader refuses a page whose checksum is wrong, and nearly every mutation breaks
// one; so an Ogg input is decoded as it is and once more with its pages' checksums set
// right, which lets mutations inside the pages reach the Vorbis decoder.

#include <ogg/ogg.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "backends/AudioDecoder.h"
#include "fuzz/FuzzCheck.h"
#include "platform/PlatformError.h"

using namespace wf;

namespace {

// The bytes with the checksum of every whole page at the start of them set right.
std::string WithPageChecksums(std::string bytes) {
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        const size_t header = 27 + size_t{data[at + 26]};
        if (at + header > bytes.size()) {
            break;
        }
        size_t body = 0;
        for (size_t k = 27; k < header; ++k) {
            body += data[at + k];
        }
        if (at + header + body > bytes.size()) {
            break;
        }
        ogg_page page{data + at, static_cast<long>(header), data + at + header,
                      static_cast<long>(body)};
        ogg_page_checksum_set(&page);
        at += header + body;
    }
    return bytes;
}

void Decode(const std::string& bytes) {
    const std::string path = "Narration/FUZ_en.ogg";
    AudioClipPtr clip;
    try {
        clip = DecodeAudioBytes(bytes, path);
    } catch (const PlatformError& e) {
        fuzz::Require(std::string(e.what()).find(path) != std::string::npos,
                      "a sound error does not name the file: " + std::string(e.what()));
        return;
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(fuzz::AsText(data, size));
    Decode(bytes);
    if (bytes.compare(0, 4, "OggS") == 0) {
        if (const std::string checked = WithPageChecksums(bytes); checked != bytes) {
            Decode(checked);
        }
    }
    return 0;
}
