#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/AudioOutput.h"

namespace wf {

// The desktop's sound device through SDL2: it mixes the voices the audio sources report
// into a stereo stream. Playback runs on SDL's audio thread from the clip's samples; the
// position the engine reports each frame pulls a voice back in step when the two drift
// apart (a paused or stepped game clock).
class SdlAudioOutput : public AudioOutput {
  public:
    // With `openDevice` false nothing is opened and Mix() is called by hand (tests).
    explicit SdlAudioOutput(bool openDevice = true, int sampleRate = 48000);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // False when the device could not be opened; Problem() says why.
    bool IsOpen() const { return device_ != 0; }
    const std::string& Problem() const { return problem_; }
    int SampleRate() const { return rate_; }

    void Begin(const AudioVoice& voice) override;
    void Advance(uint64_t id, double position) override;
    void End(uint64_t id) override;

    // Mixes `frames` stereo frames (interleaved left, right) into `out`, replacing it.
    void Mix(float* out, int frames);
    size_t VoiceCount() const;

    // Seconds a voice may drift from the engine's position before it is put back.
    static constexpr double kResyncSeconds = 0.15;

  private:
    struct Voice {
        AudioClipPtr clip;
        double position = 0.0;  // seconds
        float volume = 1.0f;
        bool loop = false;
    };

    mutable std::mutex mutex_;
    std::map<uint64_t, Voice> voices_;
    int rate_;
    uint32_t device_ = 0;
    std::string problem_;
};

}  // namespace wf
