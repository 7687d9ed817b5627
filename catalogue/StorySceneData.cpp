#include "catalogue/StorySceneData.h"

#include "app/SceneIndex.h"
#include "platform/ContentFetch.h"
#include "platform/Engine.h"

namespace wf {

void StorySceneData::OnEnable() {
    // A carrier kept from an earlier visit of the story scene would otherwise be found
    // first and take the next story in place of this one; only the newest one stays.
    Engine& engine = GetEngine();
    for (StorySceneData* other : engine.FindAll<StorySceneData>(true)) {
        if (other != this && other->Owner().Parent() == &engine.PersistentRoot()) {
            other->Owner().Destroy();
        }
    }
}

void StorySceneData::Load(StoriesList::StoryPtr chosen) {
    Engine& engine = GetEngine();
    story = std::move(chosen);
    engine.KeepAcrossScenes(Owner());
    // While the story's files are still on their way, the loading screen lets the scene in
    // once they are there.
    if (auto* fetch = engine.FindService<ContentFetch>();
        fetch != nullptr && fetch->Fetch(kStorySceneIndex) < 1.0f) {
        return;
    }
    engine.LoadScene(kStorySceneIndex);
}

}  // namespace wf
