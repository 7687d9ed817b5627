/*
 * Mixes the voices the engine reports into one stereo float stream, which SDL pulls from its own
 * thread through the callback. Begin, Advance and End change the voice map on the caller's side
 * while Mix reads it and moves each position on, so they share one mutex. Positions are in
 * seconds, which lets clips of different sample rates play at the device's rate.
 */
#include "desktop/devices/SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace wf {

namespace {
void Callback(void* self, Uint8* stream, int bytes) {
    // A stereo frame is two floats, 8 bytes, so a buffer of 8192 bytes asks for 1024 frames.
    static_cast<SdlAudioOutput*>(self)->Mix(reinterpret_cast<float*>(stream),
                                            bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

SdlAudioOutput::SdlAudioOutput(bool openDevice, int sampleRate) : rate_(sampleRate) {
    if (!openDevice) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem_ = SDL_GetError();
        return;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        problem_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // Set before playback starts, because Mix() derives its time step from it on the audio thread.
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        // Closing comes first: once it returns, the callback no longer uses this object.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::Begin(const AudioVoice& voice) {
    // Mix() relies on this check: it dereferences the clip and takes channels - 1 as an unsigned
    // index.
    if (!voice.clip || voice.clip->sampleRate <= 0 || voice.clip->channels <= 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    voices_[voice.id] = {voice.clip, std::max(0.0, voice.position), voice.volume, voice.loop};
}

void SdlAudioOutput::Advance(uint64_t id, double position) {
    std::lock_guard lock(mutex_);
    const auto it = voices_.find(id);
    // With a voice at 2.00 s, a report of 2.10 leaves it alone and 2.20 moves it; small
    // corrections would be heard as jumps.
    if (it != voices_.end() && std::abs(it->second.position - position) > kResyncSeconds) {
        it->second.position = std::max(0.0, position);
    }
}

void SdlAudioOutput::End(uint64_t id) {
    std::lock_guard lock(mutex_);
    voices_.erase(id);
}

size_t SdlAudioOutput::VoiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void SdlAudioOutput::Mix(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard lock(mutex_);
    const double step = 1.0 / rate_;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        const AudioClip& clip = *v.clip;
        const size_t count = clip.FrameCount();
        const auto channels = static_cast<size_t>(clip.channels);
        bool finished = count == 0;
        for (int f = 0; f < frames && !finished; ++f) {
            double at = v.position * clip.sampleRate;
            if (at >= static_cast<double>(count)) {
                if (!v.loop) {
                    finished = true;
                    break;
                }
                // Keeps the overshoot, so a 2 s loop at 2.01 s goes on from 0.01 s.
                v.position = std::fmod(v.position, clip.Length());
                at = v.position * clip.sampleRate;
            }
            // Linear interpolation between the two nearest frames of the clip.
            const auto i0 = static_cast<size_t>(at);
            // The last frame has no successor and blends with itself.
            const size_t i1 = std::min(i0 + 1, count - 1);
            const auto t = static_cast<float>(at - static_cast<double>(i0));
            auto sample = [&](size_t frame, size_t channel) {
                // A mono clip gives its one channel to both sides; channels past the second are
                // not heard.
                return clip.samples[frame * channels + std::min(channel, channels - 1)];
            };
            for (size_t c = 0; c < 2; ++c) {
                const float s = sample(i0, c) + (sample(i1, c) - sample(i0, c)) * t;
                out[2 * f + static_cast<int>(c)] += s * v.volume;
            }
            v.position += step;
        }
        // A voice that reached its end stays silent until the engine ends it.
        it = std::next(it);
    }
    // Clamped only after all voices are summed: two at 0.8 make 1.6, cut to 1.
    for (int i = 0; i < 2 * frames; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

}  // namespace wf
