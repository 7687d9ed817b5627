#include <array>
#include <memory>
#include <optional>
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
#include "scenes/StoryCard.h"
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

// A card control with a caption that the card's text set keeps in the language.
NodeDescription CardControl(const std::string& name, const UiText& caption,
                            const std::string& language,
                            std::vector<std::function<void(SceneObject&)>> components) {
    return {
        .name = name,
        .components = std::move(components),
        .children = {{.name = "Label", .components = {StoryCard::FixedText(caption, language)}}}};
}

// The list's card: the story card with the distance, the directions link, the open
// control and, last so that it lies over the rest, the out-of-reach overlay (a veil over
// the thumbnail and the notice in the open control's place; the directions stay usable).
NodeDescription ListCard(const std::string& language, const Ref<SceneObject>& loadingScreen,
                         CardParts parts) {
    StoryCard::Parts card{.sharedTexts = parts.placed ? 4u : 2u, .thumbnailWhenShown = true};
    if (parts.placed) {
        card.after.push_back({.name = "Distance", .components = {PlainLabel()}});
        card.after.push_back(CardControl("Directions", kDirections, language,
                                         {With<OpenMaps>(), [](SceneObject& o) {
                                              o.AddComponent<Button>().onPress.Add(
                                                  o.RequireComponent<OpenMaps>(),
                                                  &OpenMaps::OpenMap);
                                          }}));
        card.bindings.push_back(Bind("Distance", &StoryUISpawner::distance));
        card.bindings.push_back(Bind("Directions", &StoryUISpawner::directions));
    }
    card.after.push_back(CardControl(
        "Open", kOpen, language,
        {With<LoadStoryScene>(
             [loadingScreen](LoadStoryScene& l) { l.loadingScene = loadingScreen; }),
         [](SceneObject& o) {
             auto& load = o.RequireComponent<LoadStoryScene>();
             auto& button = o.AddComponent<Button>();
             // The loading screen names the story it brings in.
             button.onPress.Add(load, [](LoadStoryScene* l) { ShowOnLoadingScreen(*l); });
             button.onPress.Add(load, &LoadStoryScene::Load);
         }}));
    card.bindings.push_back(Bind("Open", &StoryUISpawner::storySceneData));
    if (parts.placed) {
        card.after.push_back(
            {.name = "OutOfReach",
             .children = {
                 {.name = "Veil", .components = {With<UiRect>([](UiRect& r) {
                                      r.background = {0.0f, 0.0f, 0.0f, 0.5f};
                                  })}},
                 {.name = "Label", .components = {StoryCard::FixedText(kOutOfReach, language)}}}});
        card.bindings.push_back(Bind("OutOfReach", &StoryUISpawner::disabledPanel));
    }
    return StoryCard::Describe(language, std::move(card));
}

// The card template: a fresh card whose controls are wired to its own components. The
// description is kept while the language stays, since a list makes many cards.
Template CardTemplate(Engine& engine, Ref<SceneObject> loadingScreen, CardParts parts) {
    struct Described {
        std::string language;
        std::optional<NodeDescription> card;
    };
    auto described = std::make_shared<Described>();
    return [&engine, loadingScreen, parts, described] {
        std::string language;
        engine.Guard([&] { language = engine.Prefs().GetString(kLanguagePreference); });
        if (!described->card || described->language != language) {
            described->card = ListCard(language, loadingScreen, parts);
            described->language = language;
        }
        auto card = SceneObject::Make("StoryCard");
        SceneInstantiator::Fill(*card, *described->card);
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

    // The lists differ in the stories they take and in their cards.
    const auto addList = [&](SceneObject& object, StoriesList::Source source, bool placedCards) {
        auto& list = object.AddComponent<StoriesList>();
        list.storiesSource = source;
        list.storiesJSONResource = StoryContent::kCatalogue;
        list.storyTemplate = CardTemplate(engine, loadingRef, {.placed = placedCards});
        list.catalogueImport = catalogue;
        list.unreadableNotice = unreadable;
        list.emptyNotice = empty;
    };
    addList(placedList, StoriesList::Source::WithLocation, true);
    addList(everywhereList, StoriesList::Source::WithoutLocation, false);

    // The carrier of the chosen story into the story scene.
    root.AddChild("StorySceneData").AddComponent<StorySceneData>();
}

}  // namespace wf
