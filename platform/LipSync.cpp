/*
 * Drives a mouth from the sound being played. Each update picks a source, measures the clip around
 * its play position and passes the loudness times gain to SetOpening, which limits it and moves
 * both the mouth object and the model's morph target. Silence, disabling and Stop all go through
 * SetOpening with 0, so the two stay in step.
 */
#include "platform/LipSync.h"

#include <algorithm>
#include <cmath>

namespace wf {

AudioSource* LipSync::Followed() const {
    // A fixed source is returned even when it is silent, which is why OnUpdate checks IsPlaying
    // again.
    if (source) {
        return source.Get();
    }
    SceneObject* object = sourceObject.Get();
    if (object == nullptr) {
        return nullptr;
    }
    const auto& components = object->Components();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        auto* s = dynamic_cast<AudioSource*>(it->get());
        if (s != nullptr && !s->Destroyed() && s->IsPlaying()) {
            return s;
        }
    }
    return nullptr;
}

float LipSync::Loudness(const AudioClip& clip, double position, double window) {
    const size_t frames = clip.FrameCount();
    if (frames == 0 || clip.sampleRate <= 0) {
        return 0.0f;
    }
    const double half = std::max(window, 0.0) / 2.0;
    const double first = std::floor((position - half) * clip.sampleRate);
    const double last = std::ceil((position + half) * clip.sampleRate);
    // Clamped before the cast, as a negative double has no valid size_t value. At 8000 Hz,
    // position 0.125 and window 0.5 give frames -1000 to 3000, cut to 0 to 3000.
    const size_t begin = static_cast<size_t>(std::clamp(first, 0.0, static_cast<double>(frames)));
    const size_t end = static_cast<size_t>(std::clamp(last, 0.0, static_cast<double>(frames)));
    if (end <= begin) {
        return 0.0f;
    }
    const size_t channels = static_cast<size_t>(clip.channels);
    double sum = 0.0;
    for (size_t i = begin * channels; i < end * channels; ++i) {
        sum += static_cast<double>(clip.samples[i]) * clip.samples[i];
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>((end - begin) * channels)));
}

void LipSync::SetOpening(float opening) {
    opening_ = std::clamp(opening, 0.0f, 1.0f);
    if (SceneObject* m = mouth.Get()) {
        glm::vec3 scale = m->LocalScale();
        // With the default scales, a loudness of 0.125 times gain 4 opens to 0.5 and gives a
        // height of 0.55.
        scale.y = closedScale + (openScale - closedScale) * opening_;
        m->SetLocalScale(scale);
    }
    if (AnimatedModel* m = model.Get()) {
        m->SetMorphWeight(morphTarget, opening_);
    }
}

void LipSync::OnUpdate() {
    AudioSource* followed = Followed();
    if (followed == nullptr || !followed->IsPlaying() || !followed->clip) {
        SetOpening(0.0f);
        return;
    }
    SetOpening(Loudness(*followed->clip, followed->PlayPosition(), windowSeconds) * gain);
}

void LipSync::OnDisable() {
    SetOpening(0.0f);
}

void LipSync::Stop() {
    if (AudioSource* followed = Followed()) {
        followed->Stop();
    }
    SetOpening(0.0f);
}

}  // namespace wf
