#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

namespace wf {

// A sound device that plays nothing but keeps track of what would be heard: the voices
// playing now and, in order, every clip that began and ended. Tests and headless runs
// read it.
class SilentAudioOutput : public AudioOutput {
  public:
    struct Event {
        enum class Kind { Begin, End };
        Kind kind = Kind::Begin;
        uint64_t id = 0;
        std::string clip;
        std::string source;
    };

    void Begin(const AudioVoice& voice) override;
    void Advance(uint64_t id, double position) override;
    void End(uint64_t id) override;

    // The voices playing now, oldest first.
    std::vector<AudioVoice> Playing() const;
    // Names of the clips playing now, oldest first.
    std::vector<std::string> PlayingClips() const;
    const std::vector<Event>& History() const { return history_; }

  private:
    std::map<uint64_t, AudioVoice> playing_;
    std::vector<Event> history_;
};

}  // namespace wf
