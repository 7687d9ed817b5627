/*
 * Steps the engine through small timed components (fades, delayed showing and hiding, a countdown,
 * a spinner, a scene loader) and checks the state of their targets at chosen moments. Each test
 * makes the target and the component, links them through the component's fields, then steps one
 * frame so that the component starts; times are counted from there. Two tests go further: one
 * supplies a MotionPreference service that makes the fades jump, and one holds a scene preload
 * halfway with promises.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/ImageWidget.h"
#include "platform/MotionPreference.h"
#include "playback/AutoActivate.h"
#include "playback/AutoDeactivate.h"
#include "playback/AutoSetDesactive.h"
#include "playback/CountDown.h"
#include "playback/DeactivateAll.h"
#include "playback/FadeImage.h"
#include "playback/FadeText.h"
#include "playback/RotateBar.h"
#include "playback/TransparentText.h"
#include "tests/playback/PlaybackFixture.h"

namespace wf {
namespace {

using test::PlaybackFixture;

class TimedEffectsTest : public PlaybackFixture {};

TEST_F(TimedEffectsTest, FadeImageFollowsItsTimeline) {
    auto& image = MakeObject("Image").AddComponent<ImageWidget>();
    auto& fade = MakeObject("Fader").AddComponent<FadeImage>();
    fade.fadeObject = image;
    fade.timeToStart = 1;
    fade.timeToFadeIn = 2;
    // The wait counts from the start of the fade-in, not from its end. The fade-in runs from 1 s
    // to 3 s and the fade-out from 1 + 5 = 6 s to 8 s, so opacity is 0.5 at 2 s and at 7 s.
    fade.timeToWait = 5;
    fade.timeToFadeOut = 2;
    StepFrames(1);  // starts: invisible from the first frame
    const double start = Now();
    EXPECT_EQ(image.Opacity(), 0.0f);
    // (seconds after the start, expected opacity)
    const std::vector<std::pair<double, float>> samples = {
        {0.9, 0.0f}, {2.0, 0.5f}, {3.1, 1.0f}, {5.9, 1.0f}, {7.0, 0.5f}, {8.1, 0.0f}, {12.0, 0.0f}};
    for (const auto& [at, opacity] : samples) {
        // The small allowance keeps rounding in the summed frame times from costing an extra
        // frame.
        while (Now() - start < at - 1e-9) {
            StepFrames(1);
        }
        EXPECT_NEAR(image.Opacity(), opacity, 0.04f) << "at " << at;
    }
    EXPECT_FALSE(image.IsFading());
}

TEST_F(TimedEffectsTest, ZeroDurationsToggleFrameByFrame) {
    auto& text = MakeObject("Text").AddComponent<TextLabel>("hi");
    auto& fade = MakeObject("Fader").AddComponent<FadeText>();
    // No duration is set, so a wait lasts one frame and a fade takes effect at once: hidden on the
    // start, shown on the next frame, hidden on the one after.
    fade.fadeObject = text;
    StepFrames(1);
    EXPECT_EQ(text.Opacity(), 0.0f);
    StepFrames(1);
    EXPECT_EQ(text.Opacity(), 1.0f);
    StepFrames(1);
    EXPECT_EQ(text.Opacity(), 0.0f);
}

TEST_F(TimedEffectsTest, AShortWaitStartsTheFadeOutBeforeTheFadeInEnds) {
    auto& text = MakeObject("Text").AddComponent<TextLabel>("hi");
    auto& fade = MakeObject("Fader").AddComponent<FadeText>();
    fade.fadeObject = text;
    fade.timeToFadeIn = 4;
    fade.timeToWait = 1;
    fade.timeToFadeOut = 1;
    // The first frame starts the component and the second ends its zero wait and begins the
    // fade-in. One second into a fade of 4 s gives the 0.25 checked below.
    StepFrames(2);
    StepSeconds(1.0);
    const float peak = text.Opacity();
    EXPECT_NEAR(peak, 0.25f, 0.03f);
    // The fade-out has taken over at 1 s and goes down from the opacity reached, about 0.25, not
    // from 1. It needs 1 s, so it is over by the last check at 2.1 s.
    StepSeconds(0.5);
    EXPECT_LT(text.Opacity(), peak);
    StepSeconds(0.6);
    EXPECT_EQ(text.Opacity(), 0.0f);
}

TEST_F(TimedEffectsTest, FadesFollowTheTimeScale) {
    auto& image = MakeObject("Image").AddComponent<ImageWidget>();
    StepFrames(1);
    image.CrossFadeOpacity(0.0f, 2.0f);
    engine().SetTimeScale(0.5f);
    StepSeconds(2.0);  // one second of game time
    EXPECT_NEAR(image.Opacity(), 0.5f, 0.03f);
    // At half speed the next 2 s are the last game second of the fade, which would have brought
    // the opacity to 0 had it gone on.
    image.SetOpacity(0.8f);  // a direct set ends the fade
    StepSeconds(2.0);
    EXPECT_EQ(image.Opacity(), 0.8f);
}

TEST_F(TimedEffectsTest, AutoActivateAndAutoDeactivate) {
    SceneObject& shown = MakeObject("Later");
    shown.Hide();
    SceneObject& hidden = MakeObject("Sooner");
    auto& activate = MakeObject("A").AddComponent<AutoActivate>();
    activate.activateObject = shown;
    auto& deactivate = MakeObject("D").AddComponent<AutoDeactivate>();
    deactivate.deactivateObject = hidden;
    deactivate.timeToDeactivate = 2;
    StepFrames(1);  // both start
    EXPECT_FALSE(shown.ShownSelf());
    StepFrames(1);  // a wait of 0 resumes on the next frame
    EXPECT_TRUE(shown.ShownSelf());
    // Together with the frames above this stays just short of the 2 s wait; the next 0.2 s passes
    // it.
    StepSeconds(1.9);
    EXPECT_TRUE(hidden.ShownSelf());
    StepSeconds(0.2);
    EXPECT_FALSE(hidden.ShownSelf());
}

TEST_F(TimedEffectsTest, TransparentTextSetsOpacityAtOnce) {
    auto& text = MakeObject("Text").AddComponent<TextLabel>("x");
    auto& transparent = MakeObject("T").AddComponent<TransparentText>();
    transparent.transObject = text;
    // No frame is stepped between the call and the check, so a gradual change would fail here.
    transparent.TransparencyOn();
    EXPECT_FLOAT_EQ(text.Opacity(), 0.3f);
    transparent.TransparencyOff();
    EXPECT_FLOAT_EQ(text.Opacity(), 1.0f);
}

TEST_F(TimedEffectsTest, CountDownRunsFiveThenThree) {
    auto& counter = MakeLabel("Counter");
    SceneObject& panel = MakeObject("Panel");
    auto& countDown = MakeObject("C").AddComponent<CountDown>();
    countDown.counter = counter;
    countDown.panelToClose = panel;
    StepFrames(1);

    // Runs one countdown and returns the texts shown and the seconds until the panel closed. A
    // text is recorded only when it changes, so each number appears once. The loop gives up after
    // 210 frames; closedAt is then still -1 and fails the time check.
    auto run = [&] {
        const double start = Now();
        countDown.Count();
        std::vector<std::string> shown{counter.text};
        double closedAt = -1;
        for (int f = 0; f < 7 * 30 && closedAt < 0; ++f) {
            StepFrames(1);
            if (counter.text != shown.back()) {
                shown.push_back(counter.text);
            }
            if (!panel.ShownSelf()) {
                closedAt = Now() - start;
            }
        }
        return std::make_pair(shown, closedAt);
    };
    const auto [first, firstClosed] = run();
    EXPECT_EQ(first, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_NEAR(firstClosed, 5.0, kFrame);
    // The first run leaves 3 as the start value, which is why the second run counts from 3 instead
    // of 5.
    EXPECT_EQ(countDown.Secs(), 3);
    // The panel must be visible again, or the second run would take it as closed on its first
    // frame.
    panel.Show();
    const auto [second, secondClosed] = run();
    EXPECT_EQ(second, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_NEAR(secondClosed, 3.0, kFrame);
    // The count closes the panel without ever writing a 0.
    EXPECT_EQ(counter.text, "1");
}

TEST_F(TimedEffectsTest, RotateBarTurnsAQuarterPerSecondAtAnyFrameRate) {
    for (const double frame : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 7.0}) {
        SceneObject& bar = MakeObject("Bar");
        // The tilt about x makes the order of rotations matter: a turn about the parent's z axis
        // would give another result than one about the bar's own.
        bar.SetLocalEuler({10.0f, 0.0f, 0.0f});
        bar.AddComponent<RotateBar>().speed = 90.0f;
        StepFrames(1);  // starts
        const glm::quat before = bar.LocalRotation();
        // Rounded rather than cut, since 1.0 / frame can land just below a whole number and lose a
        // frame. At 1/7 s this makes 7 frames, one second in all.
        const int frames = static_cast<int>(std::lround(1.0 / frame));
        for (int i = 0; i < frames; ++i) {
            engine().Step(frame);
        }
        // A quarter turn about the object's own z axis: local rotation = before × (90° about z).
        const glm::quat expected = before * glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
        // A quaternion and its negative are the same rotation, so the absolute dot product is 1
        // when the two agree.
        EXPECT_NEAR(std::abs(glm::dot(bar.LocalRotation(), expected)), 1.0f, 1e-4f) << frame;
        bar.Destroy();
        StepFrames(1);
    }
}

// A phone set to reduce motion: the fades jump to where they end, at the same moments,
// and the spinner stands still.
class ReducedMotion : public MotionPreference {
  public:
    bool ReduceMotion() const override { return true; }
};

TEST_F(TimedEffectsTest, ReducedMotionMakesFadesJumpAndKeepsTheSpinnerStill) {
    ReducedMotion reduced;
    engine().ProvideService<MotionPreference>(&reduced);
    auto& image = MakeObject("Image").AddComponent<ImageWidget>();
    auto& fade = MakeObject("Fader").AddComponent<FadeImage>();
    fade.fadeObject = image;
    fade.timeToStart = 1;
    fade.timeToFadeIn = 2;
    fade.timeToWait = 5;
    fade.timeToFadeOut = 2;
    SceneObject& bar = MakeObject("Bar");
    bar.AddComponent<RotateBar>().speed = 90.0f;
    StepFrames(1);
    const double start = Now();
    const glm::quat still = bar.LocalRotation();
    // (seconds after the start, expected opacity): no value in between is ever shown.
    const std::vector<std::pair<double, float>> samples = {
        {0.9, 0.0f}, {1.1, 1.0f}, {5.9, 1.0f}, {6.1, 0.0f}, {9.0, 0.0f}};
    for (const auto& [at, opacity] : samples) {
        while (Now() - start < at - 1e-9) {
            StepFrames(1);
            // Checked on every frame, because a short fade between two samples would not show in
            // the opacities.
            EXPECT_FALSE(image.IsFading());
        }
        EXPECT_EQ(image.Opacity(), opacity) << "at " << at;
    }
    EXPECT_EQ(bar.LocalRotation(), still);
}

TEST_F(TimedEffectsTest, DeactivateAllStopsAtTheFirstUnsetSlot) {
    auto& all = MakeObject("All").AddComponent<DeactivateAll>();
    auto& subs = MakeLabel("Subs", "line");
    all.subs = subs.Owner();
    std::vector<SceneObject*> elements, stops, talks;
    for (size_t k = 0; k < DeactivateAll::kSlots; ++k) {
        elements.push_back(&MakeObject("element" + std::to_string(k)));
        stops.push_back(&MakeObject("stop" + std::to_string(k)));
        talks.push_back(&MakeObject("talk" + std::to_string(k)));
        *all.Elements()[k] = *elements[k];
        *all.Stops()[k] = *stops[k];
        *all.Talks()[k] = *talks[k];
    }
    // One empty slot in the middle shows the order of work: elements first, then stops, then talks
    // and the subtitle.
    all.stop4.Reset();
    // Guard turns the failure of the empty slot into one logged error, so the test can go on and
    // look at what was done before it.
    engine().Guard([&] { all.Deactivate(); });
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), 1u);
    for (size_t k = 0; k < DeactivateAll::kSlots; ++k) {
        EXPECT_FALSE(elements[k]->ShownSelf()) << k;
        // Stops 0 to 3 were hidden before the failure at slot 4; that one and the later ones were
        // not reached.
        EXPECT_EQ(stops[k]->ShownSelf(), k >= 4) << k;
        EXPECT_TRUE(talks[k]->ShownSelf()) << k;
    }
    EXPECT_TRUE(subs.Owner().ShownSelf());
    EXPECT_EQ(subs.text, "line");

    // With the slot filled, a second call runs to its end, and objects that are already hidden do
    // not disturb it.
    all.stop4 = *stops[4];
    all.Deactivate();
    for (size_t k = 0; k < DeactivateAll::kSlots; ++k) {
        EXPECT_FALSE(talks[k]->ShownSelf()) << k;
    }
    EXPECT_FALSE(subs.Owner().ShownSelf());
    EXPECT_EQ(subs.text, "");
}

TEST_F(TimedEffectsTest, AutoSetDesactiveFillsTheBarAndTheSceneComesIn) {
    // The two promises hold the preload at a known point: reported says that progress has been
    // published, release lets it finish. The future is shared because the callback that captures
    // it must be copyable.
    std::promise<void> reported;
    std::promise<void> release;
    auto released = release.get_future().share();
    engine().RegisterScene(5, "Next",
                           [](Engine&, SceneObject& root) { root.AddChild("NextRoot"); });
    engine().SetScenePreload(
        5, [&reported, released](const Resources*, const std::function<void(float)>& progress) {
            progress(0.5f);
            reported.set_value();
            // The preload runs on another thread; on this one the wait would never end, since
            // release is set further down in the test.
            released.wait();
            return std::any();
        });
    auto& bar = MakeObject("Bar").AddComponent<ImageWidget>();
    bar.fillAmount = 0.0f;
    auto& loader = MakeObject("Loader").AddComponent<AutoSetDesactive>();
    loader.sceneIndex = 5;
    loader.progressBar = bar;
    StepFrames(1);
    // Waiting here makes sure the next frame sees the progress of 0.5.
    reported.get_future().wait();
    StepFrames(1);
    EXPECT_NEAR(bar.fillAmount, 0.5f, 1e-5f);  // progress 0.45 of the 0.9 that fills it
    EXPECT_TRUE(log().Contains(LogLevel::Info, "0.45"));
    // This has to come before WaitForReading, which would otherwise wait for a preload that is
    // itself waiting. The frame after it brings the scene in.
    release.set_value();
    engine().PendingSceneLoad()->WaitForReading();
    StepFrames(1);
    EXPECT_EQ(engine().CurrentSceneName(), "Next");
    EXPECT_NE(engine().FindObject("NextRoot"), nullptr);
}

}  // namespace
}  // namespace wf
