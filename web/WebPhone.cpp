#include "web/WebPhone.h"

#include <algorithm>
#include <cmath>

#include "app/LanguageCode.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/AudioSource.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/Permissions.h"
#include "platform/Preferences.h"
#include "platform/TextLabel.h"
#include "scenes/NarrationControls.h"
#include "web/devices/WebAudioOutput.h"
#include "web/devices/WebCamera.h"
#include "web/devices/WebCompass.h"
#include "web/devices/WebScreen.h"

extern "C" {
// web/js/phone.js
void wf_js_phone_listen(int tickMilliseconds);
int wf_js_phone_hidden();
// state 0: nothing plays (the lock screen shows nothing), 1 playing, 2 paused.
void wf_js_phone_media(const char* title, const char* artist, const char* storyId, int state);
// web/js/banners.js
void wf_js_banners_language(const char* code);
}

namespace wf {

namespace {

constexpr int kTickMilliseconds = 250;

// The talking character's audio source, when a narration plays.
AudioSource* TalkingSource(NarrationControls& controls) {
    if (controls.TalkingCharacter().empty() || !controls.manager) {
        return nullptr;
    }
    for (const Characters& entry : controls.manager->characters) {
        if (entry.name == controls.TalkingCharacter()) {
            AudioSource* source = entry.source.Get();
            return source != nullptr && source->IsPlaying() ? source : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

WebPhone::WebPhone(Engine& engine, Devices devices, std::function<void(double)> stepFor)
    : engine_(engine), devices_(devices), stepFor_(std::move(stepFor)) {
    wf_js_phone_listen(kTickMilliseconds);
    hidden_ = wf_js_phone_hidden() != 0;
}

void WebPhone::AfterFrame() {
    FollowDevices();
    FollowLanguage();
    FollowMediaSession();
}

void WebPhone::FollowDevices() {
    // A device asked for during this frame belongs to the scene that shows now (a scene
    // that has just been built asks in its first frame). Scenes count by their build
    // index: a story scene loaded again in place of itself keeps the camera it has (it
    // does not ask again for a camera that is granted).
    const int scene = engine_.CurrentSceneIndex();
    if (devices_.camera.Requests() != cameraRequests_) {
        cameraRequests_ = devices_.camera.Requests();
        cameraScene_ = scene;
        cameraStopped_ = false;
    }
    if (devices_.compass.Enables() != compassEnables_) {
        compassEnables_ = devices_.compass.Enables();
        compassScene_ = scene;
    }
    if (cameraScene_ != kNoScene && cameraScene_ != scene) {
        cameraScene_ = kNoScene;
        cameraStopped_ = false;
        devices_.camera.Stop();
    }
    if (compassScene_ != kNoScene && compassScene_ != scene) {
        compassScene_ = kNoScene;
        devices_.compass.SetEnabled(false);
        compassEnables_ = devices_.compass.Enables();
    }
    const bool storyShows = cameraScene_ != kNoScene;
    if (hidden_) {
        if (storyShows && !arSession_ && devices_.camera.Open()) {
            devices_.camera.Stop();
            cameraStopped_ = true;
        }
    } else if (cameraStopped_) {
        cameraStopped_ = false;
        if (storyShows && !arSession_ && !devices_.camera.IsRefused()) {
            devices_.camera.Request(kCameraPermission);
            cameraRequests_ = devices_.camera.Requests();
        }
    }
    devices_.compass.Suspend(hidden_);
    devices_.screen.SetAllowed(storyShows && !hidden_);
    // A pause holds game time for its narration only: a scene change, a narration that has
    // gone (its stop control) or another character's lets time run again.
    if (paused_ &&
        (engine_.SceneChangeCount() != pausedScene_ || devices_.audio.PlayingClips().empty() ||
         TalkingCharacter() != pausedCharacter_)) {
        Pause(false);
    }
}

void WebPhone::PageShown(bool shown) {
    if (shown == !hidden_) {
        return;
    }
    // The voice is the truth: the engine first steps on to where it is heard, then (while
    // hidden) keeps pace with the audio clock.
    if (shown) {
        FollowAudioClock();
        CatchUpToVoices();
        hidden_ = false;
    } else {
        CatchUpToVoices();
        hidden_ = true;
        lastClock_ = devices_.audio.Clock();
    }
    FollowDevices();
}

void WebPhone::BackgroundTick() {
    if (hidden_) {
        FollowAudioClock();
    }
}

void WebPhone::FollowAudioClock() {
    const double now = devices_.audio.Clock();
    const double last = lastClock_;
    lastClock_ = now;
    // Without a running audio context (no touch yet, a suspended or paused one) nothing
    // is heard, and the engine stands still as the page does.
    if (now < 0.0 || last < 0.0 || arSession_) {
        return;
    }
    const double seconds = std::min(now - last, kLongestCatchUp);
    if (seconds > 0.0 && std::isfinite(seconds)) {
        stepFor_(seconds);
    }
}

void WebPhone::CatchUpToVoices() {
    if (arSession_) {
        return;
    }
    const double lead = std::min(devices_.audio.Lead(), kLongestCatchUp);
    // Less than a frame apart is in step already.
    if (lead > 1.0 / 60.0) {
        stepFor_(lead);
    }
}

void WebPhone::FollowLanguage() {
    Preferences& prefs = engine_.Prefs();
    std::string code =
        prefs.HasKey(kLanguagePreference) ? prefs.GetString(kLanguagePreference) : "";
    if (!IsLanguageCode(code)) {
        code = "en";
    }
    if (code != language_) {
        language_ = code;
        wf_js_banners_language(language_.c_str());
    }
}

void WebPhone::FollowMediaSession() {
    auto* controls = Narration();
    AudioSource* source = controls != nullptr ? TalkingSource(*controls) : nullptr;
    std::string title;
    std::string artist;
    std::string id;
    if (source != nullptr) {
        if (SceneObject* card = engine_.FindObject("Canvas/StoryCard")) {
            if (auto* spawner = card->GetComponent<StoryUISpawner>()) {
                title = spawner->storyName ? spawner->storyName->Text() : "";
                artist = spawner->characterName ? spawner->characterName->Text() : "";
                if (spawner->story && StoryUISpawner::IsSafeThumbnailId(spawner->story->StoryId)) {
                    id = spawner->story->StoryId;
                }
            }
        }
        if (title.empty()) {
            title = controls->TalkingCharacter();
        }
    }
    const int state = source == nullptr ? 0 : paused_ ? 2 : 1;
    std::string key = state == 0 ? "" : title + '\n' + artist + '\n' + id;
    if (state != mediaState_ || key != mediaKey_) {
        mediaState_ = state;
        mediaKey_ = std::move(key);
        wf_js_phone_media(title.c_str(), artist.c_str(), id.c_str(), state);
    }
}

void WebPhone::Pause(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    pausedScene_ = engine_.SceneChangeCount();
    pausedCharacter_ = paused ? TalkingCharacter() : std::string();
    engine_.SetTimeScale(paused ? 0.0f : 1.0f);
    devices_.audio.SetPaused(paused);
    lastClock_ = devices_.audio.Clock();
    FollowMediaSession();
}

bool WebPhone::PressNarrationControl(const std::string& character, bool stop) {
    auto* controls = Narration();
    if (controls == nullptr || character.empty()) {
        return false;
    }
    for (const NarrationControls::Slot& slot : controls->slots) {
        if (slot.character != character) {
            continue;
        }
        const Ref<Button>& control = stop ? slot.stop : slot.talk;
        if (!control) {
            return false;
        }
        engine_.QueueInput([this, control] {
            if (control) {
                control->onPress.Invoke(engine_.GetLog());
            }
        });
        return true;
    }
    return false;
}

NarrationControls* WebPhone::Narration() const {
    // Looked up once per scene: the story scene builds its controls with the scene.
    if (engine_.SceneChangeCount() != narrationScene_) {
        narrationScene_ = engine_.SceneChangeCount();
        narration_ = Ref<NarrationControls>(engine_.FindFirst<NarrationControls>(true));
    }
    return narration_.Get();
}

std::string WebPhone::TalkingCharacter() const {
    auto* controls = Narration();
    return controls != nullptr ? controls->TalkingCharacter() : std::string();
}

double WebPhone::NarrationPosition() const {
    auto* controls = Narration();
    AudioSource* source = controls != nullptr ? TalkingSource(*controls) : nullptr;
    return source != nullptr ? source->PlayPosition() : -1.0;
}

void WebPhone::MediaAction(Action action) {
    switch (action) {
        case Action::Play:
            Pause(false);
            break;
        case Action::Pause:
            if (NarrationPosition() >= 0.0) {
                Pause(true);
            }
            break;
        case Action::Stop:
            Pause(false);
            if (PressNarrationControl(TalkingCharacter(), true)) {
                stepFor_(kCatchUpStep);
            }
            break;
        case Action::SeekBackward: {
            // The narration's subtitles and talking run forward only: it is told again
            // from its start, and the scene is stepped on to 10 s before where it was.
            const double position = NarrationPosition();
            const std::string talking = TalkingCharacter();
            if (position < 0.0) {
                break;
            }
            const bool wasPaused = paused_;
            Pause(false);
            if (PressNarrationControl(talking, true)) {
                stepFor_(kCatchUpStep);
            }
            if (PressNarrationControl(talking, false)) {
                stepFor_(kCatchUpStep);
            }
            const double target = position - kSeekBackSeconds - kCatchUpStep;
            if (target > 0.0) {
                stepFor_(target);
            }
            if (wasPaused && NarrationPosition() >= 0.0) {
                Pause(true);
            }
            break;
        }
    }
}

void WebPhone::ARSession(bool running) {
    arSession_ = running;
    if (running) {
        cameraStopped_ = false;
    }
}

}  // namespace wf
