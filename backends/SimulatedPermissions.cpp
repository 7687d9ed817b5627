/*
 * Keeps one entry per permission name, made by the first request or SetState. The queries go
 * through Find, which adds nothing, so an unknown name reads as missing with zero counts.
 */
#include "backends/SimulatedPermissions.h"

namespace wf {

const SimulatedPermissions::Entry* SimulatedPermissions::Find(const std::string& permission) const {
    const auto it = entries_.find(permission);
    return it == entries_.end() ? nullptr : &it->second;
}

bool SimulatedPermissions::IsGranted(const std::string& permission) const {
    return GetState(permission) == State::Granted;
}

void SimulatedPermissions::Request(const std::string& permission) {
    // A name seen here first gets a fresh entry in the missing state, so it goes on to the dialog
    // below.
    Entry& entry = entries_[permission];
    ++entry.requests;
    if (entry.state != State::Missing) {
        return;
    }
    ++entry.dialogs;
    switch (answer) {
        // The state stays missing, so the next request asks again: two dismissed requests count
        // two dialogs, while a request after a refusal adds to the requests alone.
        case Answer::Dismiss:
            break;
        case Answer::Grant:
            entry.state = State::Granted;
            break;
        case Answer::Refuse:
            entry.state = State::Refused;
            break;
    }
}

SimulatedPermissions::State SimulatedPermissions::GetState(const std::string& permission) const {
    const Entry* entry = Find(permission);
    return entry == nullptr ? State::Missing : entry->state;
}

int SimulatedPermissions::RequestCount(const std::string& permission) const {
    const Entry* entry = Find(permission);
    return entry == nullptr ? 0 : entry->requests;
}

int SimulatedPermissions::DialogCount(const std::string& permission) const {
    const Entry* entry = Find(permission);
    return entry == nullptr ? 0 : entry->dialogs;
}

const char* SimulatedPermissions::StateName(State state) {
    switch (state) {
        case State::Granted:
            return "granted";
        case State::Missing:
            return "missing";
        case State::Refused:
            return "refused";
    }
    return "?";
}

}  // namespace wf
