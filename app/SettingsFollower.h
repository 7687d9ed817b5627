#pragma once

#include <cstdint>

#include "app/SettingsFrameRead.h"
#include "platform/Component.h"

namespace wf {

// A component that takes the settings file each time it is read anew (SettingsFrameRead,
// which it follows while it is active), and again when it starts and when it is shown
// again, since the language may have changed while it was hidden. Subclasses say what
// they take in Refresh, asking NewReading for the file when it is newer than the last
// one they took.
class SettingsFollower : public Component, private SettingsFrameRead::Follower {
  protected:
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    // Takes what the settings file now says, if NewReading gives it.
    virtual void Refresh() = 0;
    // The file as read in this frame when it is a reading not yet taken, else null; taking
    // it marks it taken.
    const SettingsFrameRead::Snapshot* NewReading();
    // The shared reading once started, else null.
    SettingsFrameRead* Reading() const { return read_; }

  private:
    void SettingsRead() override { Refresh(); }

    SettingsFrameRead* read_ = nullptr;
    // The reading last taken; 0 is before the first.
    uint64_t seenVersion_ = 0;
};

}  // namespace wf
