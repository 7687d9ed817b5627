/*
 * Fills the service table with pointers to this device's own members and to the storage handed in,
 * so the device must outlive whoever uses the returned services.
 */
#include "backends/SimulatedDevice.h"

namespace wf {

Services SimulatedDevice::MakeServices(FileSystem* files, Preferences* preferences,
                                       Resources* resources) {
    Services services;
    services.files = files;
    services.preferences = preferences;
    services.resources = resources;
    services.clock = &clock;
    services.location = &location;
    services.links = &links;
    services.permissions = &permissions;
    services.screen = &screen;
    services.compass = &compass;
    return services;
}

}  // namespace wf
