#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wf {

// Decoded sound: interleaved float samples in -1..1.
struct AudioClip {
    std::string name;
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;

    size_t FrameCount() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    // Length in seconds.
    double Length() const {
        return sampleRate > 0 ? static_cast<double>(FrameCount()) / sampleRate : 0.0;
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace wf
