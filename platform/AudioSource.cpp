/*
 * Keeps a clip's play position in step with game time and mirrors it to the sound device, if there
 * is one. Each Play opens a voice under a new id, OnUpdate reports its position, and EndVoice
 * closes it.
 */
#include "platform/AudioSource.h"

#include <atomic>
#include <cmath>

#include "platform/AudioOutput.h"
#include "platform/Engine.h"

namespace wf {

namespace {
AudioOutput* OutputOf(const Component& c) {
    return c.HasEngine() ? c.GetEngine().GetServices().audio : nullptr;
}

uint64_t NextVoiceId() {
    // Shared by all sources and starting at 1, so 0 is left for a source that has not played yet.
    static std::atomic<uint64_t> next{1};
    return next++;
}
}  // namespace

void AudioSource::Play() {
    if (!clip) {
        throw PlatformError("The audio source on \"" + Owner().Path() + "\" has no clip to play");
    }
    // Ends the old voice while `voice_` still holds its id; after the new id is drawn the device
    // could not be told.
    EndVoice();
    playing_ = true;
    position_ = 0.0;
    voice_ = NextVoiceId();
    if (AudioOutput* out = OutputOf(*this)) {
        out->Begin(AudioVoice{voice_, clip, 0.0, volume, loop, Owner().Path()});
    }
}

void AudioSource::Stop() {
    EndVoice();
    position_ = 0.0;
}

void AudioSource::EndVoice() {
    // Makes repeated stops harmless: being disabled and then destroyed sends the device one End.
    if (!playing_) {
        return;
    }
    playing_ = false;
    if (AudioOutput* out = OutputOf(*this)) {
        out->End(voice_);
    }
}

void AudioSource::OnUpdate() {
    if (!playing_) {
        return;
    }
    // The voice moves on by itself: lip-sync and subtitles follow it frame by frame.
    if (GetEngine().GetTime().timeScale > 0.0f) {
        GetEngine().RequestFrame();
    }
    position_ += GetEngine().GetTime().deltaTime;
    const double length = clip ? clip->Length() : 0.0;
    if (position_ >= length) {
        if (loop && length > 0.0) {
            // Keeps the overshoot so a loop does not drift: at 2.03 seconds in a 2 second clip it
            // goes on from 0.03. A missing or empty clip has length 0 and stops even when looping.
            position_ = std::fmod(position_, length);
        } else {
            Stop();
            return;
        }
    }
    if (AudioOutput* out = OutputOf(*this)) {
        out->Advance(voice_, position_);
    }
}

// A source that is switched off or hidden goes quiet, as a device's would.
void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace wf
