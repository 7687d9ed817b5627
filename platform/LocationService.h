#pragma once

namespace wf {

enum class LocationStatus { Stopped, Initializing, Running, Failed };

const char* LocationStatusName(LocationStatus status);

struct LocationReading {
    float latitude = 0.0f;   // degrees, north positive
    float longitude = 0.0f;  // degrees, east positive
};

// The device location service.
class LocationService {
  public:
    virtual ~LocationService() = default;
    // Whether the user has enabled location for the device.
    virtual bool IsEnabledByUser() const = 0;
    // Starts the service with its default accuracy and update distance.
    virtual void Start() = 0;
    virtual LocationStatus Status() const = 0;
    virtual LocationReading LastReading() const = 0;
};

}  // namespace wf
