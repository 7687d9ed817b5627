#include "scenes/AppScenes.h"

#include "app/AndroidCameraPermissions.h"
#include "app/NoScreenOff.h"

#include "app/SceneIndex.h"
#include "catalogue/StorySceneData.h"
#include "scenes/SceneLayouts.h"
#include "scenes/SceneParts.h"
#include "scenes/StoryContent.h"

namespace wf {

void RegisterAppScenes(Engine& engine) {
    engine.RegisterScene(kStartSceneIndex, "Start", BuildStartScene);
    engine.RegisterScene(kStorySceneIndex, "Story", BuildStoryScene);
    // The story scene's characters, their clips and sentence files are read while the
    // loading screen shows, and its bar follows the reading. The story being opened decides
    // whose missing files are problems (the others' may not have been fetched).
    engine.SetScenePreloadMaker(kStorySceneIndex, [](Engine& loading) -> ScenePreload {
        std::string storyId;
        if (const auto* carrier = loading.FindFirst<StorySceneData>();
            carrier != nullptr && carrier->story) {
            storyId = carrier->story->StoryId;
        }
        return [storyId](const Resources* resources, const std::function<void(float)>& progress) {
            return std::any(StoryContent::Read(resources, progress, storyId));
        };
    });
}

void BuildStartScene(Engine& engine, SceneObject& root) {
    root.AddChild("Canvas");
    AddFirstRun(engine, root);
    AddStoriesList(engine, root);
    LayOutStartScene(engine, root);
    AddKeepOffline(engine, root);
    AddStartAddress(engine, root);
}

void BuildStoryScene(Engine& engine, SceneObject& root) {
    root.AddChild("AR Session").SetTag("XRController");
    root.AddChild("Main Camera").SetTag("MainCamera");
    root.AddChild("Directional Light");
    root.AddChild("Canvas");
    // The AR view needs the camera: ask for it each time the story scene loads, and keep
    // the screen on while the traveller watches.
    SceneObject& device = root.AddChild("DeviceServices");
    device.AddComponent<AndroidCameraPermissions>();
    device.AddComponent<NoScreenOff>();
    // A character that could not be read is left out with one error naming its file; the
    // rest of the scene is built as usual.
    const StoryContent content = StoryContent::ForScene(engine);
    for (const std::string& problem : content.problems) {
        engine.GetLog().Error(problem);
    }
    AddStorySelection(engine, root, content);
    AddAugmentedReality(engine, root);
    AddSunlight(engine, root);
    AddPlayback(engine, root, content);
    LayOutStoryScene(engine, root);
    AddStoryAddress(engine, root);
}

}  // namespace wf
