/*
 * Gives each location status a fixed name; a value outside the enum falls past the switch and
 * reads as "Stopped".
 */
#include "platform/LocationService.h"

namespace wf {

const char* LocationStatusName(LocationStatus status) {
    switch (status) {
        case LocationStatus::Stopped:
            return "Stopped";
        case LocationStatus::Initializing:
            return "Initializing";
        case LocationStatus::Running:
            return "Running";
        case LocationStatus::Failed:
            return "Failed";
    }
    return "Stopped";
}

}  // namespace wf
