#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "desktop/devices/SdlAudioOutput.h"

namespace wf::test {
namespace {

AudioClipPtr Constant(float value, int rate, int channels, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples.assign(static_cast<size_t>(seconds * rate) * static_cast<size_t>(channels),
                         value);
    return clip;
}

std::vector<float> Mix(SdlAudioOutput& out, int frames) {
    std::vector<float> buffer(static_cast<size_t>(frames) * 2, 9.0f);
    out.Mix(buffer.data(), frames);
    return buffer;
}

// A mono clip at half the device rate plays on both channels at its volume, for its own
// length, and then is silent.
TEST(SdlAudioOutputTest, MixesVoicesAtTheDeviceRateForTheirLength) {
    SdlAudioOutput out(false, 48000);
    out.Begin({1, Constant(0.5f, 24000, 1, 0.01), 0.0, 0.5f, false, "a"});
    const auto first = Mix(out, 480);  // 10 ms: the whole clip
    EXPECT_FLOAT_EQ(first[0], 0.25f);
    EXPECT_FLOAT_EQ(first[1], 0.25f);
    EXPECT_FLOAT_EQ(first[2 * 470], 0.25f);
    const auto after = Mix(out, 10);
    EXPECT_EQ(after[2 * 5], 0.0f);  // (the last frame may round into this buffer)
    out.End(1);
    EXPECT_EQ(out.VoiceCount(), 0u);
}

// Voices add up and are clipped; a looping voice goes on past its end.
TEST(SdlAudioOutputTest, VoicesAddUpAndLoopingVoicesWrap) {
    SdlAudioOutput out(false, 1000);
    out.Begin({1, Constant(0.8f, 1000, 2, 0.01), 0.0, 1.0f, true, "a"});
    out.Begin({2, Constant(0.8f, 1000, 2, 0.01), 0.0, 1.0f, false, "b"});
    const auto mixed = Mix(out, 30);
    EXPECT_FLOAT_EQ(mixed[0], 1.0f);       // 1.6 clipped
    EXPECT_FLOAT_EQ(mixed[2 * 25], 0.8f);  // only the looping one is left
}

// The engine's position pulls a voice back only when they drift apart.
TEST(SdlAudioOutputTest, EnginePositionResynchronisesOnlyLargeDrift) {
    SdlAudioOutput out(false, 1000);
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 1000;
    clip->channels = 1;
    for (int i = 0; i < 1000; ++i) {
        clip->samples.push_back(static_cast<float>(i) / 1000.0f);
    }
    out.Begin({7, clip, 0.5, 1.0f, false, "ramp"});
    EXPECT_NEAR(Mix(out, 1)[0], 0.5f, 1e-4);
    out.Advance(7, 0.55);  // within the tolerance: left alone
    EXPECT_NEAR(Mix(out, 1)[0], 0.501f, 1e-4);
    out.Advance(7, 0.9);
    EXPECT_NEAR(Mix(out, 1)[0], 0.9f, 1e-4);
    out.Advance(99, 0.1);  // unknown voices are ignored
    out.Begin({8, nullptr, 0.0, 1.0f, false, "none"});
    EXPECT_EQ(out.VoiceCount(), 1u);
}

}  // namespace
}  // namespace wf::test
