#include "app/LoadScene.h"

#include "platform/Engine.h"

namespace wf {

void LoadScene::SceneLoader(int32_t SceneIndex) {
    // A loading screen that begins loading this scene in the background when shown is
    // completed by the load below rather than raced by it: the scene changes once.
    loadingScene->Show();
    GetEngine().LoadScene(SceneIndex);
}

}  // namespace wf
