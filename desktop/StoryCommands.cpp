/*
 * Registers the commands that inspect the stories list, the loading screen and the story scene,
 * and those that press a control on a card. The dumps hand a report of the object or engine to the
 * transcript. The pressing commands go through CardAt, which turns a card number into an object,
 * and PressChild, which queues the press as input and runs one frame. Card numbers are parsed
 * while the script is checked, but looked up only when the line runs.
 */
#include <glm/glm.hpp>

#include "catalogue/StoriesList.h"
#include "catalogue/StoryUISpawner.h"
#include "desktop/ScriptCommands.h"
#include "platform/Button.h"
#include "scenes/SceneReport.h"

namespace wf::host {

namespace {

// The cards of a stories list, in the order they are shown.
std::vector<SceneObject*> Cards(ScriptContext& ctx, const std::string& list) {
    return report::StoryCards(ctx.RequireObject(list));
}

// A card number, from 1; whether the list has that many cards is known only when it runs.
int CardNumber(const std::string& text) {
    const int n = ParseInt(text, "the card number");
    // CardAt subtracts 1 and converts to an unsigned index, so a 0 let through here would wrap to
    // a huge row.
    if (n < 1) {
        throw ScriptError("the card number must be 1 or more, not " + text);
    }
    return n;
}

// Finds card `n`, counted from 1, in two ways: through the StoriesList component if the object has
// one, else among the cards the report finds under it. Both refuse a number past the end: with 2
// rows, card 3 is row 2, which is not below the count, so the script stops.
SceneObject& CardAt(ScriptContext& ctx, const std::string& list, int n) {
    SceneObject& object = ctx.RequireObject(list);
    if (auto* stories = object.GetComponent<StoriesList>()) {
        // A row far down the list has no card until it is scrolled into view, as a finger
        // would scroll it.
        const auto row = static_cast<size_t>(n - 1);
        SceneObject* card = row < stories->RowCount() ? stories->CardAt(row) : nullptr;
        if (card == nullptr && row < stories->RowCount()) {
            // This changes the list's scroll position, so the command leaves the list where the
            // card is shown.
            card = stories->ShowRow(row);
        }
        if (card == nullptr) {
            throw ScriptError("\"" + list + "\" has " + std::to_string(stories->RowCount()) +
                              " cards, not a card " + std::to_string(n));
        }
        return *card;
    }
    const auto cards = Cards(ctx, list);
    if (static_cast<size_t>(n) > cards.size()) {
        throw ScriptError("\"" + list + "\" has " + std::to_string(cards.size()) +
                          " cards, not a card " + std::to_string(n));
    }
    return *cards[static_cast<size_t>(n - 1)];
}

// A card without the named control stops the script, whereas a control that does not take the
// press only leaves a note in the transcript and the script goes on.
void PressChild(ScriptContext& ctx, SceneObject& card, const char* child) {
    SceneObject* o = card.FindChild(child);
    Button* button = o != nullptr ? o->GetComponent<Button>() : nullptr;
    if (button == nullptr) {
        throw ScriptError("the card has no \"" + std::string(child) + "\" control");
    }
    // The press happens later, from the input queue, so the button is held through a Ref that is
    // tested again before use. The path is copied now for the same reason: the note can then be
    // written without touching the object.
    Ref<Button> ref(button);
    const std::string path = o->Path();
    ctx.GetEngine().QueueInput([ref, path, &ctx] {
        if (!ref || !ref->Press()) {
            ctx.Out().Note("press " + path + ": not taken (the control is hidden or off)");
        }
    });
    // Gives the engine a frame in which to handle the queued press before the next script line.
    ctx.StepFrames(1);
}

}  // namespace

void RegisterStoryCommands(CommandTable& t) {
    t.Add(ObjectDump("cards", "cards LIST",
                     "dumps the cards of a stories list in order (names, distance, overlay, link)",
                     report::Cards));
    t.Add({"open-card", "open-card LIST N",
           "presses the open control of card N (from 1) and runs one frame", 2, 2,
           [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               // CardNumber runs as the lambda is built, so a bad number is reported before any
               // line of the script has run.
               return [list = a[0], n = CardNumber(a[1])](ScriptContext& ctx) {
                   PressChild(ctx, CardAt(ctx, list, n), "Open");
               };
           }});
    t.Add({"directions", "directions LIST N",
           "presses the directions control of card N and runs one frame", 2, 2,
           [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               return [list = a[0], n = CardNumber(a[1])](ScriptContext& ctx) {
                   PressChild(ctx, CardAt(ctx, list, n), "Directions");
               };
           }});
    t.Add({"loading", "loading", "dumps the loading screen: shown, bar width and percentage text",
           0, 0, WithWords([](ScriptContext& ctx, const CommandArgs&) {
               ctx.Out().Dump("loading", "screen", report::Loading(ctx.GetEngine()));
           })});
    t.Add({"story", "story", "dumps the story scene: its shown characters and its own card", 0, 0,
           WithWords([](ScriptContext& ctx, const CommandArgs&) {
               ctx.Out().Dump("story", ctx.GetEngine().CurrentSceneName(),
                              report::Story(ctx.GetEngine()));
           })});
}

}  // namespace wf::host
