/*
 * Has the ContentFetch service keep the files of chosen cities and tracks how far each one has
 * come. Entries of progress_ match cities by index and hold the choice and the last state read
 * from the service. The names of chosen cities are stored as a JSON list in a preference, from
 * which OnStart begins their keeping again. Keep starts one sequence that serves every city on its
 * way: once a frame, Poll copies the service's state into progress_ and reports changes through
 * onChange.
 */
#include "catalogue/KeepOffline.h"

#include <algorithm>
#include <set>

#include "platform/Check.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Preferences.h"

namespace wf {

bool KeepOffline::Available() const {
    const ContentFetch* fetch = Fetch();
    return fetch != nullptr && fetch->CanKeep();
}

// Null also when the service exists but cannot keep, so callers need to test only the pointer.
ContentFetch* KeepOffline::Fetch() const {
    ContentFetch* fetch = GetEngine().FindService<ContentFetch>();
    return fetch != nullptr && fetch->CanKeep() ? fetch : nullptr;
}

const KeepOffline::Progress& KeepOffline::At(size_t city) const {
    WF_CHECK_ARG(city < cities.size(), "KeepOffline: no city " + std::to_string(city) + " of " +
                                           std::to_string(cities.size()));
    // Static because it is returned by reference; it answers for a valid city while progress_ has
    // no entry for it, as before OnStart.
    static const Progress kNone;
    return city < progress_.size() ? progress_[city] : kNone;
}

KeepOffline::State KeepOffline::StateOf(size_t city) const {
    return At(city).keeping.state;
}

float KeepOffline::ShareOf(size_t city) const {
    return At(city).keeping.share;
}

bool KeepOffline::Chosen(size_t city) const {
    return At(city).chosen;
}

void KeepOffline::OnStart() {
    progress_.assign(cities.size(), {});
    if (Fetch() == nullptr) {
        return;
    }
    // Read in full before the loop, since Keep rewrites the preference: with A and B remembered,
    // it holds only A after the first call and both after the second.
    const std::vector<std::string> remembered = Remembered();
    for (size_t i = 0; i < cities.size(); ++i) {
        if (std::find(remembered.begin(), remembered.end(), cities[i].name) != remembered.end()) {
            Keep(i);
        }
    }
}

std::vector<std::string> KeepOffline::Remembered() {
    Engine& engine = GetEngine();
    std::vector<std::string> names;
    if (engine.GetServices().preferences == nullptr) {
        return names;
    }
    const std::string text = engine.Prefs().GetString(kPreference);
    if (text.empty()) {
        return names;
    }
    try {
        const Json list = ParseJson(text, std::string("The preference \"") + kPreference + "\"");
        if (!list.is_array()) {
            throw PlatformError(std::string("The preference \"") + kPreference +
                                "\" is not a list of cities");
        }
        for (const Json& name : list) {
            // Entries that are not strings are skipped, and names past kMaxCities are dropped.
            if (name.is_string() && names.size() < kMaxCities) {
                names.push_back(name.get<std::string>());
            }
        }
    } catch (const std::exception& e) {
        // The stories are still there to keep again; the next choice writes a good list.
        engine.GetLog().Warning(std::string(e.what()) + "; no city's stories are kept for offline");
    }
    return names;
}

void KeepOffline::Remember() {
    Engine& engine = GetEngine();
    if (engine.GetServices().preferences == nullptr) {
        return;
    }
    // Rebuilt from the chosen flags, so callers update those first. A city that failed is still
    // chosen, stays listed and is tried again at the next start.
    Json list = Json::array();
    for (size_t i = 0; i < cities.size() && i < progress_.size(); ++i) {
        if (progress_[i].chosen) {
            list.push_back(cities[i].name);
        }
    }
    engine.Prefs().SetString(kPreference, ToCompactText(list));
}

void KeepOffline::Toggle(size_t city) {
    switch (StateOf(city)) {
        case State::Keeping:
            return;
        case State::Kept:
            Release(city);
            return;
        case State::None:
        case State::Failed:
            Keep(city);
            return;
    }
}

void KeepOffline::Keep(size_t city) {
    // Called only for its range check.
    At(city);
    ContentFetch* fetch = Fetch();
    if (fetch == nullptr || city >= progress_.size()) {
        return;
    }
    Progress& p = progress_[city];
    fetch->Keep(cities[city].name, cities[city].files);
    // A retry after a failure is already in the stored list, which then needs no rewrite.
    const bool wasChosen = p.chosen;
    p.chosen = true;
    // Must be set before the Poll below, which passes over cities in any other state.
    p.keeping = {State::Keeping, 0.0f};
    if (!wasChosen) {
        Remember();
    }
    onChange.Invoke(GetEngine().GetLog(), city);
    // The host may have it all at once (a city kept on an earlier visit).
    if (Poll() && !IsSequenceRunning(follow_)) {
        follow_ = StartSequence(Follow());
    }
}

void KeepOffline::Release(size_t city) {
    At(city);
    ContentFetch* fetch = Fetch();
    if (fetch == nullptr || city >= progress_.size()) {
        return;
    }
    Progress& p = progress_[city];
    if (p.keeping.state == State::Keeping) {
        return;
    }
    fetch->Release(cities[city].name);
    // Clears the choice too, so that Remember leaves this city out.
    p = {};
    Remember();
    onChange.Invoke(GetEngine().GetLog(), city);
}

bool KeepOffline::Poll() {
    ContentFetch* fetch = Fetch();
    if (fetch == nullptr) {
        return false;
    }
    bool keeping = false;
    // Listeners are called after the loop, when every city's progress is up to date.
    std::vector<size_t> changed;
    for (size_t i = 0; i < progress_.size(); ++i) {
        Progress& p = progress_[i];
        if (!p.chosen || p.keeping.state != State::Keeping) {
            continue;
        }
        ContentFetch::Keeping now = fetch->Kept(cities[i].name);
        if (now.state == State::None) {
            // Not begun on the host's side yet: still on its way.
            now = {State::Keeping, 0.0f};
        }
        now.share = now.state == State::Kept ? 1.0f : std::clamp(now.share, 0.0f, 1.0f);
        if (now.state == State::Keeping) {
            // Half-kept is never reported as kept, however the host rounds.
            now.share = std::min(now.share, 0.99f);
            keeping = true;
        }
        // Compared after the limits above: shares of 0.995 and then 0.999 both become 0.99, so the
        // second one reports nothing.
        if (now.state != p.keeping.state || now.share != p.keeping.share) {
            p.keeping = now;
            changed.push_back(i);
        }
    }
    for (const size_t i : changed) {
        onChange.Invoke(GetEngine().GetLog(), i);
    }
    return keeping;
}

Sequence KeepOffline::Follow() {
    // The host fetches on its own; its state is read once a frame while any city is on
    // its way, and not at all otherwise.
    do {
        // Waits first because Keep has just polled; once no city is on its way the sequence ends,
        // and a later Keep starts another.
        co_await NextFrame();
    } while (Poll());
}

}  // namespace wf
