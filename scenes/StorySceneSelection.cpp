#include <string>

#include "app/LoadScene.h"
#include "catalogue/SelectStoryScene.h"
#include "catalogue/ShowDescription.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/Button.h"
#include "platform/ImageWidget.h"
#include "platform/TextLabel.h"
#include "scenes/CharacterFigures.h"
#include "scenes/SceneIndex.h"
#include "scenes/SceneParts.h"

namespace wf {

namespace {

// Character objects, named by the story id prefix they tell.
constexpr const char* kCharacters[] = {"LIS", "POR", "ROM", "PAR", "MAD", "EVR"};

TextLabel& AddLabel(SceneObject& parent, const std::string& name) {
    return parent.AddChild(name).AddComponent<TextLabel>();
}

}  // namespace

void AddStorySelection(Engine& engine, SceneObject& root) {
    (void)engine;
    SceneObject& canvas = *root.FindChild("Canvas");

    // The story scene's own card, filled with the chosen story.
    SceneObject& card = canvas.AddChild("StoryCard");
    auto& spawner = card.AddComponent<StoryUISpawner>();
    spawner.image = card.AddChild("Thumbnail").AddComponent<ImageWidget>();
    spawner.storyName = AddLabel(card, "StoryName");
    spawner.characterName = AddLabel(card, "CharacterName");
    SceneObject& panel = card.AddChild("Description");
    auto& description = panel.AddComponent<ShowDescription>();
    description.title = AddLabel(panel, "Title");
    description.character = AddLabel(panel, "Character");
    description.description = AddLabel(panel, "Text");
    description.noStory = panel.AddChild("NoStory");
    description.noStory->AddComponent<TextLabel>("No story");
    description.talkButtons = panel.AddChild("TalkButtons");
    description.talkButtons->Hide();
    spawner.description = description;

    // The characters stand where the story object stands.
    SceneObject& characters = root.AddChild("Characters");
    characters.AddComponent<CharacterFigures>();
    auto& select = root.AddChild("StorySelection").AddComponent<SelectStoryScene>();
    for (const char* name : kCharacters) {
        SceneObject& character = characters.AddChild(name);
        character.Hide();
        CharacterFigures::Build(character, CharacterFigures::ColorOf(name));
        select.characters.emplace_back(character);
    }

    // Back to the stories: a plain "loading" panel, since the loading screen's own start
    // always brings in the story scene.
    SceneObject& backLoading = canvas.AddChild("BackLoading");
    backLoading.AddComponent<TextLabel>("...");
    backLoading.Hide();
    SceneObject& back = canvas.AddChild("Back");
    auto& loadScene = back.AddComponent<LoadScene>();
    loadScene.loadingScene = backLoading;
    back.AddComponent<Button>().onPress.Add(loadScene,
                                            [](LoadScene* l) { l->SceneLoader(kStartSceneIndex); });
}

}  // namespace wf
