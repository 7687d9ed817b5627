#pragma once

#include <span>
#include <string>
#include <vector>

namespace wf {

class ModelPose;

// A named animation of a model's nodes: channels that each move one property of one node
// (its translation, rotation, scale, or the weights of its mesh's morph targets) along
// keys in time. A clip loops over its duration, the time of its last key.
class AnimationClip {
  public:
    enum class Path { Translation, Rotation, Scale, Weights };
    enum class Interpolation { Linear, Step, CubicSpline };

    struct Channel {
        int node = 0;
        Path path = Path::Translation;
        Interpolation interpolation = Interpolation::Linear;
        // Key times in seconds, not decreasing.
        std::vector<float> times;
        // `width` numbers per key (3 for a translation or scale, 4 for a rotation quaternion
        // x, y, z, w, the morph target count for weights); a cubic spline stores three
        // groups per key: the in-tangent, the value and the out-tangent.
        std::vector<float> values;
        size_t width = 3;
    };

    std::string name;
    std::vector<Channel> channels;
    float duration = 0.0f;

    // The channel's value at `time` seconds (clamped to its keys) into `out` (`width`
    // numbers). A rotation is interpolated along the shorter arc and comes out of unit
    // length.
    static void Sample(const Channel& channel, float time, std::span<float> out);
    // Sets what the clip moves in `pose` to its values at `time`, wrapped into the clip's
    // duration, so that the clip loops.
    void Apply(float time, ModelPose& pose) const;
    // The time in [0, duration) that `time` loops to; 0 for a clip without duration.
    float Wrap(float time) const;
};

}  // namespace wf
