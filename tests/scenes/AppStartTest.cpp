/*
 * Starts the app headless from an AppDefinition and checks what StartApp wires up, what it refuses
 * and when DrawFrame draws. The fixture fills the definition with content, files and preferences
 * under one temporary folder; a test adds its AR parts, hooks or renderer and then moves the
 * definition into StartApp. From there it works through the returned app and its engine: Step
 * advances frames, and DrawFrame hands a frame to the renderer when the picture changed or when
 * drawing is forced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/SceneIndex.h"
#include "ar/XREngine.h"
#include "backends/DiskFileSystem.h"
#include "backends/FilePreferences.h"
#include "backends/SimulatedAREngine.h"
#include "platform/CameraFeed.h"
#include "platform/PlatformError.h"
#include "scenes/AppStart.h"
#include "tests/scenes/ContentFolder.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

constexpr double kFrame = 1.0 / 30.0;

// Counts the frames it is asked to draw.
class CountingRenderer : public FrameSink {
  public:
    void OnFrame(Engine&) override { ++drawn; }
    int drawn = 0;
};

class AppStartTest : public ::testing::Test {
  protected:
    // The definition keeps pointers to files and prefs, so the fixture has to outlive the app a
    // test starts from it.
    AppStartTest() {
        content.Write("SubsLib/Guide.json", R"({"en": {"hello": "Hello"}})");
        definition.services.files = &files;
        definition.services.preferences = &prefs;
        definition.contentRoot = content.Root();
    }

    // Declared first because the members below take paths inside it; being destroyed in reverse
    // order, they are gone before the folder is.
    test::TempDir dir;
    test::ContentFolder content{dir.File("content")};
    DiskFileSystem files{dir.File("cache")};
    FilePreferences prefs{dir.File("preferences.json")};
    SimulatedAREngine ar;
    AppDefinition definition;
};

TEST_F(AppStartTest, StartsTheAppFromItsDefinition) {
    std::vector<std::string> lines;
    definition.logSink = [&](const LogEntry& e) { lines.push_back(e.message); };
    definition.preferencesProblem = "preferences.json: not JSON";
    ar.LoadBuiltIn();
    definition.arEngine = &ar;
    definition.cameraFeed = &ar;
    definition.attachAR.push_back([this](Engine& engine) { ar.AttachReplay(engine); });
    Engine* attachedTo = nullptr;
    definition.attachRenderer = [&](Engine& engine) { attachedTo = &engine; };

    const auto app = StartApp(std::move(definition));
    Engine& engine = app->GetEngine();
    EXPECT_EQ(attachedTo, &engine);
    ASSERT_FALSE(lines.empty());
    // The preferences problem is the first entry logged, ahead of whatever the start itself
    // reports.
    EXPECT_EQ(lines.front(), "preferences.json: not JSON");
    EXPECT_EQ(engine.GetLog().Entries().front().level, LogLevel::Error);
    EXPECT_TRUE(engine.HasScene(kStartSceneIndex));
    EXPECT_TRUE(engine.HasScene(kStorySceneIndex));
    // The guide was written to the content folder only, so finding it here shows that the start
    // copied it to the cache under the same relative path.
    EXPECT_TRUE(std::filesystem::exists(dir.File("cache/SubsLib/Guide.json")));
    EXPECT_EQ(engine.FindService<XREngine>(), &ar);
    EXPECT_EQ(engine.FindService<CameraFeed>(), &ar);
    EXPECT_EQ(engine.FrameSystemCount(), 1u);  // the recording's replay
    EXPECT_EQ(app->DrawFrame(), false);        // headless: nothing draws
}

// A backend that provides a slot the definition fills too would silently lose one of them:
// the start is refused instead, naming the service.
TEST_F(AppStartTest, ABackendTakingADefinedSlotIsRefused) {
    ar.LoadBuiltIn();
    definition.arEngine = &ar;
    // Attach, unlike AttachReplay in the test above, provides the XREngine service itself, and
    // arEngine has already filled that slot.
    definition.attachAR.push_back([this](Engine& engine) { ar.Attach(engine); });
    try {
        StartApp(std::move(definition));
        FAIL() << "the start went on";
    } catch (const PlatformError& e) {
        EXPECT_EQ(std::string(e.what()), "The wf::XREngine service is provided already");
    }
}

TEST_F(AppStartTest, DrawsWhenThePictureChangedAndLetsGoOfTheRenderer) {
    CountingRenderer renderer;
    definition.renderer = &renderer;
    int detached = 0;
    definition.detachRenderer = [&](Engine& engine) {
        ++detached;
        engine.GetLog().Info("still whole");
    };
    auto app = StartApp(std::move(definition));
    Engine& engine = app->GetEngine();
    for (int i = 0; i < 3; ++i) {
        engine.Step(kFrame);
    }
    EXPECT_TRUE(app->DrawFrame());  // the first frame is always drawn
    EXPECT_FALSE(app->DrawFrame());
    for (int i = 0; i < 3; ++i) {
        engine.Step(kFrame);
    }
    EXPECT_FALSE(app->DrawFrame()) << "nothing changed";
    engine.MarkPictureChanged();
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_TRUE(app->DrawFrame());  // two frames of one change, drawn once
    EXPECT_FALSE(app->DrawFrame());
    // Passing true draws although nothing changed, which makes three draws in all: the first
    // frame, the change and this one.
    EXPECT_TRUE(app->DrawFrame(true));
    EXPECT_EQ(renderer.drawn, 3);
    EXPECT_EQ(app->FramesDrawn(), 3u);
    // Destroying the app runs detachRenderer, and the hook writes to the engine's log, so it has
    // to run while the engine still exists.
    app.reset();
    EXPECT_EQ(detached, 1);
}

}  // namespace
}  // namespace wf
