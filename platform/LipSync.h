#pragma once

#include <string>

#include "platform/AnimatedModel.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Moves a character's mouth with the sound it follows: every frame it measures the
// loudness (RMS) of the followed clip around its play position and opens the mouth by
// that much, as the mouth object's vertical scale between `closedScale` and `openScale`,
// and, on a character drawn from a model, as the weight of the model's `morphTarget`.
//
// It follows `source` when that is set; otherwise the newest playing audio source on
// `sourceObject` (narration sources are added afresh for every clip, so a fixed reference
// would go stale).
class LipSync : public Component {
  public:
    Ref<AudioSource> source;
    Ref<SceneObject> sourceObject;
    Ref<SceneObject> mouth;
    Ref<AnimatedModel> model;
    std::string morphTarget = "MouthOpen";
    float closedScale = 0.1f;
    float openScale = 1.0f;
    // Loudness times gain gives the opening, limited to 0..1 (speech peaks near 0.25 RMS).
    float gain = 4.0f;
    // Seconds of sound measured around the play position.
    float windowSeconds = 0.05f;

    // Silences the source it follows and closes the mouth.
    void Stop();

    // How far the mouth is open, 0 to 1.
    float Opening() const { return opening_; }
    // The source it follows now, or nullptr.
    AudioSource* Followed() const;

    // Root mean square of the clip's samples (all channels) in the window centred on
    // `position` seconds; 0 outside the clip.
    static float Loudness(const AudioClip& clip, double position, double window);

  protected:
    void OnUpdate() override;
    void OnDisable() override;

  private:
    void SetOpening(float opening);

    float opening_ = 0.0f;
};

}  // namespace wf
