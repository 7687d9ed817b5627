#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

namespace wf {

// The sound device of the web: each voice is a Web Audio buffer source playing the clip's
// samples (decoded by the app, as on the desktop), with its own gain for the volume.
// Browsers let a page make sound only after the user has touched it, so the audio context
// is made (or resumed) at the first touch, click or key; voices that begin before that are
// kept and start at the position the engine has reached by then. The browser plays on its
// own clock; each frame's position puts a voice back in step when the two drift apart by
// more than kResyncSeconds (a hidden page, a paused or stepped game clock).
//
// Each clip's samples are copied to the page once, the first time a voice plays it, and
// dropped there when the clip is gone.
class WebAudioOutput : public AudioOutput {
  public:
    static constexpr double kResyncSeconds = 0.15;

    WebAudioOutput();
    ~WebAudioOutput() override;
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    void Begin(const AudioVoice& voice) override;
    void Advance(uint64_t id, double position) override;
    void End(uint64_t id) override;

    // Names of the clips playing now, oldest voice first.
    std::vector<std::string> PlayingClips() const;
    // Whether the browser plays sound yet (the first touch has come).
    bool Audible() const;
    // The audio context's clock in seconds, or a negative number while it does not run
    // (before the first touch, while suspended). It goes on while the page is hidden.
    double Clock() const;
    // Seconds the browser has played past the positions the engine last gave (the most of
    // any voice that does not loop; 0 when none is ahead).
    double Lead() const;
    // Holds every voice where it is (the context is suspended) or lets them go on.
    void SetPaused(bool paused);

  private:
    struct SentClip {
        std::weak_ptr<const AudioClip> clip;
        int id = 0;
    };
    // The page's id of the clip, sending its samples the first time.
    int ClipId(const AudioClipPtr& clip);

    std::map<const AudioClip*, SentClip> clips_;
    std::map<uint64_t, std::string> playing_;
    int nextClip_ = 1;
};

}  // namespace wf
