#pragma once

#include "backends/LinkOpeners.h"
#include "backends/SimulatedClock.h"
#include "backends/SimulatedCompass.h"
#include "backends/SimulatedLocation.h"
#include "backends/SimulatedPermissions.h"
#include "backends/SimulatedScreen.h"
#include "platform/Services.h"

namespace wf {

// The simulated phone's own devices in one place: clock, location, link opener,
// permissions, screen and compass. Where files, preferences and resources live depends
// on who runs the phone (a test's temporary folder, a run's phone folder, a benchmark's
// memory), so they are handed in when the services are made.
struct SimulatedDevice {
    SimulatedClock clock;
    SimulatedLocation location{clock};
    RecordingLinkOpener links;
    SimulatedPermissions permissions;
    SimulatedScreen screen;
    SimulatedCompass compass;

    // The engine's services: these devices in their slots, plus the given storage.
    Services MakeServices(FileSystem* files, Preferences* preferences,
                          Resources* resources = nullptr);
};

}  // namespace wf
