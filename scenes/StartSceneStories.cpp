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
#include "platform/ContentFetch.h"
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

// A host that fetches the stories' files as they open brings only those of the story an
// open control is about to open.
void FetchOnlyItsFiles(LoadStoryScene& open) {
    Engine& engine = open.GetEngine();
    auto* fetch = engine.FindService<ContentFetch>();
    const Resources* resources = engine.GetServices().resources;
    if (fetch == nullptr || resources == nullptr || !open.story) {
        return;
    }
    fetch->FetchOnly(StoryContent::FilesOf(*resources, open.story));
}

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
             // The loading screen names the story it brings in, and the story's files alone
             // are fetched.
             button.onPress.Add(load, [](LoadStoryScene* l) { ShowOnLoadingScreen(*l); });
             button.onPress.Add(load, [](LoadStoryScene* l) { FetchOnlyItsFiles(*l); });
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

// The screen a card's open control shows: showing it begins loading the story scene, and
// its bar follows the loading. Dawn, noon and dusk follow each other behind the story
// being opened (its thumbnail and name, set by the open control).
NodeDescription LoadingScreen(Engine& engine) {
    std::string language;
    engine.Guard([&] { language = engine.Prefs().GetString(kLanguagePreference); });
    const auto background = [](const char* name, size_t k) {
        return NodeDescription{
            .name = name, .hidden = true, .components = {With<ImageWidget>([k](ImageWidget& image) {
                                              image.picture =
                                                  ScenePictures::Backdrop(static_cast<int>(k));
                                          })}};
    };
    return {
        .name = "LoadingScreen",
        .hidden = true,
        .components = {With<UiRect>([](UiRect& r) {
                           r.background = {0.08f, 0.09f, 0.14f, 1.0f};
                       }),
                       With<LoadingScreenBarSystem>([](LoadingScreenBarSystem& loading) {
                           loading.backGroundImageAndLoop = true;
                           loading.LoopTime = 0.4f;
                           loading.vignetteEfectVolue = 0.8f;
                       })},
        .children = {{.name = "Backgrounds",
                      .children = Repeated(std::array{"Background1", "Background2", "Background3"},
                                           background)},
                     {.name = "VignetteEfect", .components = {With<ImageWidget>([](ImageWidget& v) {
                                                   v.picture = ScenePictures::Vignette();
                                                   v.color = {0.0f, 0.0f, 0.0f, 1.0f};
                                               })}},
                     {.name = "Thumbnail", .components = {With<ImageWidget>([](ImageWidget& image) {
                                               image.fallback = ScenePictures::Placeholder();
                                           })}},
                     {.name = "StoryName", .components = {PlainLabel()}},
                     {.name = "Title", .components = {kLoading.Label(language)}},
                     // The bar fills its track from the left.
                     {.name = "BarTrack", .components = {With<UiRect>([](UiRect& r) {
                                              r.background = {1.0f, 1.0f, 1.0f, 0.18f};
                                          })}},
                     {.name = "Bar",
                      .components = {With<ImageWidget>([](ImageWidget& bar) {
                                         bar.color = {0.95f, 0.75f, 0.3f, 1.0f};
                                     }),
                                     [](SceneObject& bar) {
                                         bar.SetLocalScale({0.0f, 0.9f, 1.0f});
                                     }}},
                     {.name = "Percentage", .components = {PlainLabel()}}},
        .bindings = {
            Link<LoadingScreenBarSystem, SceneObject>(
                "Canvas/LoadingScreen/Backgrounds",
                [](LoadingScreenBarSystem& loading, SceneObject& backgrounds) {
                    for (const auto& image : backgrounds.Children()) {
                        loading.backgroundImages.emplace_back(*image);
                    }
                }),
            Bind("Canvas/LoadingScreen/Bar", &LoadingScreenBarSystem::bar),
            Bind("Canvas/LoadingScreen/Percentage", &LoadingScreenBarSystem::loadingText)}};
}

// A stories list: the stories it takes from the catalogue shared by both lists (read and
// imported once), its cards, and the notices it shows in their place.
NodeDescription ListNode(Engine& engine, const std::string& name, StoriesList::Source source,
                         const std::shared_ptr<CatalogueImport>& catalogue, CardParts cards) {
    return {.name = name,
            .components = {With<StoriesList>([source, catalogue](StoriesList& list) {
                list.storiesSource = source;
                list.storiesJSONResource = StoryContent::kCatalogue;
                list.catalogueImport = catalogue;
            })},
            .bindings = {Link<StoriesList, SceneObject>(
                             "Canvas/LoadingScreen",
                             [&engine, cards](StoriesList& list, SceneObject& screen) {
                                 list.storyTemplate = CardTemplate(engine, screen, cards);
                             }),
                         Bind("Canvas/Stories/CatalogueUnreadable", &StoriesList::unreadableNotice),
                         Bind("Canvas/Stories/CatalogueEmpty", &StoriesList::emptyNotice)}};
}

}  // namespace

// The stories part of the start scene:
//   "Canvas/Location"       OpenMaps: the device position for the lists; before them in the
//                           tree, so the lists find it rather than a card's directions link
//   "Canvas/Stories"        the panel: "CatalogueUnreadable" and "CatalogueEmpty" (hidden
//                           until a list finds the catalogue so), and the lists "List" (the
//                           stories with a place, nearest first) and "Everywhere" (those
//                           without), their cards made from the card template
//   "Canvas/LoadingScreen"  hidden: LoadingScreenBarSystem, shown by a card's open control
//   "StorySceneData"        the carrier of the chosen story into the story scene
void AddStoriesList(Engine& engine, SceneObject& root) {
    std::string language;
    engine.Guard([&] { language = engine.Prefs().GetString(kLanguagePreference); });
    const auto catalogue = std::make_shared<CatalogueImport>(StoryContent::kCatalogue);
    const std::vector<NodeDescription> nodes{
        {.name = "Canvas",
         .existing = true,
         .children = {{.name = "Location", .components = {With<OpenMaps>()}},
                      {.name = "Stories",
                       .children = {{.name = "CatalogueUnreadable",
                                     .hidden = true,
                                     .components = {kCatalogueUnreadable.Label(language)}},
                                    {.name = "CatalogueEmpty",
                                     .hidden = true,
                                     .components = {kCatalogueEmpty.Label(language)}},
                                    ListNode(engine, "List", StoriesList::Source::WithLocation,
                                             catalogue, {.placed = true}),
                                    ListNode(engine, "Everywhere",
                                             StoriesList::Source::WithoutLocation, catalogue,
                                             {.placed = false})}},
                      LoadingScreen(engine)}},
        {.name = "StorySceneData", .components = {With<StorySceneData>()}}};
    SceneInstantiator::Instantiate(root, nodes);
}

}  // namespace wf
