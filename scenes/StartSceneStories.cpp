#include <array>
#include <memory>
#include <string>

#include "app/LanguageCode.h"
#include "app/LoadingScreenBarSystem.h"
#include "app/TextChangeSet.h"
#include "catalogue/CatalogueImport.h"
#include "catalogue/LoadStoryScene.h"
#include "catalogue/OpenMaps.h"
#include "catalogue/ShowDescription.h"
#include "catalogue/StoriesList.h"
#include "catalogue/StorySceneData.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/Button.h"
#include "platform/ImageWidget.h"
#include "platform/Preferences.h"
#include "platform/Resources.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "scenes/SceneParts.h"
#include "scenes/ScenePictures.h"
#include "scenes/StoryContent.h"
#include "scenes/UiText.h"

namespace wf {

namespace {

const UiText kOutOfReach{{"Get closer to open this story", "Aproxime-se para abrir esta história",
                          "Acércate para abrir esta historia",
                          "Approchez-vous pour ouvrir cette histoire",
                          "Avvicinati per aprire questa storia"}};
const UiText kDirections{{"Directions", "Direções", "Cómo llegar", "Itinéraire", "Indicazioni"}};
const UiText kOpen{{"Open", "Abrir", "Abrir", "Ouvrir", "Apri"}};
const UiText kNoStory{
    {"No story", "Sem história", "Sin historia", "Pas d'histoire", "Nessuna storia"}};
// What the stories panel says in place of cards when there are none to show.
const UiText kCatalogueUnreadable{
    {"The stories could not be loaded", "Não foi possível carregar as histórias",
     "No se pudieron cargar las historias", "Impossible de charger les histoires",
     "Impossibile caricare le storie"}};
const UiText kCatalogueEmpty{{"There are no stories yet", "Ainda não há histórias",
                              "Todavía no hay historias", "Il n'y a pas encore d'histoires",
                              "Non ci sono ancora storie"}};
const UiText kLoading{{"Loading your story", "A carregar a sua história", "Cargando tu historia",
                       "Chargement de votre histoire", "Caricamento della storia"}};

// Puts the story an open control is about to open on the loading screen it shows.
void ShowOnLoadingScreen(LoadStoryScene& open) {
    SceneObject* screen = open.loadingScene.Get();
    if (screen == nullptr || !open.story) {
        return;
    }
    Engine& engine = open.GetEngine();
    const std::string language = engine.Prefs().GetString(kLanguagePreference);
    if (auto* name = screen->FindChild("StoryName")) {
        name->RequireComponent<TextLabel>().SetText(
            open.story->InLanguage(open.story->StoryName, language, engine.GetLog()));
    }
    if (auto* thumbnail = screen->FindChild("Thumbnail")) {
        auto& image = thumbnail->RequireComponent<ImageWidget>();
        image.picture = nullptr;
        if (StoryUISpawner::IsSafeThumbnailId(open.story->StoryId)) {
            engine.Guard([&] {
                image.picture =
                    engine.GetResources().LoadPicture("Thumbnail/" + open.story->StoryId);
            });
        }
    }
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
        spawner.thumbnailWhenShown = true;
        // One follower of the language for the card's fixed texts: a list may hold
        // thousands of cards.
        auto& texts = card->AddComponent<TextChangeSet>();
        texts.entries.reserve(parts.placed ? 4 : 2);
        SceneObject& thumbnail = card->AddChild("Thumbnail");
        auto& image = thumbnail.AddComponent<ImageWidget>();
        image.fallback = ScenePictures::Placeholder();
        spawner.image = image;
        spawner.storyName = AddLabel(*card, "StoryName");
        spawner.characterName = AddLabel(*card, "CharacterName");

        SceneObject& panel = card->AddChild("Description");
        auto& description = panel.AddComponent<ShowDescription>();
        description.title = AddLabel(panel, "Title");
        description.character = AddLabel(panel, "Character");
        description.description = AddLabel(panel, "Text");
        description.noStory = panel.AddChild("NoStory");
        kNoStory.Attach(*description.noStory, language, texts);
        description.talkButtons = panel.AddChild("TalkButtons");
        description.talkButtons->Hide();
        spawner.description = description;

        if (parts.placed) {
            spawner.distance = AddLabel(*card, "Distance");
            SceneObject& directions = card->AddChild("Directions");
            auto& maps = directions.AddComponent<OpenMaps>();
            directions.AddComponent<Button>().onPress.Add(maps, &OpenMaps::OpenMap);
            kDirections.AddLabel(directions, "Label", language, texts);
            spawner.directions = maps;
        }

        SceneObject& open = card->AddChild("Open");
        auto& load = open.AddComponent<LoadStoryScene>();
        load.loadingScene = loadingScreen;
        auto& openButton = open.AddComponent<Button>();
        // The loading screen names the story it brings in.
        openButton.onPress.Add(load, [](LoadStoryScene* l) { ShowOnLoadingScreen(*l); });
        openButton.onPress.Add(load, &LoadStoryScene::Load);
        kOpen.AddLabel(open, "Label", language, texts);
        spawner.storySceneData = load;

        if (parts.placed) {
            // Last, so that it lies over the rest of the card: a veil over the thumbnail
            // and the notice in the open control's place. The directions stay usable.
            SceneObject& overlay = card->AddChild("OutOfReach");
            overlay.AddChild("Veil").AddComponent<UiRect>().background = {0.0f, 0.0f, 0.0f, 0.5f};
            kOutOfReach.AddLabel(overlay, "Label", language, texts);
            spawner.disabledPanel = overlay;
        }
        return card;
    };
}

SceneObject& AddLoadingScreen(Engine& engine, SceneObject& canvas) {
    std::string language;
    engine.Guard([&] { language = engine.Prefs().GetString(kLanguagePreference); });

    SceneObject& screen = canvas.AddChild("LoadingScreen");
    screen.AddComponent<UiRect>().background = {0.08f, 0.09f, 0.14f, 1.0f};
    auto& loading = screen.AddComponent<LoadingScreenBarSystem>();

    // Dawn, noon and dusk follow each other while the story loads.
    SceneObject& backgrounds = screen.AddChild("Backgrounds");
    int k = 0;
    for (const char* name : {"Background1", "Background2", "Background3"}) {
        SceneObject& image = backgrounds.AddChild(name);
        image.AddComponent<ImageWidget>().picture = ScenePictures::Backdrop(k++);
        image.Hide();
        loading.backgroundImages.emplace_back(image);
    }
    loading.backGroundImageAndLoop = true;
    loading.LoopTime = 0.4f;

    auto& vignette = screen.AddChild("VignetteEfect").AddComponent<ImageWidget>();
    vignette.picture = ScenePictures::Vignette();
    vignette.color = {0.0f, 0.0f, 0.0f, 1.0f};
    loading.vignetteEfectVolue = 0.8f;

    // The story being opened: its thumbnail and name (set by the card's open control).
    SceneObject& storyThumbnail = screen.AddChild("Thumbnail");
    storyThumbnail.AddComponent<ImageWidget>().fallback = ScenePictures::Placeholder();
    AddLabel(screen, "StoryName");
    kLoading.AddLabel(screen, "Title", language);
    // The bar fills its track from the left.
    screen.AddChild("BarTrack").AddComponent<UiRect>().background = {1.0f, 1.0f, 1.0f, 0.18f};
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

    std::string language;
    engine.Guard([&] { language = engine.Prefs().GetString(kLanguagePreference); });

    SceneObject& panel = canvas.AddChild("Stories");
    // Hidden until a list finds the catalogue unreadable or without a story.
    SceneObject& unreadable = panel.AddChild("CatalogueUnreadable");
    kCatalogueUnreadable.Attach(unreadable, language);
    unreadable.Hide();
    SceneObject& empty = panel.AddChild("CatalogueEmpty");
    kCatalogueEmpty.Attach(empty, language);
    empty.Hide();
    SceneObject& placedList = panel.AddChild("List");
    SceneObject& everywhereList = panel.AddChild("Everywhere");

    SceneObject& loadingScreen = AddLoadingScreen(engine, canvas);
    const Ref<SceneObject> loadingRef(loadingScreen);

    // Both lists show parts of the one catalogue: it is read and imported once.
    const auto catalogue = std::make_shared<CatalogueImport>(StoryContent::kCatalogue);

    auto& placed = placedList.AddComponent<StoriesList>();
    placed.storiesSource = StoriesList::Source::WithLocation;
    placed.storiesJSONResource = StoryContent::kCatalogue;
    placed.storyTemplate = CardTemplate(engine, loadingRef, {.placed = true});
    placed.catalogueImport = catalogue;
    placed.unreadableNotice = unreadable;
    placed.emptyNotice = empty;

    auto& everywhere = everywhereList.AddComponent<StoriesList>();
    everywhere.storiesSource = StoriesList::Source::WithoutLocation;
    everywhere.storiesJSONResource = StoryContent::kCatalogue;
    everywhere.storyTemplate = CardTemplate(engine, loadingRef, {.placed = false});
    everywhere.catalogueImport = catalogue;
    everywhere.unreadableNotice = unreadable;
    everywhere.emptyNotice = empty;

    // The carrier of the chosen story into the story scene.
    root.AddChild("StorySceneData").AddComponent<StorySceneData>();
}

}  // namespace wf
