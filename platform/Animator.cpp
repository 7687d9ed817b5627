/*
 * Keeps a set of named states and moves between them when a trigger fires. SetTrigger looks for a
 * matching transition, switches the state, records the trigger and then tells the listeners. The
 * record grows with each trigger until it is cleared, and the query methods read from it.
 */
#include "platform/Animator.h"

#include <algorithm>

#include "platform/Engine.h"

namespace wf {

void Animator::AddState(std::string name) {
    if (std::find(states.begin(), states.end(), name) == states.end()) {
        states.push_back(std::move(name));
    }
}

void Animator::AddTransition(std::string from, std::string trigger, std::string to) {
    // An empty `from` means any state, so it is not registered as a state of its own.
    if (!from.empty()) {
        AddState(from);
    }
    AddState(to);
    transitions.push_back({std::move(from), std::move(trigger), std::move(to)});
}

const std::string& Animator::CurrentState() const {
    // Until a first transition is taken, the state follows `defaultState`, even if that is changed
    // later.
    return entered_ ? current_ : defaultState;
}

bool Animator::KnowsTrigger(const std::string& name) const {
    return std::any_of(transitions.begin(), transitions.end(),
                       [&](const Transition& t) { return t.trigger == name; });
}

void Animator::SetTrigger(const std::string& name) {
    FiredTrigger record{name, 0, 0.0, false};
    Engine* engine = HasEngine() ? &GetEngine() : nullptr;
    if (engine != nullptr) {
        record.frame = engine->GetTime().frameCount;
        record.time = engine->GetTime().time;
    }
    // A copy, because CurrentState returns a reference to `current_`, which is overwritten below
    // while the old name is still needed.
    const std::string state = CurrentState();
    const Transition* chosen = nullptr;
    // Two passes, so a transition from the current state beats an any-state one even when it was
    // added later.
    for (const bool anyState : {false, true}) {
        for (const auto& t : transitions) {
            if (t.trigger == name && (anyState ? t.from.empty() : t.from == state)) {
                chosen = &t;
                break;
            }
        }
        if (chosen != nullptr) {
            break;
        }
    }
    if (chosen != nullptr) {
        record.taken = true;
        const std::string to = chosen->to;
        MarkChanged(to != state);
        current_ = to;
        entered_ = true;
        // State and record are both in place before the event, so a listener that reads them, or
        // fires another trigger, finds this one finished. A transition back to the same state
        // counts as taken but raises no event.
        fired_.push_back(record);
        if (engine != nullptr && to != state) {
            onStateChanged.Invoke(engine->GetLog(), state, to);
        }
        return;
    }
    fired_.push_back(record);
    // A trigger known only to transitions from other states is recorded without a warning.
    if (engine != nullptr && !KnowsTrigger(name)) {
        engine->GetLog().Warning("The animator on \"" + Owner().Path() + "\" has no trigger \"" +
                                 name + "\"");
    }
}

size_t Animator::FiredCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(
        fired_.begin(), fired_.end(), [&](const FiredTrigger& f) { return f.name == name; }));
}

std::string Animator::LastTrigger() const {
    return fired_.empty() ? std::string() : fired_.back().name;
}

}  // namespace wf
