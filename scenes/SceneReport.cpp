/*
 * Reads the state of the running scenes into Json, one function per subject: cards, loading
 * screen, story, ground, light, subtitles, audio. Objects are looked up afresh on each call, and
 * what is absent comes out as an empty value, an empty text or a left-out key rather than an
 * error. Floats pass through FloatValue, so the numbers stay short and valid. Cards is the
 * exception to plain reading: it may have the list show further rows, and then puts the scroll
 * position back.
 */
#include "scenes/SceneReport.h"

#include <cmath>

#include <fmt/format.h>

#include "app/LoadingScreenBarSystem.h"
#include "ar/XRSurfaceController.h"
#include "catalogue/OpenMaps.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Light.h"
#include "platform/NumberText.h"
#include "platform/TextLabel.h"
#include "platform/UiLayout.h"
#include "platform/UiRect.h"

namespace wf::report {

namespace {

// A missing child, a child without a label and an empty label all give the same empty text.
std::string LabelText(SceneObject& parent, const char* child) {
    SceneObject* o = parent.FindChild(child);
    TextLabel* label = o != nullptr ? o->GetComponent<TextLabel>() : nullptr;
    return label != nullptr ? label->Text() : std::string();
}

// Unlike LabelText, this tells a missing label (an empty Json) from one that is there with no
// text.
Json LabelState(Engine& engine, const char* path) {
    SceneObject* o = engine.FindObject(path);
    TextLabel* label = o != nullptr ? o->GetComponent<TextLabel>() : nullptr;
    if (label == nullptr) {
        return Json();
    }
    Json v = Json::object();
    v["shown"] = o->ShownInHierarchy();
    v["text"] = label->Text();
    return v;
}

}  // namespace

// JSON has no way to write NaN or infinity, so these become an empty value.
Json FloatValue(float value) {
    if (!std::isfinite(value)) {
        return Json();
    }
    // Negative zero equals zero too, so it leaves here as plain 0.0 and never shows a minus sign.
    if (value == 0.0f) {
        return 0.0;
    }
    // fmt writes the shortest text that reads back as the same float (not every standard
    // library has a floating-point to_chars).
    const std::string text = fmt::format("{}", value);
    // Widening the float directly would expose its rounding: 0.1f becomes 0.10000000149011612 as a
    // double. Going through the text "0.1" gives the double 0.1.
    double shortest = 0.0;
    ParseFloat(text.data(), text.data() + text.size(), shortest);
    return shortest;
}

Json Vec3(const glm::vec3& v) {
    return Json::array({FloatValue(v.x), FloatValue(v.y), FloatValue(v.z)});
}

Json Transform(SceneObject& object) {
    Json v = Json::object();
    v["position"] = Vec3(object.WorldPosition());
    v["euler"] = Vec3(object.WorldEuler());
    v["shown"] = object.ShownInHierarchy();
    return v;
}

// Destroyed children are passed over, as they can still be among the list's children. The pointers
// own nothing and are good only while those children live.
std::vector<SceneObject*> StoryCards(SceneObject& list) {
    std::vector<SceneObject*> cards;
    for (const auto& child : list.Children()) {
        if (!child->Destroyed() && child->GetComponent<StoryUISpawner>() != nullptr) {
            cards.push_back(child.get());
        }
    }
    return cards;
}

// Without a StoriesList the cards are simply the children that stand there. With one, a row may
// have no card at the moment, so the rows are walked by index and the missing cards asked for.
Json Cards(SceneObject& list) {
    Json out = Json::array();
    auto* stories = list.GetComponent<StoriesList>();
    if (stories == nullptr) {
        for (SceneObject* card : StoryCards(list)) {
            out.push_back(Card(*card));
        }
        return out;
    }
    UiRect* scroller = nullptr;
    // Called only for the scroller it writes to the pointer; the offset it returns is not used.
    UiLayout::OffsetInScroller(list, &scroller);
    // Taken before the loop, since ShowRow may change it.
    const float scroll = scroller != nullptr ? scroller->scroll : 0.0f;
    bool moved = false;
    for (size_t row = 0; row < stories->RowCount(); ++row) {
        SceneObject* card = stories->CardAt(row);
        if (card == nullptr) {
            card = stories->ShowRow(row);
            moved = true;
        }
        // Each card is read before the next row is shown, so the report does not rely on a card
        // outliving a later ShowRow. A row that still has no card is left out, and the result may
        // be shorter than RowCount.
        if (card != nullptr) {
            out.push_back(Card(*card));
        }
    }
    // The old scroll goes back first, and only then does the list follow it; the other way round
    // it would settle on the rows shown last. When each row already had its card, nothing is
    // touched.
    if (moved) {
        if (scroller != nullptr) {
            scroller->scroll = scroll;
        }
        stories->FollowScroll();
    }
    return out;
}

// The card must have a StoryUISpawner, as it is dereferenced unchecked; StoryCards and Story test
// for it beforehand.
Json Card(SceneObject& card) {
    auto& spawner = *card.GetComponent<StoryUISpawner>();
    Json v = Json::object();
    v["id"] = spawner.story ? spawner.story->StoryId : "";
    v["story"] = LabelText(card, "StoryName");
    v["character"] = LabelText(card, "CharacterName");
    v["distance"] = LabelText(card, "Distance");
    SceneObject* overlay = card.FindChild("OutOfReach");
    // Asks for the overlay's own state, so a card inside a hidden list still tells whether its
    // story is out of reach.
    v["outOfReach"] = overlay != nullptr && overlay->ShownSelf();
    if (OpenMaps* maps = spawner.directions.Get()) {
        v["directions"] = maps->DirectionsLink();
    }
    return v;
}

Json Loading(Engine& engine) {
    auto* screen = engine.FindFirst<LoadingScreenBarSystem>(true);
    Json v = Json::object();
    v["shown"] = screen != nullptr && screen->Owner().ShownInHierarchy();
    // Without a loading screen, "shown" is false and the "bar" and "text" keys are absent.
    if (screen != nullptr) {
        // The bar's progress is its horizontal scale: a bar scaled to 0.5 is reported as 0.5.
        v["bar"] = FloatValue(screen->bar ? screen->bar->LocalScale().x : 0.0f);
        v["text"] = screen->loadingText ? screen->loadingText->Text() : "";
    }
    return v;
}

Json Story(Engine& engine) {
    Json v = Json::object();
    Json shown = Json::array();
    if (SceneObject* characters = engine.FindObject("Characters")) {
        for (const auto& c : characters->Children()) {
            if (c->ShownSelf()) {
                shown.push_back(c->Name());
            }
        }
    }
    v["characters"] = shown;
    if (SceneObject* card = engine.FindObject("Canvas/StoryCard")) {
        // Card needs the spawner, so without one the "card" key is left out; the description is
        // reported either way, as an empty object if there is no panel.
        if (card->GetComponent<StoryUISpawner>() != nullptr) {
            v["card"] = Card(*card);
        }
        Json description = Json::object();
        if (SceneObject* panel = card->FindChild("Description")) {
            description["title"] = LabelText(*panel, "Title");
            description["text"] = LabelText(*panel, "Text");
        }
        v["description"] = description;
    }
    return v;
}

Json Ground(Engine& engine) {
    SceneObject* object = engine.FindObject("Ground");
    auto* ground = object != nullptr ? object->GetComponent<XRSurfaceController>() : nullptr;
    if (ground == nullptr) {
        return Json();
    }
    Json v = Json::object();
    // This is the controller's own hidden state, not the object's place in the hierarchy as in
    // Transform.
    v["shown"] = !ground->Hidden();
    v["surfaceFound"] = ground->SurfaceFound();
    v["position"] = Vec3(ground->Owner().WorldPosition());
    Json events = Json::object();
    events["onSurfaceReady"] = ground->ReadyCount();
    events["onSurfaceAttach"] = ground->AttachCount();
    events["onSurfaceSwitch"] = ground->SwitchCount();
    v["events"] = events;
    return v;
}

Json Lighting(Engine& engine) {
    SceneObject* object = engine.FindObject("Directional Light");
    auto* light = object != nullptr ? object->GetComponent<Light>() : nullptr;
    if (light == nullptr) {
        return Json();
    }
    Json v = Json::object();
    v["intensity"] = FloatValue(light->intensity);
    v["colorTemperature"] = FloatValue(light->colorTemperature);
    v["euler"] = Vec3(light->Owner().WorldEuler());
    // The ambient values belong to the engine, not the light, yet they are reported only when the
    // light is found.
    const auto& ambient = engine.Lighting();
    v["ambientIntensity"] = FloatValue(ambient.ambientIntensity);
    v["ambientColor"] = Vec3(glm::vec3(ambient.ambientColor));
    return v;
}

// The three keys are present in any case; one whose label is missing holds an empty value.
Json Subtitles(Engine& engine) {
    Json v = Json::object();
    v["character"] = LabelState(engine, "Canvas/Subtitles");
    v["tour"] = LabelState(engine, "Canvas/Tour/Box");
    v["timeline"] = LabelState(engine, "Canvas/TimelineSubtitle");
    return v;
}

Json Audio(Engine& engine) {
    Json list = Json::array();
    for (AudioSource* source : engine.FindAll<AudioSource>(true)) {
        if (!source->IsPlaying()) {
            continue;
        }
        Json s = Json::object();
        s["object"] = source->Owner().Path();
        s["clip"] = source->clip ? source->clip->name : "";
        // Narrowed to float so that FloatValue can give its shortest form.
        s["position"] = FloatValue(static_cast<float>(source->PlayPosition()));
        list.push_back(s);
    }
    return list;
}

}  // namespace wf::report
