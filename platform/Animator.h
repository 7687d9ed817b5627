#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"

namespace wf {

// A small state machine driven by named triggers. States are names; a transition leaves a
// state (or any state) when its trigger fires. Every fired trigger is recorded with the
// frame it came in, whether or not it moved the machine, so tests and run scripts can see
// what a character was asked to do.
class Animator : public Component {
  public:
    struct Transition {
        std::string from;  // empty: from any state
        std::string trigger;
        std::string to;
    };
    struct FiredTrigger {
        std::string name;
        uint64_t frame = 0;
        double time = 0.0;
        bool taken = false;  // a transition answered it
    };

    // The state the machine is in when it is created.
    std::string defaultState = "Idle";
    std::vector<std::string> states;
    std::vector<Transition> transitions;
    // Fired with the old and the new state when a transition is taken.
    Event<const std::string&, const std::string&> onStateChanged;

    void AddState(std::string name);
    // Adds the states it names when they are new.
    void AddTransition(std::string from, std::string trigger, std::string to);

    // Fires a trigger: the first transition from the current state (then from any state)
    // with this trigger is taken at once. A trigger that no transition knows is recorded
    // and logged as a warning.
    void SetTrigger(const std::string& name);

    const std::string& CurrentState() const;
    const std::vector<FiredTrigger>& Fired() const { return fired_; }
    // How often a trigger has been fired.
    size_t FiredCount(const std::string& name) const;
    // The name of the last fired trigger, or empty text.
    std::string LastTrigger() const;
    void ClearFired() { fired_.clear(); }

  private:
    bool KnowsTrigger(const std::string& name) const;

    std::string current_;
    bool entered_ = false;
    std::vector<FiredTrigger> fired_;
};

}  // namespace wf
