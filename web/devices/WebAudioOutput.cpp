#include "web/devices/WebAudioOutput.h"

#include <algorithm>
#include <cmath>

extern "C" {
void wf_js_audio_init(double resyncSeconds);
void wf_js_audio_clip(int clip, const float* samples, int frames, int channels, int sampleRate);
void wf_js_audio_forget_clip(int clip);
void wf_js_audio_begin(double voice, int clip, double position, double volume, int loop);
void wf_js_audio_advance(double voice, double position);
void wf_js_audio_end(double voice);
int wf_js_audio_running();
double wf_js_audio_clock();
void wf_js_audio_pause(int paused);
double wf_js_audio_lead();
}

namespace wf {

namespace {
// Voice ids travel to the page as numbers, which hold integers exactly up to 2^53.
double VoiceNumber(uint64_t id) {
    return static_cast<double>(id);
}
}  // namespace

WebAudioOutput::WebAudioOutput() {
    wf_js_audio_init(kResyncSeconds);
}

WebAudioOutput::~WebAudioOutput() {
    for (const auto& [id, clip] : playing_) {
        wf_js_audio_end(VoiceNumber(id));
    }
    for (const auto& [raw, sent] : clips_) {
        wf_js_audio_forget_clip(sent.id);
    }
}

int WebAudioOutput::ClipId(const AudioClipPtr& clip) {
    // Clips that are gone free their copy in the page; a new clip may have taken the
    // address of a gone one, so an entry counts only while its clip is alive.
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (it->second.clip.expired()) {
            wf_js_audio_forget_clip(it->second.id);
            it = clips_.erase(it);
        } else {
            ++it;
        }
    }
    if (const auto it = clips_.find(clip.get()); it != clips_.end()) {
        return it->second.id;
    }
    const int id = nextClip_++;
    wf_js_audio_clip(id, clip->samples.data(), static_cast<int>(clip->FrameCount()), clip->channels,
                     clip->sampleRate);
    clips_[clip.get()] = {clip, id};
    return id;
}

void WebAudioOutput::Begin(const AudioVoice& voice) {
    const AudioClipPtr& clip = voice.clip;
    // Web Audio buffers take 8 to 96 kHz at least; nothing else is a clip to play.
    if (!clip || clip->channels <= 0 || clip->channels > 32 || clip->sampleRate < 8000 ||
        clip->sampleRate > 384000 || clip->FrameCount() == 0) {
        return;
    }
    const double position = std::isfinite(voice.position) ? std::max(0.0, voice.position) : 0.0;
    const double volume = std::isfinite(voice.volume) ? std::max(0.0f, voice.volume) : 1.0;
    wf_js_audio_begin(VoiceNumber(voice.id), ClipId(clip), position, volume, voice.loop ? 1 : 0);
    playing_[voice.id] = clip->name;
}

void WebAudioOutput::Advance(uint64_t id, double position) {
    if (playing_.count(id) != 0 && std::isfinite(position)) {
        wf_js_audio_advance(VoiceNumber(id), std::max(0.0, position));
    }
}

void WebAudioOutput::End(uint64_t id) {
    if (playing_.erase(id) != 0) {
        wf_js_audio_end(VoiceNumber(id));
    }
}

std::vector<std::string> WebAudioOutput::PlayingClips() const {
    std::vector<std::string> names;
    for (const auto& [id, name] : playing_) {
        names.push_back(name);
    }
    return names;
}

bool WebAudioOutput::Audible() const {
    return wf_js_audio_running() != 0;
}

double WebAudioOutput::Clock() const {
    return wf_js_audio_clock();
}

double WebAudioOutput::Lead() const {
    const double lead = wf_js_audio_lead();
    return std::isfinite(lead) ? std::max(0.0, lead) : 0.0;
}

void WebAudioOutput::SetPaused(bool paused) {
    wf_js_audio_pause(paused ? 1 : 0);
}

}  // namespace wf
