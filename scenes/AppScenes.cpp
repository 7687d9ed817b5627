#include "scenes/AppScenes.h"

#include "app/AndroidCameraPermissions.h"
#include "app/NoScreenOff.h"

#include "scenes/SceneIndex.h"
#include "scenes/SceneLayouts.h"
#include "scenes/SceneParts.h"

namespace wf {

void RegisterAppScenes(Engine& engine) {
    engine.RegisterScene(kStartSceneIndex, "Start", BuildStartScene);
    engine.RegisterScene(kStorySceneIndex, "Story", BuildStoryScene);
}

void BuildStartScene(Engine& engine, SceneObject& root) {
    root.AddChild("Canvas");
    AddFirstRun(engine, root);
    AddStoriesList(engine, root);
    LayOutStartScene(engine, root);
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
    AddStorySelection(engine, root);
    AddAugmentedReality(engine, root);
    AddSunlight(engine, root);
    AddPlayback(engine, root);
    LayOutStoryScene(engine, root);
}

}  // namespace wf
