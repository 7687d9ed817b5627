#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Dropdown.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Shows a subtitle list line by line in a box once switched on: line k appears time[k]
// whole seconds after the run began, in the language the dropdown names at that moment
// (0 "en", 1 "pt", 2 "es", 3 "fr", 4 "it"). The last entry closes the run: one frame after
// its time the box is emptied and hidden. Switching off keeps the index of the next line,
// so switching on again resumes there. Entries the list's rule refuses (SubtitleList) are
// left out, each with a warning naming the file and the entry. A run is on from
// SwitchSubsOn until SwitchSubsOff or its last entry closes it; switching on while a run
// is on changes nothing. onRunningChanged tells each change (true when a run begins, false
// when it is switched off or closes), so that the controls that start and stop it follow.
class SubScript : public Component {
  public:
    Ref<SceneObject> textMBox;  // carries the subtitle label
    Ref<Dropdown> subsLanguage;
    std::string jsonText;  // the subtitle list
    std::string source;    // the file it was read from, named in the log's lines about it
    Event<bool> onRunningChanged;

    void SwitchSubsOn();
    void SwitchSubsOff();

    bool Running() const { return running_; }
    // The index of the next line to show.
    int32_t NextLine() const { return i; }
    // The last wait, in whole seconds.
    int32_t LastWait() const { return timeToWait; }

  private:
    Sequence SubsStart();

    int32_t i = 0;
    int32_t timeToWait = 0;
    bool running_ = false;
};

}  // namespace wf
