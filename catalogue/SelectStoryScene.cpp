/*
 * Fits the story scene to the story held by the carrier. OnStart passes that story to
 * SelectCharacter, which gathers the matching characters before it fills the card and shows them.
 * Without a story or a match it warns and changes nothing.
 */
#include "catalogue/SelectStoryScene.h"

#include "catalogue/StorySceneData.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/Engine.h"

namespace wf {

void SelectStoryScene::OnStart() {
    Engine& engine = GetEngine();
    StorySceneData* carrier = engine.FindFirst<StorySceneData>();
    if (carrier == nullptr || !carrier->story) {
        engine.GetLog().Warning("No story selected");
        return;
    }
    engine.GetLog().Info("Story selected " + carrier->story->StoryId);
    SelectCharacter(carrier->story);
}

void SelectStoryScene::SelectCharacter(const StoriesList::StoryPtr& story) {
    Engine& engine = GetEngine();
    if (!story) {
        engine.GetLog().Warning("No story selected");
        return;
    }
    std::vector<SceneObject*> matching;
    for (const auto& ref : characters) {
        SceneObject* object = ref.Get();
        // A prefix test: an object named "anna" matches the id "anna_2", and several objects may
        // match.
        if (object != nullptr && story->StoryId.starts_with(object->Name())) {
            matching.push_back(object);
        }
    }
    if (matching.empty()) {
        engine.GetLog().Warning("No character(s) corresponding to " + story->StoryId);
        return;
    }
    StoryUISpawner* card = engine.FindFirst<StoryUISpawner>();
    if (card == nullptr) {
        engine.GetLog().Warning("The story scene has no story card to fill");
    }
    for (SceneObject* object : matching) {
        // A missing card doesn't keep the characters hidden. With several matches, later Spawn
        // calls find the same story shown and only refresh it.
        if (card != nullptr) {
            card->Spawn(story);
        }
        object->Show();
    }
}

}  // namespace wf
