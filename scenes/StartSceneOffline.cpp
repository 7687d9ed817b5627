#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "catalogue/JSONImporter.h"
#include "catalogue/KeepOffline.h"
#include "platform/Button.h"
#include "platform/ContentFetch.h"
#include "platform/Resources.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "scenes/CharacterFile.h"
#include "scenes/LayoutTools.h"
#include "scenes/SceneInstantiator.h"
#include "scenes/SceneParts.h"
#include "scenes/StoryContent.h"
#include "scenes/UiText.h"

namespace wf {

namespace {

using namespace layout;

const UiText kOpenPanel{{"Keep stories for offline", "Guardar histórias para usar offline",
                         "Guardar historias sin conexión", "Garder des histoires hors ligne",
                         "Conserva storie offline"}};
const UiText kKeep{{"Keep these stories for offline", "Guardar estas histórias para usar offline",
                    "Guardar estas historias sin conexión", "Garder ces histoires hors ligne",
                    "Conserva queste storie offline"}};
const UiText kRemove{{"Stop keeping them offline", "Deixar de as guardar offline",
                      "Dejar de guardarlas sin conexión", "Ne plus les garder hors ligne",
                      "Non conservarle più offline"}};
const UiText kRetry{{"Try again", "Tentar de novo", "Reintentar", "Réessayer", "Riprova"}};
const UiText kKept{{"Kept for offline", "Guardadas para usar offline", "Guardadas sin conexión",
                    "Gardées hors ligne", "Conservate offline"}};
const UiText kKeeping{{"Keeping for offline…", "A guardar para usar offline…",
                       "Guardando sin conexión…", "Mise hors ligne…", "Salvataggio offline…"}};
const UiText kFailed{{"Not kept: some files could not be fetched",
                      "Não guardadas: alguns ficheiros não foram obtidos",
                      "No guardadas: algunos archivos no se descargaron",
                      "Non gardées : des fichiers n'ont pas pu être téléchargés",
                      "Non conservate: alcuni file non sono stati scaricati"}};
const UiText kOnline{{"Told only with a connection", "Só com ligação à internet",
                      "Solo con conexión a internet", "Uniquement avec une connexion",
                      "Solo con una connessione"}};
const UiText kEverywhere{{"Stories for anywhere", "Histórias para qualquer lugar",
                          "Historias para cualquier lugar", "Histoires pour partout",
                          "Storie per ogni luogo"}};

constexpr const char* kPanel = "Canvas/OfflinePanel";
// The component lives beside the canvas: it follows the remembered cities while the panel
// is hidden.
constexpr const char* kKeeper = "KeepOffline";

// The catalogue's stories by City, in the order the catalogue first names each; the
// stories for anywhere last.
std::vector<KeepOffline::City> Cities(Engine& engine) {
    std::vector<KeepOffline::City> cities;
    const Resources* resources = engine.GetServices().resources;
    if (resources == nullptr) {
        return cities;
    }
    std::vector<StoriesList::StoryPtr> stories;
    try {
        std::vector<StoryRule::Problem> refused;
        stories =
            JSONImporter::ImportKeptStories(resources->LoadText(StoryContent::kCatalogue), refused);
    } catch (const std::exception&) {
        // The stories list says what is wrong with the catalogue; nothing to keep.
        return cities;
    }
    std::vector<std::string> names;
    std::map<std::string, size_t> indexOf;
    std::vector<std::vector<StoriesList::StoryPtr>> byCity;
    for (const auto& story : stories) {
        auto at = indexOf.find(story->City);
        if (at == indexOf.end()) {
            if (names.size() >= KeepOffline::kMaxCities) {
                continue;
            }
            at = indexOf.emplace(story->City, names.size()).first;
            names.push_back(story->City);
            byCity.emplace_back();
        }
        byCity[at->second].push_back(story);
    }
    std::map<std::string, std::vector<std::string>> named;
    for (size_t i = 0; i < names.size(); ++i) {
        cities.push_back({names[i], StoryContent::FilesOf(*resources, byCity[i], named)});
    }
    std::stable_partition(cities.begin(), cities.end(), [](const KeepOffline::City& c) {
        return c.name != JSONImporter::kEverywhere;
    });
    return cities;
}

// A control with a caption that follows the language, shown or not.
NodeDescription Control(const std::string& name, const UiText& caption, const std::string& language,
                        bool hidden, std::vector<NodeBinding> bindings) {
    return {.name = name,
            .hidden = hidden,
            .components = {With<Button>()},
            .children = {{.name = "Label", .components = {caption.Label(language)}}},
            .bindings = std::move(bindings)};
}

// Shows the row's parts for the city's state.
void ShowState(SceneObject& row, KeepOffline& keep, size_t city) {
    const KeepOffline::State state = keep.StateOf(city);
    using State = KeepOffline::State;
    const auto show = [&row](const char* path, bool shown) {
        if (SceneObject* o = row.FindPath(path)) {
            o->SetShown(shown);
        }
    };
    show("Keep", state == State::None);
    show("Remove", state == State::Kept);
    show("Retry", state == State::Failed);
    show("Status/Online", state == State::None);
    show("Status/Keeping", state == State::Keeping);
    show("Status/Kept", state == State::Kept);
    show("Status/Failed", state == State::Failed);
    show("Progress", state == State::Keeping);
    if (SceneObject* bar = row.FindPath("Progress/Bar")) {
        bar->SetLocalScale({state == State::Keeping ? keep.ShareOf(city) : 0.0f, 1.0f, 1.0f});
    }
    if (state == State::Keeping) {
        if (SceneObject* o = row.FindPath("Status/Keeping")) {
            o->RequireComponent<TextLabel>().SetText(
                fmt::format("{} {}%", kKeeping.In(CurrentLanguage(keep.GetEngine())),
                            static_cast<int>(keep.ShareOf(city) * 100.0f)));
        }
    }
}

// A city's row: its name, what is kept, and the control that keeps or lets go.
NodeDescription CityRow(size_t index, const KeepOffline::City& city, const std::string& language) {
    const auto toggles = [index] {
        return std::vector<NodeBinding>{
            Link<Button, KeepOffline>(kKeeper, [index](Button& b, KeepOffline& keep) {
                b.onPress.Add(keep, [index](KeepOffline* k) { k->Toggle(index); });
            })};
    };
    const bool everywhere = city.name == JSONImporter::kEverywhere;
    return {
        .name = fmt::format("City{}", index + 1),
        .children =
            {{.name = "Name",
              .components = {everywhere ? kEverywhere.Label(language) : PlainLabel(city.name)}},
             {.name = "Status",
              .children =
                  {{.name = "Online", .components = {kOnline.Label(language)}},
                   {.name = "Keeping", .hidden = true, .components = {PlainLabel()}},
                   {.name = "Kept", .hidden = true, .components = {kKept.Label(language)}},
                   {.name = "Failed", .hidden = true, .components = {kFailed.Label(language)}}}},
             // In the control's place while the files come: how far they are.
             {.name = "Progress",
              .hidden = true,
              .children = {{.name = "Bar", .components = {With<UiRect>()}}}},
             Control("Keep", kKeep, language, false, toggles()),
             Control("Remove", kRemove, language, true, toggles()),
             Control("Retry", kRetry, language, true, toggles())},
        .bindings = {
            Link<SceneObject, KeepOffline>(kKeeper, [index](SceneObject& row, KeepOffline& keep) {
                keep.onChange.Add(
                    keep, [index, rowRef = Ref<SceneObject>(row)](KeepOffline* k, size_t city) {
                        if (SceneObject* row = rowRef.Get(); row != nullptr && city == index) {
                            ShowState(*row, *k, city);
                        }
                    });
            })}};
}

// The panel's rows as they stand when it opens (the language may have changed since).
NodeBinding RefreshesRows() {
    return Link<Button, KeepOffline>(kKeeper, [](Button& b, KeepOffline& keep) {
        b.onPress.Add(keep, [](KeepOffline* k) {
            for (size_t i = 0; i < k->cities.size(); ++i) {
                k->onChange.Invoke(k->GetEngine().GetLog(), i);
            }
        });
    });
}

NodeBinding ShowsPanel(bool shown) {
    return Link<Button, SceneObject>(kPanel, [shown](Button& b, SceneObject& panel) {
        b.onPress.Add([shown, panelRef = Ref<SceneObject>(panel)] {
            if (SceneObject* p = panelRef.Get()) {
                p->SetShown(shown);
            }
        });
    });
}

// --- Layout --------------------------------------------------------------------------

// Where the unit is the CSS pixel (the only place the part is built), a control is a
// thumb high and the rows hold their texts above it.
constexpr float kWidth = 720.0f - 2 * kGap;
constexpr float kControlHeight = 96.0f;
constexpr float kRowHeight = 12 + 52 + 4 + 44 + 16 + kControlHeight + kGap;
constexpr glm::vec4 kRowColor{0.11f, 0.13f, 0.18f, 0.94f};

// A box of `width` × `height` in the middle of a column's width.
UiRect& CentredRow(SceneObject& o, float width, float height) {
    return UiRect::Place(o, {0.5f, 1}, {0.5f, 1}, {-width * 0.5f, -height}, {width * 0.5f, 0});
}

void LayOutRow(SceneObject& row) {
    UiRect& rect = CentredRow(row, kWidth, kRowHeight);
    rect.background = kRowColor;
    rect.cornerRadius = 18.0f;
    const float inner = kWidth - 2 * kGap;
    At(row, "Name", [&](SceneObject& o) {
        Text(UiRect::TopLeft(o, {kGap, 12}, {inner, 52}), kBody, Align::Left);
    });
    At(row, "Status", [&](SceneObject& o) {
        UiRect::TopLeft(o, {kGap, 68}, {inner, 44});
        for (const auto& child : o.Children()) {
            Text(UiRect::Fill(*child), kSecondary, Align::Left);
            if (auto* label = child->GetComponent<TextLabel>()) {
                label->color = kMuted;
            }
        }
    });
    const float controlTop = kRowHeight - kGap - kControlHeight;
    At(row, "Progress", [&](SceneObject& o) {
        UiRect& track =
            UiRect::TopLeft(o, {kGap, controlTop + kControlHeight * 0.5f - 10.0f}, {inner, 20.0f});
        track.background = {1.0f, 1.0f, 1.0f, 0.18f};
        track.cornerRadius = 10.0f;
        At(o, "Bar", [](SceneObject& b) {
            UiRect& bar = UiRect::Fill(b);
            bar.background = kAccent;
            bar.cornerRadius = 10.0f;
            bar.pivot = {0.0f, 0.5f};  // it grows from the left
        });
    });
    for (const char* name : {"Keep", "Remove", "Retry"}) {
        At(row, name, [&](SceneObject& o) {
            UiRect& control = Text(UiRect::TopLeft(o, {kGap, controlTop}, {inner, kControlHeight}),
                                   kSecondary, Align::Center);
            Surface(o, control, std::string_view(name) == "Keep" ? kAccent : kControl,
                    kControlHeight * 0.5f);
        });
    }
}

void LayOut(SceneObject& root, size_t cities) {
    std::vector<LayoutPlace> rows;
    for (size_t i = 0; i < cities; ++i) {
        rows.push_back({fmt::format("City{}", i + 1), LayOutRow});
    }
    rows.push_back({"Title", [](SceneObject& o) {
                        UiRect& title = Text(CentredRow(o, kWidth, 100), kTitle, Align::Center);
                        title.sortOrder = -2;  // above the cities
                    }});
    rows.push_back({"Close", [](SceneObject& o) {
                        UiRect& close =
                            Text(CentredRow(o, 320, kControlHeight), kBody, Align::Center);
                        close.sortOrder = -1;  // under the title: in reach without scrolling
                        Surface(o, close, kControl, kControlHeight * 0.5f);
                    }});
    SceneInstantiator::LayOut(
        root, {{"Canvas/Stories/Offline",
                [](SceneObject& o) {
                    // The list's last row, below the stories for anywhere: it
                    // takes none of the room of the cards in view, which a
                    // landscape screen has little of.
                    UiRect& open =
                        Text(CentredRow(o, kWidth, kControlHeight), kSecondary, Align::Center);
                    open.sortOrder = 1;
                    Surface(o, open, kControl, kControlHeight * 0.5f);
                }},
               {kPanel, [](SceneObject& o) { SheetColumn(o, kGap, kGap); }, std::move(rows)}});
}

}  // namespace

// The choice to keep a city's stories for use without network, where the host's content
// comes over the network and can be kept (the phone's browser); elsewhere nothing:
//   "KeepOffline"              KeepOffline with the catalogue's cities and their files
//   "Canvas/Stories/Offline"   the list's last row: opens the panel
//   "Canvas/OfflinePanel"      hidden until opened, over the list
//     "Title", "Close"
//     "City1" …                one per city, the stories for anywhere last: "Name",
//                              "Status" ("Online", "Keeping" with the share, "Kept",
//                              "Failed"), "Progress" (a bar while keeping) and the
//                              controls "Keep", "Remove" and "Retry", one shown at a time
void AddKeepOffline(Engine& engine, SceneObject& root) {
    const ContentFetch* fetch = engine.FindService<ContentFetch>();
    if (fetch == nullptr || !fetch->CanKeep() || root.FindPath("Canvas/Stories") == nullptr) {
        return;
    }
    std::vector<KeepOffline::City> cities = Cities(engine);
    if (cities.empty()) {
        return;
    }
    const std::string language = CurrentLanguage(engine);
    NodeDescription panel{
        .name = "OfflinePanel",
        .hidden = true,
        .children = {{.name = "Title", .components = {kOpenPanel.Label(language)}}}};
    for (size_t i = 0; i < cities.size(); ++i) {
        panel.children.push_back(CityRow(i, cities[i], language));
    }
    panel.children.push_back(Control("Close", kCloseCaption, language, false, {ShowsPanel(false)}));
    std::vector<NodeDescription> nodes;
    nodes.push_back({.name = kKeeper, .components = {With<KeepOffline>([cities](KeepOffline& k) {
                                          k.cities = cities;
                                      })}});
    nodes.push_back(
        {.name = "Canvas",
         .existing = true,
         .children = {NodeDescription{.name = "Stories",
                                      .existing = true,
                                      .children = {Control("Offline", kOpenPanel, language, false,
                                                           {ShowsPanel(true), RefreshesRows()})}},
                      std::move(panel)}});
    SceneInstantiator::Instantiate(root, nodes);
    LayOut(root, cities.size());
}

}  // namespace wf
