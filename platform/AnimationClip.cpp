/*
 * Turns keyed channels into node properties of a pose at a given time. Apply wraps the time into
 * the clip once, then has Sample evaluate each channel whose node and width fit the pose, so
 * everything the clip does not move keeps the value the caller left there. Sample clamps to the
 * first and last key, otherwise finds the surrounding pair and steps, blends linearly or follows a
 * cubic spline. Rotations are brought back to unit length on each of these paths.
 */
#include "platform/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/ModelPose.h"

namespace wf {

namespace {

glm::quat QuatAt(const float* v) {
    return glm::quat(v[3], v[0], v[1], v[2]);  // stored x, y, z, w
}

void StoreQuat(const glm::quat& q, std::span<float> out) {
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}

// Unit length, or no turn at all when the numbers give no direction.
glm::quat Normalised(const glm::quat& q) {
    const float length = glm::length(q);
    return length > 1e-12f && std::isfinite(length) ? q / length
                                                    : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

void AnimationClip::Sample(const Channel& channel, float time, std::span<float> out) {
    const size_t width = channel.width;
    const size_t keys = channel.times.size();
    const bool cubic = channel.interpolation == Interpolation::CubicSpline;
    // A cubic key of width 3 takes 9 numbers, so key 1 starts at index 9 and its value, after the
    // in-tangent, at 12.
    const size_t stride = cubic ? 3 * width : width;
    const bool rotation = channel.path == Path::Rotation && width == 4;
    // Guards all the indexing below; a channel that fails it returns with `out` unwritten.
    if (keys == 0 || out.size() < width || channel.values.size() < keys * stride) {
        return;
    }
    // The value of key k: in a cubic spline, the middle of its three groups.
    auto value = [&](size_t k) { return channel.values.data() + k * stride + (cubic ? width : 0); };
    auto copy = [&](size_t k) {
        std::copy_n(value(k), width, out.begin());
        if (rotation) {
            StoreQuat(Normalised(QuatAt(out.data())), out);
        }
    };
    // Written as a negated comparison so that a NaN time also lands on the first key instead of
    // reaching the search.
    if (keys == 1 || !(time > channel.times.front())) {
        copy(0);
        return;
    }
    if (time >= channel.times.back()) {
        copy(keys - 1);
        return;
    }
    // The key at or before `time`: the last whose time is not after it.
    const auto next = std::upper_bound(channel.times.begin(), channel.times.end(), time);
    // Here the time lies strictly before the last key, so `next` is a real key past the first and
    // k + 1 is valid. Of keys sharing a time the last wins: with times 0, 1, 1, 2 and time 1, k is
    // 2.
    const size_t k = static_cast<size_t>(next - channel.times.begin()) - 1;
    const float t0 = channel.times[k];
    const float t1 = channel.times[k + 1];
    const float span = t1 - t0;
    const float s = span > 0.0f ? (time - t0) / span : 0.0f;
    switch (channel.interpolation) {
    case Interpolation::Step:
        copy(k);
        return;
    case Interpolation::Linear:
        if (rotation) {
            glm::quat a = QuatAt(value(k));
            glm::quat b = QuatAt(value(k + 1));
            // Slerp reads the angle from the dot product, which holds only for unit inputs, hence
            // both keys are normalised first.
            StoreQuat(Normalised(glm::slerp(Normalised(a), Normalised(b), s)), out);
            return;
        }
        for (size_t i = 0; i < width; ++i) {
            out[i] = value(k)[i] + (value(k + 1)[i] - value(k)[i]) * s;
        }
        return;
    case Interpolation::CubicSpline: {
        // Hermite: the values of the two keys with the out-tangent of the first and the
        // in-tangent of the second, both scaled by the time between the keys.
        const float* outTangent = channel.values.data() + k * stride + 2 * width;
        const float* inTangent = channel.values.data() + (k + 1) * stride;
        const float s2 = s * s;
        const float s3 = s2 * s;
        // Halfway between the keys (s = 0.5) the weights are 0.5, 0.125, 0.5 and -0.125: equal
        // parts of both values, plus an eighth of the tangents' difference times the span.
        const float h00 = 2 * s3 - 3 * s2 + 1;
        const float h10 = s3 - 2 * s2 + s;
        const float h01 = -2 * s3 + 3 * s2;
        const float h11 = s3 - s2;
        for (size_t i = 0; i < width; ++i) {
            out[i] = h00 * value(k)[i] + h10 * span * outTangent[i] + h01 * value(k + 1)[i] +
                     h11 * span * inTangent[i];
        }
        if (rotation) {
            StoreQuat(Normalised(QuatAt(out.data())), out);
        }
        return;
    }
    }
}

float AnimationClip::Wrap(float time) const {
    if (!(duration > 0.0f) || !std::isfinite(time)) {
        return 0.0f;
    }
    const float wrapped = std::fmod(time, duration);
    // fmod keeps the sign of the time, so negative times are shifted up: with a duration of 2,
    // -0.5 gives 1.5, while 4.5 gives 0.5.
    return wrapped < 0.0f ? wrapped + duration : wrapped;
}

void AnimationClip::Apply(float time, ModelPose& pose) const {
    const float t = Wrap(time);
    float value[4];
    for (const Channel& channel : channels) {
        // A negative node becomes a huge index here and fails the size checks below, so its
        // channel is skipped.
        const auto node = static_cast<size_t>(channel.node);
        switch (channel.path) {
        case Path::Translation:
        case Path::Scale:
            if (node < pose.translations.size() && channel.width == 3) {
                Sample(channel, t, std::span<float>(value, 3));
                (channel.path == Path::Translation ? pose.translations : pose.scales)[node] =
                    glm::vec3(value[0], value[1], value[2]);
            }
            break;
        case Path::Rotation:
            if (node < pose.rotations.size() && channel.width == 4) {
                Sample(channel, t, std::span<float>(value, 4));
                pose.rotations[node] = QuatAt(value);
            }
            break;
        case Path::Weights:
            // Sample writes straight into the pose's weights, so the counts must match exactly;
            // otherwise the node's weights stay as they were.
            if (node < pose.weights.size() && pose.weights[node].size() == channel.width) {
                Sample(channel, t, pose.weights[node]);
            }
            break;
        }
    }
}

}  // namespace wf
