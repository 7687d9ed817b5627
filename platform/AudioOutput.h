#pragma once

#include <cstdint>
#include <string>

#include "platform/AudioClip.h"

namespace wf {

// One clip being played by an audio source, as the sound device sees it.
struct AudioVoice {
    uint64_t id = 0;
    AudioClipPtr clip;
    double position = 0.0;  // seconds into the clip
    float volume = 1.0f;
    bool loop = false;
    std::string source;  // path of the object that plays it
};

// The sound device. Audio sources tell it what starts, where each voice is and what stops;
// a device that mixes (a window preview) reads the clips from here, a silent one just
// keeps track.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // A source began playing a clip from `voice.position`.
    virtual void Begin(const AudioVoice& voice) = 0;
    // A playing voice moved on to `position` seconds (once a frame).
    virtual void Advance(uint64_t id, double position) = 0;
    // A voice stopped: its source stopped it, it reached the clip's end, or it went away.
    virtual void End(uint64_t id) = 0;
};

}  // namespace wf
