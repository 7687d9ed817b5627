/*
 * Registers the script commands that look at and press the stories list, the loading screen and
 * the story scene. The dumping commands take a Json value from the report functions and hand it to
 * the transcript. The pressing commands find a card by its number, queue a press of one of its
 * child controls and run a frame.
 */
#include <glm/glm.hpp>

#include "catalogue/StoryUISpawner.h"
#include "host/ScriptCommands.h"
#include "scenes/SceneReport.h"
#include "platform/Button.h"

namespace wf::host {

namespace {

// The cards of a stories list, in the order they are shown.
std::vector<SceneObject*> Cards(ScriptContext& ctx, const std::string& list) {
    return report::StoryCards(ctx.RequireObject(list));
}

// Cards count from 1: with three cards, "3" gives cards[2], while "0" and "4" throw. The vector
// holds pointers, so the returned reference outlives it.
SceneObject& CardAt(ScriptContext& ctx, const std::string& list, const std::string& number) {
    const auto cards = Cards(ctx, list);
    const int n = ParseInt(number, "the card number");
    if (n < 1 || static_cast<size_t>(n) > cards.size()) {
        throw ScriptError("\"" + list + "\" has " + std::to_string(cards.size()) +
                          " cards, not a card " + number);
    }
    return *cards[static_cast<size_t>(n - 1)];
}

// A missing child or one without a Button throws before anything is queued. A press that is
// refused only leaves a note, and the script goes on.
void PressChild(ScriptContext& ctx, SceneObject& card, const char* child) {
    SceneObject* o = card.FindChild(child);
    Button* button = o != nullptr ? o->GetComponent<Button>() : nullptr;
    if (button == nullptr) {
        throw ScriptError("the card has no \"" + std::string(child) + "\" control");
    }
    // The button may be gone when the queued input runs, so the input tests a Ref and uses a path
    // copied beforehand. It holds ctx by reference, so ctx must outlive the queue's use of it.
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
               // A list without cards stays an empty array, which the text transcript shows as []
               // on one line.
               Json cards = Json::array();
               for (SceneObject* card : Cards(ctx, a[0])) {
                   cards.push_back(report::Card(*card));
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
               ctx.Out().Dump("loading", "screen", report::Loading(ctx.GetEngine()));
           }});
    t.Add({"story", "story", "dumps the story scene: its shown characters and its own card", 0, 0,
           [](ScriptContext& ctx, const CommandArgs&) {
               // This command takes no argument, so the current scene's name serves as the dump's
               // target.
               ctx.Out().Dump("story", ctx.GetEngine().CurrentSceneName(),
                              report::Story(ctx.GetEngine()));
           }});
}

}  // namespace wf::host
