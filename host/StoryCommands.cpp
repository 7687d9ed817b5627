#include <glm/glm.hpp>

#include "app/LoadingScreenBarSystem.h"
#include "catalogue/OpenMaps.h"
#include "catalogue/StoryUISpawner.h"
#include "host/ScriptCommands.h"
#include "platform/Button.h"
#include "platform/TextLabel.h"

namespace wf::host {

namespace {

std::string LabelText(SceneObject& card, const char* child) {
    SceneObject* o = card.FindChild(child);
    TextLabel* label = o != nullptr ? o->GetComponent<TextLabel>() : nullptr;
    return label != nullptr ? label->Text() : std::string();
}

// The cards of a stories list, in the order they are shown.
std::vector<SceneObject*> Cards(ScriptContext& ctx, const std::string& list) {
    std::vector<SceneObject*> cards;
    for (const auto& child : ctx.RequireObject(list).Children()) {
        if (!child->Destroyed() && child->GetComponent<StoryUISpawner>() != nullptr) {
            cards.push_back(child.get());
        }
    }
    return cards;
}

SceneObject& CardAt(ScriptContext& ctx, const std::string& list, const std::string& number) {
    const auto cards = Cards(ctx, list);
    const int n = ParseInt(number, "the card number");
    if (n < 1 || static_cast<size_t>(n) > cards.size()) {
        throw ScriptError("\"" + list + "\" has " + std::to_string(cards.size()) +
                          " cards, not a card " + number);
    }
    return *cards[static_cast<size_t>(n - 1)];
}

Json CardRecord(SceneObject& card) {
    auto& spawner = *card.GetComponent<StoryUISpawner>();
    Json v = Json::object();
    v["id"] = spawner.story ? spawner.story->StoryId : "";
    v["story"] = LabelText(card, "StoryName");
    v["character"] = LabelText(card, "CharacterName");
    v["distance"] = LabelText(card, "Distance");
    SceneObject* overlay = card.FindChild("OutOfReach");
    v["outOfReach"] = overlay != nullptr && overlay->ShownSelf();
    if (OpenMaps* maps = spawner.directions.Get()) {
        v["directions"] = maps->DirectionsLink();
    }
    return v;
}

void PressChild(ScriptContext& ctx, SceneObject& card, const char* child) {
    SceneObject* o = card.FindChild(child);
    Button* button = o != nullptr ? o->GetComponent<Button>() : nullptr;
    if (button == nullptr) {
        throw ScriptError("the card has no \"" + std::string(child) + "\" control");
    }
    Ref<Button> ref(button);
    const std::string path = o->Path();
    ctx.GetEngine().QueueInput([ref, path, &ctx] {
        if (!ref || !ref->Press()) {
            ctx.Out().Note("press " + path + ": not taken (the control is hidden or off)");
        }
    });
    ctx.StepFrames(1);
}

}  // namespace

void RegisterStoryCommands(CommandTable& t) {
    t.Add({"cards", "cards LIST",
           "dumps the cards of a stories list in order (names, distance, overlay, link)", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               Json cards = Json::array();
               for (SceneObject* card : Cards(ctx, a[0])) {
                   cards.push_back(CardRecord(*card));
               }
               ctx.Out().Dump("cards", a[0], cards);
           }});
    t.Add({"open-card", "open-card LIST N",
           "presses the open control of card N (from 1) and runs one frame", 2, 2,
           [](ScriptContext& ctx, const CommandArgs& a) {
               PressChild(ctx, CardAt(ctx, a[0], a[1]), "Open");
           }});
    t.Add({"directions", "directions LIST N",
           "presses the directions control of card N and runs one frame", 2, 2,
           [](ScriptContext& ctx, const CommandArgs& a) {
               PressChild(ctx, CardAt(ctx, a[0], a[1]), "Directions");
           }});
    t.Add({"loading", "loading", "dumps the loading screen: shown, bar width and percentage text",
           0, 0, [](ScriptContext& ctx, const CommandArgs&) {
               auto* screen = ctx.GetEngine().FindFirst<LoadingScreenBarSystem>(true);
               Json v = Json::object();
               v["shown"] = screen != nullptr && screen->Owner().ShownInHierarchy();
               if (screen != nullptr) {
                   v["bar"] = FloatValue(screen->bar ? screen->bar->LocalScale().x : 0.0f);
                   v["text"] = screen->loadingText ? screen->loadingText->Text() : "";
               }
               ctx.Out().Dump("loading", "screen", v);
           }});
    t.Add({"story", "story", "dumps the story scene: its shown characters and its own card", 0, 0,
           [](ScriptContext& ctx, const CommandArgs&) {
               Json v = Json::object();
               Json shown = Json::array();
               if (SceneObject* characters = ctx.GetEngine().FindObject("Characters")) {
                   for (const auto& c : characters->Children()) {
                       if (c->ShownSelf()) {
                           shown.push_back(c->Name());
                       }
                   }
               }
               v["characters"] = shown;
               if (SceneObject* card = ctx.GetEngine().FindObject("Canvas/StoryCard")) {
                   if (card->GetComponent<StoryUISpawner>() != nullptr) {
                       v["card"] = CardRecord(*card);
                   }
                   Json description = Json::object();
                   description["title"] = LabelText(*card->FindChild("Description"), "Title");
                   description["text"] = LabelText(*card->FindChild("Description"), "Text");
                   v["description"] = description;
               }
               ctx.Out().Dump("story", ctx.GetEngine().CurrentSceneName(), v);
           }});
}

}  // namespace wf::host
