#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backends/SilentAudioOutput.h"
#include "platform/AudioClip.h"
#include "platform/Dropdown.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/TextLabel.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {

// The scene fixture with a silent sound device and helpers that watch a label over time.
class PlaybackFixture : public SceneFixture {
  protected:
    PlaybackFixture() { engine().GetServices().audio = &audio_; }
    ~PlaybackFixture() override { engine_.reset(); }

    double Now() { return engine().GetTime().time; }

    TextLabel& MakeLabel(const std::string& name, const std::string& text = "") {
        return MakeObject(name).AddComponent<TextLabel>(text);
    }
    Dropdown& MakeDropdown(const std::string& name, int selected) {
        auto& dropdown = MakeObject(name).AddComponent<Dropdown>();
        dropdown.SetSelectedIndex(selected);
        return dropdown;
    }

    // A change of a label's text, with the game time since `since` at which it was seen.
    struct Change {
        double at;
        std::string text;
    };
    // Steps frames for `seconds` and returns every change of the label's text.
    std::vector<Change> Watch(const TextLabel& label, double seconds, double since) {
        std::vector<Change> changes;
        std::string last = label.text;
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int f = 0; f < frames; ++f) {
            StepFrames(1);
            if (label.text != last) {
                last = label.text;
                changes.push_back({Now() - since, last});
            }
        }
        return changes;
    }

    // A clip of `seconds` length at a constant level (mono, 1000 samples a second).
    static AudioClipPtr MakeClip(const std::string& name, double seconds, float level = 0.5f) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        clip->sampleRate = 1000;
        clip->channels = 1;
        clip->samples.assign(static_cast<size_t>(seconds * 1000), level);
        return clip;
    }

    void WriteCacheFile(const std::string& relative, const std::string& text) {
        const std::string path = files_.CachePath() + "/" + relative;
        files_.CreateDirectories(path.substr(0, path.rfind('/')));
        files_.WriteText(path, text);
    }

    SilentAudioOutput audio_;
};

}  // namespace wf::test
