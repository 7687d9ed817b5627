#pragma once

#include <cstdint>

#include "platform/AudioClip.h"
#include "platform/Component.h"

namespace wf {

// Plays a clip. The play position advances with game time and the source stops by itself
// at the clip's end (unless it loops). The sound device, when the engine has one, is told
// what starts and stops; without one the source still keeps time, so headless runs and
// tests see the same playing state.
class AudioSource : public Component {
  public:
    AudioClipPtr clip;
    float volume = 1.0f;
    bool loop = false;

    // Plays the clip from its start (again from the start when it already plays). Throws
    // when there is no clip.
    void Play();
    // Stops and rewinds; nothing happens when it is not playing.
    void Stop();

    bool IsPlaying() const { return playing_; }
    // Seconds into the clip.
    double PlayPosition() const { return position_; }

  protected:
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void EndVoice();

    bool playing_ = false;
    double position_ = 0.0;
    uint64_t voice_ = 0;
};

}  // namespace wf
