/*
 * Drives the loading screen frame by frame and checks its bar, text, vignette and background
 * images, and the moment the story scene replaces it. Showing the screen begins a background load
 * of scene 1; the screen holds activation back until reading is done, then allows it, and the
 * scene is built in a later frame. Promises hold the worker at known points, so the progress
 * values are exact and do not depend on timing. The last tests add the scene loader and a host
 * that fetches files first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "app/LoadScene.h"
#include "app/LoadingScreenBarSystem.h"
#include "platform/ContentFetch.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace wf {
namespace {

// The story scene reads its resources on the worker in steps that the test releases, so
// the progress the loading screen sees is known at every frame.
class LoadingScreenTest : public test::CatalogueFixture {
  protected:
    // Scene 1 only counts its builds, which lets the tests tell a scene built once from one built
    // twice or not at all.
    LoadingScreenTest() {
        engine().RegisterScene(0, "Start", [](Engine&, SceneObject&) {});
        engine().RegisterScene(1, "Story", [this](Engine&, SceneObject&) { ++storyBuilds_; });
    }
    // A test may end while the worker still waits in the preload, so both gates are opened first.
    // The engine is then dropped here, while the promises the worker uses still exist; left to the
    // base class, it would go after them.
    ~LoadingScreenTest() override {
        Release(halfway_);
        Release(finish_);
        engine_.reset();
    }
    // Setting a promise twice throws future_error, which is expected here: the test may have
    // opened this gate already.
    static void Release(std::promise<void>& p) {
        try {
            p.set_value();
        } catch (const std::future_error&) {
        }
    }
    // Must be called before the screen is shown. The worker waits for halfway_, reports 0.5,
    // signals reported_, then waits for finish_. A promise gives out its future only once, so the
    // scene can be read this way once per test.
    void StepwisePreload() {
        engine().SetScenePreload(
            1, [this](const Resources*, const std::function<void(float)>& progress) {
                halfway_.get_future().wait();
                progress(0.5f);
                reported_.set_value();
                finish_.get_future().wait();
                return std::any{};
            });
    }
    LoadingScreenBarSystem& MakeScreen(bool shown = false) {
        screen_ = &MakeObject("LoadingScreen");
        // Hidden before the component is added, so a test can still set its fields before Show
        // begins the load.
        if (!shown) {
            screen_->Hide();
        }
        auto& s = screen_->AddComponent<LoadingScreenBarSystem>();
        s.bar = screen_->AddChild("Bar");
        s.loadingText = screen_->AddChild("Text").AddComponent<TextLabel>();
        vignette_ = &screen_->AddChild("VignetteEfect").AddComponent<ImageWidget>();
        // Three different channels and full opacity, so a change to any one of them can be seen.
        vignette_->color = {0.2f, 0.4f, 0.6f, 1.0f};
        return s;
    }
    // The bar shows progress through its horizontal scale: 0 is empty, 1 is full.
    float BarX(const LoadingScreenBarSystem& s) const { return s.bar->LocalScale().x; }

    SceneObject* screen_ = nullptr;
    ImageWidget* vignette_ = nullptr;
    int storyBuilds_ = 0;
    std::promise<void> halfway_;
    std::promise<void> reported_;
    std::promise<void> finish_;
};

TEST(LoadingScreenText, PercentFormat) {
    // The number is rounded, so 0.126 gives 13, and a result of zero leaves the bare sign, as with
    // 0.004.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "%"}, {0.004f, "%"}, {0.45f, "45%"}, {0.9f, "90%"}, {1.0f, "100%"}, {0.126f, "13%"},
    };
    for (const auto& [scale, text] : cases) {
        EXPECT_EQ(LoadingScreenBarSystem::PercentText(scale), text) << scale;
    }
}

TEST_F(LoadingScreenTest, BarFollowsProgressThenFillsAndLetsTheSceneIn) {
    StepwisePreload();
    auto& screen = MakeScreen();
    StepFrames(1);
    screen_->Show();  // the first showing begins the load of the story scene
    ASSERT_TRUE(screen.async);
    EXPECT_EQ(screen.async->BuildIndex(), 1);
    // Held back so the scene cannot appear before the bar has filled.
    EXPECT_FALSE(screen.async->AllowActivation());
    EXPECT_EQ(BarX(screen), 0.0f);
    EXPECT_EQ(screen.bar->LocalScale().y, 0.9f);
    EXPECT_EQ(screen.loadingText->text, "%");

    halfway_.set_value();
    // Waits until the worker has reported its progress; otherwise the next frame could still see
    // the old value.
    reported_.get_future().wait();
    StepFrames(1);
    // Reading counts for the first 0.9 of the bar, so half of it gives 0.5 × 0.9 = 0.45.
    EXPECT_FLOAT_EQ(BarX(screen), 0.45f);
    EXPECT_EQ(screen.loadingText->text, "45%");
    EXPECT_FALSE(screen.async->AllowActivation());

    finish_.set_value();
    screen.async->WaitForReading();
    // Keeps its own hold on the load, to ask about it after the scene change without going through
    // the screen.
    const auto load = screen.async;
    StepFrames(1);
    EXPECT_EQ(screen.loadingText->text, "90%");  // the text is written before the bar fills
    EXPECT_EQ(BarX(screen), 1.0f);
    EXPECT_TRUE(load->AllowActivation());
    // Activation is allowed in this frame, but the scene is built only in the next one.
    EXPECT_EQ(storyBuilds_, 0);
    StepFrames(1);
    EXPECT_EQ(storyBuilds_, 1);
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(engine().CurrentSceneIndex(), 1);
}

TEST_F(LoadingScreenTest, VignetteKeepsItsColourAtTheChosenOpacity) {
    auto& screen = MakeScreen();
    screen.vignetteEfectVolue = 0.5f;
    screen_->Show();
    // MakeScreen leaves this field unset; the screen finds the widget among its children by
    // itself.
    EXPECT_EQ(screen.vignetteEfect.Get(), vignette_);
    EXPECT_EQ(vignette_->color, glm::vec4(0.2f, 0.4f, 0.6f, 0.5f));
}

TEST_F(LoadingScreenTest, BackgroundImagesShowOneAfterAnotherOnce) {
    StepwisePreload();  // keeps the screen loading for the whole test
    auto& screen = MakeScreen();
    screen.backGroundImageAndLoop = true;
    // With a wait of 2 seconds, the checks fall at 1.9, 2.1, 4.1, 6.1 and 16.1 seconds: before the
    // first change, just after each of the three, and long after the last.
    screen.LoopTime = 2.0f;
    std::vector<SceneObject*> images;
    for (const char* name : {"I1", "I2", "I3"}) {
        images.push_back(&screen_->AddChild(name));
        screen.backgroundImages.emplace_back(*images.back());
    }
    // One digit per image in order, so "010" means that only the second is shown.
    auto shown = [&] {
        std::string s;
        for (auto* i : images) {
            s += i->ShownSelf() ? '1' : '0';
        }
        return s;
    };
    screen_->Show();
    StepSeconds(1.9);
    EXPECT_EQ(shown(), "111");  // untouched until the first wait is over
    StepSeconds(0.2);
    EXPECT_EQ(shown(), "100");
    StepSeconds(2);
    EXPECT_EQ(shown(), "010");
    StepSeconds(2);
    EXPECT_EQ(shown(), "001");
    StepSeconds(10);
    // Ten more seconds would cover several waits; the last image stays because the series does not
    // start again.
    EXPECT_EQ(shown(), "001");
}

TEST_F(LoadingScreenTest, BackgroundImagesAreLeftAloneWhenTheSeriesIsOff) {
    StepwisePreload();
    auto& screen = MakeScreen();
    SceneObject& image = screen_->AddChild("I1");
    // Hidden at the start, so a series that ran anyway would show it well within the 5 seconds.
    image.Hide();
    screen.backgroundImages.emplace_back(image);
    screen.LoopTime = 1.0f;
    screen_->Show();
    StepSeconds(5);
    EXPECT_FALSE(image.ShownSelf());
}

TEST_F(LoadingScreenTest, WithoutAVignetteTheScreenStillLoads) {
    screen_ = &MakeObject("Bare");
    screen_->Hide();
    auto& screen = screen_->AddComponent<LoadingScreenBarSystem>();
    screen.bar = screen_->AddChild("Bar");
    // No preload is set, so nothing holds the load back and two frames are enough to build the
    // scene.
    screen_->Show();
    StepFrames(2);
    EXPECT_EQ(log().Messages(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(storyBuilds_, 1);
}

// The scene loader's immediate load completes the background load the screen began.
TEST_F(LoadingScreenTest, SceneLoaderChangesSceneOnceBehindTheLoadingScreen) {
    MakeScreen();
    auto& loader = MakeObject("Loader").AddComponent<LoadScene>();
    loader.loadingScene = *screen_;
    StepFrames(1);
    // Taken after the first frame, so only changes caused by the loader are counted.
    const uint64_t changes = engine().SceneChangeCount();
    loader.SceneLoader(1);
    EXPECT_TRUE(screen_->ShownSelf());
    StepFrames(4);
    // Both the screen and the loader ask for scene 1, yet the scene may change only once.
    EXPECT_EQ(engine().SceneChangeCount(), changes + 1);
    EXPECT_EQ(storyBuilds_, 1);

    // To another scene the loader goes at once; the screen's load is dropped.
    engine().RegisterScene(1, "Story", [this](Engine&, SceneObject& root) {
        ++storyBuilds_;
        SceneObject& screen = root.AddChild("LoadingScreen");
        screen.Hide();
        auto& s = screen.AddComponent<LoadingScreenBarSystem>();
        s.bar = screen.AddChild("Bar");
        screen.AddChild("VignetteEfect").AddComponent<ImageWidget>();
        auto& l = root.AddChild("Loader").AddComponent<LoadScene>();
        l.loadingScene = screen;
    });
    engine().LoadScene(1);
    StepFrames(1);
    EXPECT_EQ(storyBuilds_, 2);
    // Showing the screen begins a load of scene 1 again, but the target is scene 0, so the build
    // count has to stay at 2.
    engine().FindObject("Loader")->GetComponent<LoadScene>()->SceneLoader(0);
    StepFrames(3);
    EXPECT_EQ(engine().CurrentSceneIndex(), 0);
    EXPECT_EQ(storyBuilds_, 2);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

// A host whose story files come over the network: the share done is the test's to set.
class FakeFetch : public ContentFetch {
  public:
    // Returns the share done, from 0 to 1. Scenes other than the story have nothing to fetch and
    // count as complete.
    float Fetch(int buildIndex) override {
        asked.push_back(buildIndex);
        return buildIndex == 1 ? share : 1.0f;
    }
    float share = 0.0f;
    std::vector<int> asked;
};

// The screen and the loader wait for the story's files before the scene is read: the
// fetch fills the first half of the bar, reading the rest, and the scene changes once.
TEST_F(LoadingScreenTest, StoryFilesAreFetchedBeforeTheSceneIsRead) {
    FakeFetch fetch;
    engine().ProvideService<ContentFetch>(&fetch);
    // Atomic because the preload sets it on the worker while the test reads it.
    std::atomic<bool> read = false;
    engine().SetScenePreload(1, [&read](const Resources*, const std::function<void(float)>&) {
        read = true;
        return std::any{};
    });
    auto& screen = MakeScreen();
    auto& loader = MakeObject("Loader").AddComponent<LoadScene>();
    loader.loadingScene = *screen_;
    StepFrames(1);
    const uint64_t changes = engine().SceneChangeCount();
    loader.SceneLoader(1);
    EXPECT_TRUE(screen_->ShownSelf());
    // No load exists yet: the screen is up, but reading waits for the files.
    EXPECT_FALSE(screen.async);
    StepFrames(3);
    EXPECT_FALSE(read);
    EXPECT_EQ(storyBuilds_, 0);
    EXPECT_EQ(BarX(screen), 0.0f);

    fetch.share = 0.5f;
    StepFrames(1);
    // Fetching fills the first half of the bar, so a share of 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(BarX(screen), 0.25f);
    EXPECT_EQ(screen.loadingText->text, "25%");
    EXPECT_FALSE(read);

    fetch.share = 1.0f;
    StepFrames(1);
    ASSERT_TRUE(screen.async);
    // The load exists from this frame on, but the worker may not have run yet, so the flag is read
    // only after waiting.
    screen.async->WaitForReading();
    EXPECT_TRUE(read);
    StepFrames(3);
    EXPECT_EQ(storyBuilds_, 1);
    EXPECT_EQ(engine().SceneChangeCount(), changes + 1);
    EXPECT_EQ(engine().CurrentSceneIndex(), 1);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
    // Neither the screen nor the loader may ask for the files of another scene.
    for (int index : fetch.asked) {
        EXPECT_EQ(index, 1);
    }
}

}  // namespace
}  // namespace wf
