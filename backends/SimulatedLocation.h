#pragma once

#include <optional>

#include "platform/Clock.h"
#include "platform/LocationService.h"

namespace wf {

// A location service whose behaviour a test or run script sets: whether the user has
// enabled location, how long it takes to come up after Start (in clock time), what
// it comes up as, and the position it reports.
class SimulatedLocation : public LocationService {
  public:
    explicit SimulatedLocation(const Clock& clock) : clock_(clock) {}

    bool enabledByUser = true;
    double startupDelaySeconds = 0.0;
    LocationStatus outcome = LocationStatus::Running;
    LocationReading position{};

    bool IsEnabledByUser() const override { return enabledByUser; }
    void Start() override;
    LocationStatus Status() const override;
    LocationReading LastReading() const override { return position; }

    int StartCount() const { return starts_; }
    // Forgets that the service was started (a new run of the app).
    void Reset();

  private:
    const Clock& clock_;
    std::optional<LocalDateTime> startedAt_;
    int starts_ = 0;
};

}  // namespace wf
