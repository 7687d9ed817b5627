#include "catalogue/LoadStoryScene.h"

#include "catalogue/StorySceneData.h"
#include "platform/Engine.h"

namespace wf {

void LoadStoryScene::Load() {
    Engine& engine = GetEngine();
    if (!story) {
        throw PlatformError("LoadStoryScene on \"" + Owner().Name() + "\" has no story to open");
    }
    // Showing the loading screen begins the background load of the story scene; the
    // carrier's load below completes that same load, so the scene changes once.
    loadingScene->Show();
    engine.GetLog().Info("load" + story->StoryId);
    if (StorySceneData* carrier = engine.FindFirst<StorySceneData>()) {
        carrier->Load(story);
    } else {
        engine.GetLog().Error("no StorySceneData singleton found in the scene");
    }
}

}  // namespace wf
