#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ContentFetch.h"
#include "platform/Event.h"
#include "platform/Sequence.h"

namespace wf {

// The traveller's choice to keep a city's stories on the phone for use without network.
// Each city of the catalogue (the stories whose City is "Everywhere" are one more) is a
// group of content files that the host's content fetch keeps or lets go of; the cities
// chosen are remembered in the preference kPreference (a JSON list of their names), and at
// start the component asks for them again, which checks that their files are still kept
// and fetches any that went (a new version of the app keeps its files afresh).
//
// A city is reported as kept only once the host has stored every one of its files; while
// it fetches, the share done follows, and a failure stays until the traveller tries again.
// Without a content fetch that can keep, nothing is offered and nothing happens.
class KeepOffline : public Component {
  public:
    using State = ContentFetch::KeepState;

    struct City {
        std::string name;                // the catalogue's City
        std::vector<std::string> files;  // the content files its stories read
    };

    static constexpr const char* kPreference = "KeptOffline";
    // More cities than a catalogue names; a remembered list longer than this is cut.
    static constexpr size_t kMaxCities = 256;

    std::vector<City> cities;
    // Runs with a city's index whenever its state or its share changes.
    Event<size_t> onChange;

    // Whether the host can keep files at all: where it cannot, the scene shows no choice.
    bool Available() const;

    // A press of a city's control: keeps a city that is not kept or whose keeping failed,
    // lets go of a kept one; while the city's files are on their way it does nothing.
    void Toggle(size_t city);
    void Keep(size_t city);
    void Release(size_t city);

    State StateOf(size_t city) const;
    float ShareOf(size_t city) const;
    // Whether the traveller chose to keep the city (kept, on its way or failed).
    bool Chosen(size_t city) const;

  protected:
    void OnStart() override;

  private:
    struct Progress {
        bool chosen = false;
        ContentFetch::Keeping keeping;
    };

    ContentFetch* Fetch() const;
    const Progress& At(size_t city) const;
    std::vector<std::string> Remembered();
    void Remember();
    // Takes the host's state of every city on its way; true while any still is.
    bool Poll();
    Sequence Follow();

    std::vector<Progress> progress_;
    SequenceId follow_;
};

}  // namespace wf
