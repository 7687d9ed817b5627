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
    // carrier's load below completes that same load, so the scene changes once. The
    // carrier names the story first: the reading that begins reads for it.
    StorySceneData* carrier = engine.FindFirst<StorySceneData>();
    if (carrier != nullptr) {
        carrier->story = story;
    }
    loadingScene->Show();
    engine.GetLog().Info("load" + story->StoryId);
    if (carrier != nullptr) {
        carrier->Load(story);
    } else {
        engine.GetLog().Error("no StorySceneData singleton found in the scene");
    }
}

}  // namespace wf
