/*
 * Checks audio sources and the lip sync against an output that makes no sound but records what
 * plays. Clips are built in memory with a loud and a quiet part, so positions and loudness can be
 * worked out by hand. The tests step the engine's frames, which move the playback on, and then
 * compare the source with the output or look at the mouth's scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "backends/SilentAudioOutput.h"
#include "platform/AudioSource.h"
#include "platform/LipSync.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;

// A mono clip at 1000 samples a second: `loud` seconds at 0.5, then `quiet` seconds silent.
AudioClipPtr SpeechClip(double loud, double quiet) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "speech";
    clip->sampleRate = 1000;
    clip->channels = 1;
    // The loud samples are written first, then the clip grows to its full length with zeros.
    // SpeechClip(1.0, 1.0) has 1000 samples at 0.5 and 1000 at 0.
    clip->samples.assign(static_cast<size_t>(loud * 1000), 0.5f);
    clip->samples.resize(static_cast<size_t>((loud + quiet) * 1000), 0.0f);
    return clip;
}

class AudioTest : public SceneFixture {
  protected:
    AudioTest() { engine().GetServices().audio = &output; }
    // The engine holds a pointer to `output`, which is destroyed before the base class's members,
    // so the engine has to go first.
    ~AudioTest() override { engine_.reset(); }
    SilentAudioOutput output;
};

TEST_F(AudioTest, ASourcePlaysInGameTimeAndStopsAtTheClipsEnd) {
    auto& source = MakeObject("Speaker").AddComponent<AudioSource>();
    source.clip = SpeechClip(1.0, 1.0);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(output.PlayingClips(), std::vector<std::string>{"speech"});
    // At half speed 2 s of stepping play 1 s of the clip. At full speed the remaining 1 s is over
    // within the next 1.1 s.
    engine().SetTimeScale(0.5f);
    StepSeconds(2.0);
    EXPECT_NEAR(source.PlayPosition(), 1.0, 0.02);
    EXPECT_NEAR(output.Playing()[0].position, source.PlayPosition(), 1e-9);
    engine().SetTimeScale(1.0f);
    StepSeconds(1.1);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(output.PlayingClips().empty());
    ASSERT_EQ(output.History().size(), 2u);
    EXPECT_EQ(output.History()[1].kind, SilentAudioOutput::Event::Kind::End);
}

TEST_F(AudioTest, LoopingHidingAndRemovingASource) {
    SceneObject& speaker = MakeObject("Speaker");
    auto& source = speaker.AddComponent<AudioSource>();
    source.clip = SpeechClip(0.5, 0.5);
    source.loop = true;
    source.Play();
    StepSeconds(2.5);
    EXPECT_TRUE(source.IsPlaying());
    // After 2.5 s a clip of 1 s has started again twice; the position counts within the clip, not
    // since Play.
    EXPECT_LT(source.PlayPosition(), 1.0);
    speaker.Hide();  // a hidden source goes quiet
    EXPECT_FALSE(source.IsPlaying());
    speaker.Show();
    source.Play();
    source.Destroy();
    StepFrames(1);
    EXPECT_TRUE(output.PlayingClips().empty());
}

TEST_F(AudioTest, PlayWithoutAClipFailsNamingTheObject) {
    auto& source = MakeObject("Speaker").AddComponent<AudioSource>();
    try {
        source.Play();
        FAIL();
    } catch (const PlatformError& e) {
        EXPECT_EQ(std::string(e.what()), "The audio source on \"Speaker\" has no clip to play");
    }
    EXPECT_FALSE(source.IsPlaying());
}

TEST(LipSyncLoudness, IsTheRootMeanSquareAroundThePosition) {
    const auto clip = SpeechClip(1.0, 1.0);
    EXPECT_NEAR(LipSync::Loudness(*clip, 0.5, 0.1), 0.5f, 1e-6f);
    EXPECT_NEAR(LipSync::Loudness(*clip, 1.5, 0.1), 0.0f, 1e-6f);
    // Half of the window holds 0.5 and half holds 0, so the mean square is 0.25 / 2 = 0.125 and
    // its root about 0.354.
    EXPECT_NEAR(LipSync::Loudness(*clip, 1.0, 0.1), 0.5f / std::sqrt(2.0f), 0.02f);  // half loud
    // A position past the end of the 2 s clip, or a clip without samples, gives 0 instead of a
    // fault.
    EXPECT_EQ(LipSync::Loudness(*clip, 5.0, 0.1), 0.0f);
    EXPECT_EQ(LipSync::Loudness(AudioClip{}, 0.0, 0.1), 0.0f);
}

TEST_F(AudioTest, TheMouthOpensWithTheNewestSourceAndStopSilencesIt) {
    SceneObject& narrator = MakeObject("Narrator");
    SceneObject& model = MakeObject("Model");
    SceneObject& mouth = model.AddChild("Mouth");
    auto& lipSync = model.AddComponent<LipSync>();
    lipSync.sourceObject = narrator;
    lipSync.mouth = mouth;
    StepFrames(1);
    EXPECT_FLOAT_EQ(mouth.LocalScale().y, lipSync.closedScale);

    auto& older = narrator.AddComponent<AudioSource>();
    // Silent but 5 s long, so it is still playing when the newer source is stopped at 1.5 s.
    older.clip = SpeechClip(0.0, 5.0);
    older.Play();
    auto& newer = narrator.AddComponent<AudioSource>();
    newer.clip = SpeechClip(1.0, 1.0);
    newer.Play();
    StepSeconds(0.5);
    EXPECT_EQ(lipSync.Followed(), &newer);
    EXPECT_FLOAT_EQ(lipSync.Opening(), 1.0f);  // 0.5 RMS times the gain, limited to 1
    EXPECT_FLOAT_EQ(mouth.LocalScale().y, lipSync.openScale);
    // Now 1.5 s into the newer clip: silent, but playing until 2 s, so it is still the one Stop
    // acts on.
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(lipSync.Opening(), 0.0f);  // the quiet part

    lipSync.Stop();
    EXPECT_FALSE(newer.IsPlaying());
    EXPECT_TRUE(older.IsPlaying());  // only the followed source is silenced
    // With the newer source stopped, the lip sync falls back to the one still playing.
    EXPECT_EQ(lipSync.Followed(), &older);
}

}  // namespace
}  // namespace wf
