#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Ref.h"

namespace wf {

class Engine;
class NarrationControls;
class WebAudioOutput;
class WebCamera;
class WebCompass;
class WebScreen;

// What makes the page behave as a phone's app, between the engine's frames:
//
// - The camera, the compass and the screen's wake lock belong to the scene that asked for
//   them (the story scene): they stop when that scene ends, and while the page is hidden,
//   and start again when it comes back if their scene still shows. An AR session owns
//   the camera while it runs.
// - While the page is hidden the browser gives no animation frames but the narration goes
//   on: the audio context's clock is then the engine's clock. A timer of the page steps
//   the engine to it while hidden, and coming back catches up to it, so that the
//   subtitles and the lip-sync are where the voice is, and the voice never jumps back.
// - The lock screen's controls (Media Session): the story and its character while a
//   narration plays; play and pause hold the whole scene (game time and every voice),
//   stop presses the talking character's stop control, and "back 10 s" tells the
//   narration again from 10 seconds earlier.
// - The page's banners speak the app's language.
class WebPhone {
  public:
    struct Devices {
        WebCamera& camera;
        WebCompass& compass;
        WebScreen& screen;
        WebAudioOutput& audio;
    };
    // Media Session actions, as the page sends them.
    enum class Action { Play = 0, Pause = 1, Stop = 2, SeekBackward = 3 };
    static constexpr double kSeekBackSeconds = 10.0;
    // Game time is caught up in steps of at most this, and by at most kLongestCatchUp at a
    // time (a page frozen for longer does not hang the phone when it comes back).
    static constexpr double kCatchUpStep = 0.25;
    static constexpr double kLongestCatchUp = 600.0;

    // `stepFor` runs the engine's frames for that many seconds of real time.
    WebPhone(Engine& engine, Devices devices, std::function<void(double)> stepFor);

    // After each engine frame.
    void AfterFrame();
    // The page was hidden (screen off, another tab or app) or shown again.
    void PageShown(bool shown);
    bool Hidden() const { return hidden_; }
    // The page's timer while hidden: the engine follows the audio clock.
    void BackgroundTick();
    void MediaAction(Action action);
    // A WebXR session started or ended (it takes the camera while it runs).
    void ARSession(bool running);

    bool Paused() const { return paused_; }

  private:
    void FollowDevices();
    void FollowAudioClock();
    void CatchUpToVoices();
    void FollowLanguage();
    void FollowMediaSession();
    void Pause(bool paused);
    // A character's "Talk" or "Stop" control, pressed in the next frame's input.
    bool PressNarrationControl(const std::string& character, bool stop);
    std::string TalkingCharacter() const;
    NarrationControls* Narration() const;
    double NarrationPosition() const;

    Engine& engine_;
    Devices devices_;
    std::function<void(double)> stepFor_;

    bool hidden_ = false;
    bool arSession_ = false;
    double lastClock_ = -1.0;

    // The scene (by its build index) that last asked for each device.
    static constexpr int kNoScene = -1;
    int cameraScene_ = kNoScene;
    int compassScene_ = kNoScene;
    uint64_t cameraRequests_ = 0;
    uint64_t compassEnables_ = 0;
    bool cameraStopped_ = false;  // stopped by this host, to be opened again

    bool paused_ = false;
    uint64_t pausedScene_ = 0;
    std::string pausedCharacter_;

    mutable Ref<NarrationControls> narration_;
    mutable uint64_t narrationScene_ = 0;

    std::string language_;
    std::string mediaKey_;  // what the lock screen shows now; empty: nothing
    int mediaState_ = -1;
};

}  // namespace wf
