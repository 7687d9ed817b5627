#pragma once

#include <map>
#include <string>

#include "platform/Permissions.h"

namespace wf {

// Runtime permissions whose state a test or run script sets. Every permission starts
// missing. A request while a permission is missing shows the simulated dialog, which the
// simulated user answers at once with `answer`; a refused permission ("don't ask again")
// and a granted one show no dialog. Requests and dialogs are counted per permission.
class SimulatedPermissions : public Permissions {
  public:
    enum class State { Granted, Missing, Refused };
    enum class Answer { Dismiss, Grant, Refuse };

    Answer answer = Answer::Dismiss;

    bool IsGranted(const std::string& permission) const override;
    void Request(const std::string& permission) override;

    void SetState(const std::string& permission, State state) {
        entries_[permission].state = state;
    }
    State GetState(const std::string& permission) const;
    int RequestCount(const std::string& permission) const;
    int DialogCount(const std::string& permission) const;

    static const char* StateName(State state);

  private:
    struct Entry {
        State state = State::Missing;
        int requests = 0;
        int dialogs = 0;
    };
    const Entry* Find(const std::string& permission) const;

    std::map<std::string, Entry> entries_;
};

}  // namespace wf
