#pragma once

#include <string>

#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// One story character of the scene: its narration clips by audio-language slot, its model
// and the narration source that the manager's last Play made for it.
struct Characters {
    std::string name;
    AudioClipPtr introClip;   // audio-language slot 0, and any slot above 3
    AudioClipPtr story1Clip;  // slot 1
    AudioClipPtr story2Clip;  // slot 2
    AudioClipPtr story3Clip;  // slot 3
    Ref<SceneObject> model;   // carries the animator that gets the talking triggers
    Ref<AudioSource> source;  // empty until the first Play
};

}  // namespace wf
