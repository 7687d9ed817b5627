#include "sun/SunlightController.h"

#include "platform/Clock.h"
#include "platform/Compass.h"
#include "platform/Engine.h"
#include "platform/LocationService.h"

namespace wf {

glm::vec3 SunlightEuler(const SunPosition::Position& sun, float northOffset) {
    const double yaw = sun.Azimuth - static_cast<double>(northOffset) + 180.0;
    return {static_cast<float>(sun.Altitude), static_cast<float>(yaw), 0.0f};
}

void SunlightController::OnStart() {
    StartSequence(WaitForLocation());
}

Sequence SunlightController::WaitForLocation() {
    Engine& engine = GetEngine();
    LocationService& location = engine.Location();
    Compass& compass = engine.GetCompass();
    location.Start();
    compass.SetEnabled(true);
    if (!location.IsEnabledByUser()) {
        // The user turned location off for the device: the light keeps the scene's rotation.
        co_return;
    }

    int maxWait = 10;
    while (location.Status() == LocationStatus::Initializing && maxWait > 0) {
        co_await WaitSeconds(1);
        --maxWait;
    }
    // Checked before the status: a service that came up during the last wait is too late.
    if (maxWait < 1) {
        engine.GetLog().Info("Location Service Initialization Timed Out");
        co_return;
    }
    if (location.Status() == LocationStatus::Running) {
        initialNorthOffset = compass.TrueHeading();
        StartSequence(AdjustLightAngle());
        co_return;
    }
    engine.GetLog().Info("Unable to determine device location");
}

Sequence SunlightController::AdjustLightAngle() {
    Engine& engine = GetEngine();
    for (;;) {
        // Read afresh on every pass, so that the sun follows the traveller.
        const LocationReading reading = engine.Location().LastReading();
        lat = static_cast<double>(reading.latitude);
        lon = static_cast<double>(reading.longitude);

        const SunPosition::Position sun =
            SunPosition::CalculateSunPosition(engine.GetClock().Now(), lat, lon);
        sunAltitude = sun.Altitude;
        sunAzimuth = sun.Azimuth;
        Owner().SetWorldEuler(SunlightEuler(sun, initialNorthOffset));

        co_await WaitSeconds(static_cast<float>(shadowRefreshSeconds));
    }
}

}  // namespace wf
