#pragma once

#include "platform/LocationService.h"

namespace wf {

// The browser's position (navigator.geolocation.watchPosition). The browser asks the user
// for the permission when the service starts; while the question is open the service
// reports Initializing, the first position makes it Running, and a refusal makes it Failed
// (the page also shows a banner that says how to allow it). A position the phone cannot
// find yet (no fix, a time-out of the browser) leaves it Initializing: the app's own
// time-out decides, as for any service that never comes up. Location needs a secure
// context (https or localhost); elsewhere the browser refuses it like a user would.
//
// The browser's callbacks write into the JS library's state and this class reads it, so
// nothing in the page keeps a pointer to the object.
class WebLocation : public LocationService {
  public:
    WebLocation() = default;
    ~WebLocation() override;
    WebLocation(const WebLocation&) = delete;
    WebLocation& operator=(const WebLocation&) = delete;

    bool IsEnabledByUser() const override;
    // Starts watching the position; later calls (every story card starts the service)
    // keep the one watch.
    void Start() override;
    LocationStatus Status() const override;
    LocationReading LastReading() const override;
};

}  // namespace wf
