#include "app/LoadScene.h"

#include "platform/ContentFetch.h"
#include "platform/Engine.h"

namespace wf {

void LoadScene::SceneLoader(int32_t SceneIndex) {
    // A loading screen that begins loading this scene in the background when shown is
    // completed by the load below rather than raced by it: the scene changes once.
    loadingScene->Show();
    // While the scene's files are still on their way, the loading screen lets the scene in
    // once they are there.
    if (auto* fetch = GetEngine().FindService<ContentFetch>();
        fetch != nullptr && fetch->Fetch(SceneIndex) < 1.0f) {
        return;
    }
    GetEngine().LoadScene(SceneIndex);
}

}  // namespace wf
