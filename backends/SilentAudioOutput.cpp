/*
 * Keeps sounding voices in a map keyed by id and appends begins and ends to a history, so the
 * state now and the sequence so far can be read separately.
 */
#include "backends/SilentAudioOutput.h"

namespace wf {

void SilentAudioOutput::Begin(const AudioVoice& voice) {
    // A repeated id replaces the earlier voice, yet still adds a second Begin to the history.
    playing_[voice.id] = voice;
    history_.push_back({Event::Kind::Begin, voice.id, voice.clip ? voice.clip->name : std::string(),
                        voice.source});
}

void SilentAudioOutput::Advance(uint64_t id, double position) {
    if (const auto it = playing_.find(id); it != playing_.end()) {
        it->second.position = position;
    }
}

void SilentAudioOutput::End(uint64_t id) {
    const auto it = playing_.find(id);
    // An id that is not playing leaves no End event.
    if (it == playing_.end()) {
        return;
    }
    // Recorded before the erase, which invalidates the iterator the names come from.
    history_.push_back({Event::Kind::End, id,
                        it->second.clip ? it->second.clip->name : std::string(),
                        it->second.source});
    playing_.erase(it);
}

std::vector<AudioVoice> SilentAudioOutput::Playing() const {
    std::vector<AudioVoice> out;
    out.reserve(playing_.size());
    for (const auto& [id, voice] : playing_) {
        out.push_back(voice);
    }
    return out;
}

std::vector<std::string> SilentAudioOutput::PlayingClips() const {
    std::vector<std::string> out;
    for (const auto& [id, voice] : playing_) {
        out.push_back(voice.clip ? voice.clip->name : std::string());
    }
    return out;
}

}  // namespace wf
