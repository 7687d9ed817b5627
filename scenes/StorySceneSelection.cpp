#include <string>

#include "app/LanguageCode.h"
#include "app/LoadScene.h"
#include "app/OpenURL.h"
#include "app/SceneIndex.h"
#include "catalogue/SelectStoryScene.h"
#include "catalogue/ShowDescription.h"
#include "catalogue/StorySceneData.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/Button.h"
#include "platform/ImageWidget.h"
#include "platform/Layers.h"
#include "platform/Preferences.h"
#include "platform/TextLabel.h"
#include "scenes/CharacterFigures.h"
#include "scenes/SceneParts.h"
#include "scenes/ScenePictures.h"
#include "scenes/StoryCard.h"
#include "scenes/StoryContent.h"
#include "scenes/UiText.h"

namespace wf {

namespace {

const UiText kMoreAbout{{"More about this place", "Mais sobre este lugar", "Más sobre este lugar",
                         "En savoir plus sur ce lieu", "Scopri di più su questo luogo"}};
const UiText kBackToStories{{"Back to the stories\xE2\x80\xA6", "De volta às histórias\xE2\x80\xA6",
                             "Volviendo a las historias\xE2\x80\xA6",
                             "Retour aux histoires\xE2\x80\xA6",
                             "Ritorno alle storie\xE2\x80\xA6"}};

// Percent-encodes text for a link's query: unreserved characters stay, every other byte
// (UTF-8 included) becomes %XX.
std::string QueryText(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(ch);
        } else {
            out += {'%', kHex[c >> 4], kHex[c & 15]};
        }
    }
    return out;
}

// The "More about this place" link: the encyclopedia's search for the story's name, in
// the traveller's language. Without a story, its front page.
std::string MoreAboutLink(Engine& engine, const std::string& language) {
    const std::string code = IsLanguageCode(language) ? language : "en";
    const std::string site = "https://" + code + ".wikipedia.org/";
    auto* carrier = engine.FindFirst<StorySceneData>(true);
    if (carrier == nullptr || !carrier->story) {
        return site;
    }
    const auto& story = *carrier->story;
    const auto it = story.StoryName.find(code);
    const std::string name = it != story.StoryName.end() ? it->second : story.StoryId;
    return site + "w/index.php?search=" + QueryText(name);
}

// "More about this place", an OpenURL link about the place.
NodeDescription MoreAbout(const std::string& url, const std::string& language) {
    return {.name = "MoreAbout",
            .components = {With<OpenURL>([url](OpenURL& link) { link.url = url; }),
                           [](SceneObject& o) {
                               o.AddComponent<Button>().onPress.Add(o.RequireComponent<OpenURL>(),
                                                                    &OpenURL::OpenLink);
                           }},
            .children = {{.name = "Label", .components = {kMoreAbout.Label(language)}}}};
}

// The whole card opens and closes its description; it starts closed, keeping the view free.
NodeDescription Toggle() {
    return {
        .name = "Toggle",
        .components = {With<Button>([](Button& b) { b.color.a = 0.0f; })},
        .children = {{.name = "Label", .components = {PlainLabel("\xE2\x96\xBE")}}},  // ▾
        .bindings = {Link<Button, SceneObject>("Description", [](Button& b, SceneObject& panel) {
            TextLabel& chevron = b.Owner().FindChild("Label")->RequireComponent<TextLabel>();
            b.onPress.Add(
                [panelRef = Ref<SceneObject>(panel), chevronRef = Ref<TextLabel>(chevron)] {
                    const bool open = !panelRef->ShownSelf();
                    panelRef->SetShown(open);
                    chevronRef->SetText(open ? "\xE2\x96\xB4" : "\xE2\x96\xBE");  // ▴ / ▾
                });
        })}};
}

}  // namespace

// The story scene's own card, the characters' figures and the way back:
//   "Canvas/StoryCard"  StoryUISpawner: thumbnail, names, and the "Toggle" that opens the
//                       "Description" below it (ShowDescription), with its "TalkButtons":
//                       "MoreAbout", an OpenURL link about the place
//   "Characters"        CharacterFigures: one hidden figure (or model) per character of the
//                       content, named by its id; SelectStoryScene ("StorySelection") shows
//                       the story's
//   "Story Model"       CharacterFigures: the chosen story's object model, "Model", beside
//                       the characters
//   "Canvas/Back"       LoadScene back to the stories, behind "Canvas/BackLoading"
void AddStorySelection(Engine& engine, SceneObject& root, const StoryContent& content) {
    SceneObject& canvas = *root.FindChild("Canvas");
    const std::string language = CurrentLanguage(engine);

    SceneInstantiator::Fill(
        canvas.AddChild("StoryCard"),
        StoryCard::Describe(language,
                            {.descriptionHidden = true,
                             .talkButtons = {MoreAbout(MoreAboutLink(engine, language), language)},
                             .after = {Toggle()}}));

    // The characters stand where the story object stands.
    SceneObject& characters = root.AddChild("Characters");
    characters.AddComponent<CharacterFigures>();
    auto& select = root.AddChild("StorySelection").AddComponent<SelectStoryScene>();
    for (const StoryContent::Character& character : content.characters) {
        SceneObject& figure = characters.AddChild(character.file.id);
        figure.Hide();
        CharacterFigures::Build(figure, character.file.figure, character.model);
        select.characters.emplace_back(figure);
    }
    // The chosen story's object stands with its characters.
    if (auto* carrier = engine.FindFirst<StorySceneData>(true); carrier && carrier->story) {
        for (const StoryContent::Character& character : content.characters) {
            const auto object = character.objects.find(carrier->story->StoryId);
            if (object != character.objects.end()) {
                CharacterFigures::AddStoryModel(root, object->second);
                break;
            }
        }
    }

    // Back to the stories: a plain panel while the start scene loads, since the loading
    // screen's own start always brings in the story scene.
    SceneObject& backLoading = canvas.AddChild("BackLoading");
    kBackToStories.Attach(backLoading, language);
    backLoading.Hide();
    SceneObject& back = canvas.AddChild("Back");
    back.SetLayer(Layers::kUI);
    auto& loadScene = back.AddComponent<LoadScene>();
    loadScene.loadingScene = backLoading;
    back.AddChild("Label").AddComponent<TextLabel>("\xE2\x86\x90");  // ←
    back.AddComponent<Button>().onPress.Add(loadScene,
                                            [](LoadScene* l) { l->SceneLoader(kStartSceneIndex); });
}

}  // namespace wf
