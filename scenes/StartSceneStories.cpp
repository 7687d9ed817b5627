#include <array>
#include <string>

#include "app/LanguageCode.h"
#include "app/LoadingScreenBarSystem.h"
#include "catalogue/LoadStoryScene.h"
#include "catalogue/OpenMaps.h"
#include "catalogue/ShowDescription.h"
#include "catalogue/StoriesList.h"
#include "catalogue/StorySceneData.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/Button.h"
#include "platform/ImageWidget.h"
#include "platform/Preferences.h"
#include "platform/TextLabel.h"
#include "scenes/SceneParts.h"

namespace wf {

namespace {

constexpr const char* kCatalogueResource = "Catalogue/stories";

// A fixed card text in the five languages, in the order of kLanguageCodes.
using CardText = std::array<const char*, 5>;
constexpr CardText kOutOfReach{
    "Get closer to open this story", "Aproxime-se para abrir esta história",
    "Acércate para abrir esta historia", "Approchez-vous pour ouvrir cette histoire",
    "Avvicinati per aprire questa storia"};
constexpr CardText kDirections{"Directions", "Direções", "Cómo llegar", "Itinéraire",
                               "Indicazioni"};
constexpr CardText kOpen{"Open", "Abrir", "Abrir", "Ouvrir", "Apri"};
constexpr CardText kNoStory{"No story", "Sem história", "Sin historia", "Pas d'histoire",
                            "Nessuna storia"};
constexpr CardText kLoading{"Loading your story", "A carregar a sua história",
                            "Cargando tu historia", "Chargement de votre histoire",
                            "Caricamento della storia"};

// Card texts follow the language of the moment the card is made, as the story texts do.
const char* InLanguage(const CardText& text, const std::string& language) {
    const int index = LanguageIndex(language);
    return text[static_cast<size_t>(index < 0 ? 0 : index)];
}

TextLabel& AddLabel(SceneObject& parent, const std::string& name, std::string text = {}) {
    return parent.AddChild(name).AddComponent<TextLabel>(std::move(text));
}

// What a card shows. Cards of stories without a place leave out the distance, the
// out-of-reach overlay and the directions link.
struct CardParts {
    bool placed = true;
};

// The card template: a fresh card whose controls are wired to its own components.
Template CardTemplate(Engine& engine, Ref<SceneObject> loadingScreen, CardParts parts) {
    return [&engine, loadingScreen, parts] {
        std::string language;
        engine.Guard([&] { language = engine.Prefs().GetString(kLanguagePreference); });

        auto card = SceneObject::Make("StoryCard");
        auto& spawner = card->AddComponent<StoryUISpawner>();
        spawner.image = card->AddChild("Thumbnail").AddComponent<ImageWidget>();
        spawner.storyName = AddLabel(*card, "StoryName");
        spawner.characterName = AddLabel(*card, "CharacterName");

        SceneObject& panel = card->AddChild("Description");
        auto& description = panel.AddComponent<ShowDescription>();
        description.title = AddLabel(panel, "Title");
        description.character = AddLabel(panel, "Character");
        description.description = AddLabel(panel, "Text");
        description.noStory = panel.AddChild("NoStory");
        description.noStory->AddComponent<TextLabel>(InLanguage(kNoStory, language));
        description.talkButtons = panel.AddChild("TalkButtons");
        description.talkButtons->Hide();
        spawner.description = description;

        if (parts.placed) {
            spawner.distance = AddLabel(*card, "Distance");
            SceneObject& directions = card->AddChild("Directions");
            auto& maps = directions.AddComponent<OpenMaps>();
            directions.AddComponent<Button>().onPress.Add(maps, &OpenMaps::OpenMap);
            AddLabel(directions, "Label", InLanguage(kDirections, language));
            spawner.directions = maps;
        }

        SceneObject& open = card->AddChild("Open");
        auto& load = open.AddComponent<LoadStoryScene>();
        load.loadingScene = loadingScreen;
        open.AddComponent<Button>().onPress.Add(load, &LoadStoryScene::Load);
        AddLabel(open, "Label", InLanguage(kOpen, language));
        spawner.storySceneData = load;

        if (parts.placed) {
            // Last, so that it lies over the rest of the card.
            SceneObject& overlay = card->AddChild("OutOfReach");
            AddLabel(overlay, "Label", InLanguage(kOutOfReach, language));
            spawner.disabledPanel = overlay;
        }
        return card;
    };
}

SceneObject& AddLoadingScreen(Engine& engine, SceneObject& canvas) {
    std::string language;
    engine.Guard([&] { language = engine.Prefs().GetString(kLanguagePreference); });

    SceneObject& screen = canvas.AddChild("LoadingScreen");
    screen.AddComponent<ImageWidget>().color = {0.08f, 0.09f, 0.14f, 1.0f};
    auto& loading = screen.AddComponent<LoadingScreenBarSystem>();

    SceneObject& backgrounds = screen.AddChild("Backgrounds");
    for (const char* name : {"Background1", "Background2", "Background3"}) {
        SceneObject& image = backgrounds.AddChild(name);
        image.AddComponent<ImageWidget>();
        image.Hide();
        loading.backgroundImages.emplace_back(image);
    }
    loading.backGroundImageAndLoop = true;
    loading.LoopTime = 2.0f;

    auto& vignette = screen.AddChild("VignetteEfect").AddComponent<ImageWidget>();
    vignette.color = {0.0f, 0.0f, 0.0f, 1.0f};
    loading.vignetteEfectVolue = 0.6f;

    AddLabel(screen, "Title", InLanguage(kLoading, language));
    SceneObject& bar = screen.AddChild("Bar");
    bar.AddComponent<ImageWidget>().color = {0.95f, 0.75f, 0.3f, 1.0f};
    bar.SetLocalScale({0.0f, 0.9f, 1.0f});
    loading.bar = bar;
    loading.loadingText = AddLabel(screen, "Percentage");

    // Shown by a card's open control; showing it begins loading the story scene.
    screen.Hide();
    return screen;
}

}  // namespace

void AddStoriesList(Engine& engine, SceneObject& root) {
    SceneObject& canvas = *root.FindChild("Canvas");

    // The device position for the lists. It comes before the lists in the tree, so the
    // lists find it rather than a card's directions link.
    canvas.AddChild("Location").AddComponent<OpenMaps>();

    SceneObject& panel = canvas.AddChild("Stories");
    SceneObject& placedList = panel.AddChild("List");
    SceneObject& everywhereList = panel.AddChild("Everywhere");

    SceneObject& loadingScreen = AddLoadingScreen(engine, canvas);
    const Ref<SceneObject> loadingRef(loadingScreen);

    auto& placed = placedList.AddComponent<StoriesList>();
    placed.storiesSource = StoriesList::Source::WithLocation;
    placed.storiesJSONResource = kCatalogueResource;
    placed.storyTemplate = CardTemplate(engine, loadingRef, {.placed = true});

    auto& everywhere = everywhereList.AddComponent<StoriesList>();
    everywhere.storiesSource = StoriesList::Source::WithoutLocation;
    everywhere.storiesJSONResource = kCatalogueResource;
    everywhere.storyTemplate = CardTemplate(engine, loadingRef, {.placed = false});

    // The carrier of the chosen story into the story scene.
    root.AddChild("StorySceneData").AddComponent<StorySceneData>();
}

}  // namespace wf
