#include "web/WebAccessibility.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "app/LanguageCode.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Preferences.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "platform/UiLayout.h"
#include "platform/UiOutline.h"
#include "platform/UiRect.h"
#include "scenes/UiText.h"

extern "C" {
// web/js/a11y.js
void wf_js_a11y_update(const char* description);
}

namespace wf {

WebAccessibility* WebAccessibility::current_ = nullptr;

namespace {

// The labels that carry what is being said: read out as they change.
constexpr std::string_view kSubtitles[] = {"Canvas/Subtitles", "Canvas/Tour/Box",
                                           "Canvas/TimelineSubtitle"};

// What the app's symbol controls mean, since a screen reader would read the symbol.
const UiText kMenu{{"Menu", "Menu", "Menú", "Menu", "Menu"}};
const UiText kCloseMenu{
    {"Close the menu", "Fechar o menu", "Cerrar el menú", "Fermer le menu", "Chiudi il menu"}};
const UiText kBack{{"Back to the stories", "Voltar às histórias", "Volver a las historias",
                    "Retour aux histoires", "Torna alle storie"}};
const UiText kDetails{{"Details", "Detalhes", "Detalles", "Détails", "Dettagli"}};
const UiText kPhoto{
    {"Take a photo", "Tirar uma foto", "Hacer una foto", "Prendre une photo", "Scatta una foto"}};
const UiText kListen{{"Listen to", "Ouvir", "Escuchar a", "Écouter", "Ascolta"}};
const UiText kStop{{"Stop", "Parar", "Detener", "Arrêter", "Ferma"}};
const UiText kLanguage{{"Language", "Idioma", "Idioma", "Langue", "Lingua"}};

constexpr std::string_view kMenuGlyph = "\xE2\x98\xB0";    // ☰
constexpr std::string_view kBackGlyph = "\xE2\x86\x90";    // ←
constexpr std::string_view kClosedGlyph = "\xE2\x96\xBE";  // ▾
constexpr std::string_view kOpenGlyph = "\xE2\x96\xB4";    // ▴
constexpr std::string_view kPlayGlyph = "\xE2\x96\xB6";    // ▶
constexpr std::string_view kStopGlyph = "\xE2\x96\xA0";    // ■

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

std::string Language(Engine& engine) {
    try {
        const std::string code = engine.Prefs().GetString(kLanguagePreference);
        return IsLanguageCode(code) ? code : "en";
    } catch (const std::exception&) {
        return "en";  // no preferences: the app's texts are in English
    }
}

// A control's name and, for one that opens and closes something, whether it is open.
void NameControl(const UiOutline::Item& item, std::string_view language, Json& v) {
    const std::string_view text = Trimmed(item.text);
    std::string name;
    if (text == kMenuGlyph) {
        name = kMenu.In(language);
        const SceneObject* parent = item.object->Parent();
        const SceneObject* menu = parent != nullptr ? parent->FindChild("Menu") : nullptr;
        v["expanded"] = menu != nullptr && menu->ShownSelf();
    } else if (text == kBackGlyph) {
        name = kBack.In(language);
    } else if (text == kClosedGlyph || text == kOpenGlyph) {
        name = kDetails.In(language);
        v["expanded"] = text == kOpenGlyph;
    } else if (text.substr(0, kPlayGlyph.size()) == kPlayGlyph) {
        name = kListen.In(language) + " " + std::string(Trimmed(text.substr(kPlayGlyph.size())));
    } else if (text.substr(0, kStopGlyph.size()) == kStopGlyph) {
        name = kStop.In(language) + " " + std::string(Trimmed(text.substr(kStopGlyph.size())));
    } else if (!text.empty()) {
        name = text;
    } else if (item.icon && item.icon->name == "Camera") {
        name = kPhoto.In(language);
    } else if (item.object->Name() == "Menu") {
        name = kCloseMenu.In(language);  // the menu's backdrop: a press beside its items
    } else if (item.object->Name() == "LanguageDropdown") {
        name = kLanguage.In(language);
    } else {
        name = item.object->Name();
    }
    v["name"] = std::move(name);
}

bool IsSubtitle(const SceneObject& object) {
    const std::string path = object.Path();
    for (std::string_view subtitle : kSubtitles) {
        if (path == subtitle) {
            return true;
        }
    }
    return false;
}

// Folds `value` into `seed` (the boost hash_combine mix).
template <typename T>
void Mix(size_t& seed, const T& value) {
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// A cheap fingerprint of what the description is made of: each laid-out node's object,
// rectangles, shown texts, opacities and control states. Equal fingerprints describe the
// same (the walk with its press tests is the costly part, so it runs only on a change).
size_t Fingerprint(const UiLayout& layout, const std::string& language, glm::vec2 css) {
    size_t seed = std::hash<std::string>{}(language);
    Mix(seed, css.x);
    Mix(seed, css.y);
    Mix(seed, layout.OpenedDropdown());
    for (const UiLayout::Node& node : layout.Nodes()) {
        const SceneObject& object = *node.object;
        Mix(seed, static_cast<const void*>(&object));
        for (const float f : {node.box.min.x, node.box.min.y, node.box.max.x, node.box.max.y,
                              node.clip.min.x, node.clip.min.y, node.clip.max.x, node.clip.max.y}) {
            Mix(seed, f);
        }
        if (const auto* rect = node.rect; rect != nullptr && rect->rowCount > 0) {
            Mix(seed, rect->rowCount);
            Mix(seed, rect->firstRow);
        }
        if (const auto* widget = object.GetComponent<Widget>()) {
            Mix(seed, widget->Opacity());
            Mix(seed, widget->color.a);
        }
        if (const auto* label = object.GetComponent<TextLabel>()) {
            Mix(seed, label->text);
        }
        if (const auto* button = object.GetComponent<Button>()) {
            Mix(seed, button->interactable);
            Mix(seed, button->IsActive());
        }
        if (const auto* dropdown = object.GetComponent<Dropdown>()) {
            Mix(seed, dropdown->SelectedIndex());
            for (const std::string& option : dropdown->options) {
                Mix(seed, option);
            }
            Mix(seed, dropdown->IsActive());
        }
    }
    return seed;
}

}  // namespace

WebAccessibility::WebAccessibility(Engine& engine) : engine_(engine) {
    current_ = this;
    engine_.ProvideService<MotionPreference>(&motion_);
}

WebAccessibility::~WebAccessibility() {
    if (current_ == this) {
        current_ = nullptr;
    }
}

std::string WebAccessibility::Describe(const UiLayout& layout, glm::vec2 css) const {
    const std::string language = Language(engine_);
    const glm::vec2 screen = layout.ScreenSize();
    const glm::vec2 scale = css / screen;
    Json items = Json::array();
    for (const UiOutline::Item& item : UiOutline::Of(layout)) {
        Json v = Json::object();
        v["id"] = item.object->Path();
        switch (item.kind) {
            case UiOutline::Kind::Button:
                v["role"] = "button";
                NameControl(item, language, v);
                break;
            case UiOutline::Kind::Dropdown: {
                v["role"] = "select";
                NameControl(item, language, v);
                Json options = Json::array();
                for (const std::string& option : item.dropdown->options) {
                    options.push_back(UiOutline::PlainText(option));
                }
                v["options"] = std::move(options);
                v["selected"] = item.dropdown->SelectedIndex();
                break;
            }
            case UiOutline::Kind::Text:
                v["role"] = IsSubtitle(*item.object) ? "subtitle" : "text";
                v["name"] = item.text;
                break;
            case UiOutline::Kind::List:
                v["role"] = "list";
                break;
            case UiOutline::Kind::ListEntry:
                v["role"] = "listitem";
                if (item.setSize > 0) {
                    v["setsize"] = item.setSize;
                    v["posinset"] = item.posInSet;
                }
                break;
        }
        v["parent"] = item.parent;
        // CSS pixels from the canvas's top left, rounded: a sub-pixel drift is no change.
        v["x"] = static_cast<int>(item.box.min.x * scale.x + 0.5f);
        v["y"] = static_cast<int>((screen.y - item.box.max.y) * scale.y + 0.5f);
        v["w"] = static_cast<int>(item.box.Width() * scale.x + 0.5f);
        v["h"] = static_cast<int>(item.box.Height() * scale.y + 0.5f);
        if (item.cut) {
            v["cut"] = true;
        }
        items.push_back(std::move(v));
    }
    Json description = Json::object();
    description["lang"] = language;
    description["items"] = std::move(items);
    // Texts are UTF-8 as the renderer takes them; a stray byte must not stop the mirror.
    return description.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void WebAccessibility::Mirror(const UiLayout& layout) {
    double cssWidth = 1.0;
    double cssHeight = 1.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const glm::vec2 css(static_cast<float>(cssWidth), static_cast<float>(cssHeight));
    const size_t fingerprint = Fingerprint(layout, Language(engine_), css);
    if (fingerprint == fingerprint_ && !sent_.empty()) {
        return;
    }
    fingerprint_ = fingerprint;
    std::string description;
    engine_.Guard([&] { description = Describe(layout, css); });
    if (description.empty()) {
        return;  // the walk failed and was logged: the page keeps what it has
    }
    if (description != sent_) {
        sent_ = std::move(description);
        wf_js_a11y_update(sent_.c_str());
    }
}

bool WebAccessibility::Press(const std::string& path) {
    SceneObject* object = engine_.FindObject(path);
    Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
    if (button == nullptr) {
        return false;
    }
    engine_.QueueInput([ref = Ref<Button>(*button)] {
        if (ref) {
            ref->Press();
        }
    });
    return true;
}

bool WebAccessibility::Reveal(const std::string& path) {
    SceneObject* object = engine_.FindObject(path);
    if (object == nullptr) {
        return false;
    }
    // The nearest scrolling column brings the element's top into view, as a finger would;
    // a list that holds only the rows near the screen then gives the rows beyond it theirs.
    UiRect* column = nullptr;
    const bool css = engine_.Interface().cssUnit;
    const float top = UiLayout::OffsetInScroller(*object, &column, css);
    if (column == nullptr) {
        return false;
    }
    const float height = UiLayout::RowHeight(*object, css);
    float scroll = column->scroll;
    if (top < scroll || height > column->viewHeight) {
        scroll = top;
    } else if (top + height > scroll + column->viewHeight) {
        scroll = top + height - column->viewHeight;  // its bottom at the view's
    }
    const float most =
        std::max(0.0f, UiLayout::ColumnHeight(column->Owner(), css) - column->viewHeight);
    column->scroll = std::clamp(scroll, 0.0f, most);
    return true;
}

bool WebAccessibility::Pick(const std::string& path, int index) {
    SceneObject* object = engine_.FindObject(path);
    Dropdown* dropdown = object != nullptr ? object->GetComponent<Dropdown>() : nullptr;
    if (dropdown == nullptr) {
        return false;
    }
    engine_.QueueInput([ref = Ref<Dropdown>(*dropdown), index] {
        if (ref) {
            ref->Pick(index);
        }
    });
    return true;
}

}  // namespace wf

extern "C" {

// The page's element of the control at `path` was activated (click, Enter, Space, a
// screen reader's action): the control is pressed in the next frame's input.
EMSCRIPTEN_KEEPALIVE int wf_web_a11y_press(const char* path) {
    wf::WebAccessibility* a11y = wf::WebAccessibility::Current();
    return a11y != nullptr && path != nullptr && a11y->Press(path) ? 1 : 0;
}

// The page's element of the list entry at `path` took the focus: the list scrolls it
// into view.
EMSCRIPTEN_KEEPALIVE int wf_web_a11y_reveal(const char* path) {
    wf::WebAccessibility* a11y = wf::WebAccessibility::Current();
    return a11y != nullptr && path != nullptr && a11y->Reveal(path) ? 1 : 0;
}

// The page's list of a dropdown's entries picked entry `index`.
EMSCRIPTEN_KEEPALIVE int wf_web_a11y_pick(const char* path, int index) {
    wf::WebAccessibility* a11y = wf::WebAccessibility::Current();
    return a11y != nullptr && path != nullptr && a11y->Pick(path, index) ? 1 : 0;
}

}  // extern "C"
