#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "sun/SunPosition.h"

namespace wf {

// Turns the object it sits on (the scene's directional light) so that the light comes
// from where the real sun stands for the phone's position and clock. At start it brings
// up the location service and the compass, waits up to ten seconds for a position, takes
// the compass heading once as the scene's forward bearing, and from then on turns the
// light every `shadowRefreshSeconds`. Intensity and colour are left to other components.
class SunlightController : public Component {
  public:
    // Seconds between two light updates.
    int32_t shadowRefreshSeconds = 60;
    // The values of the last update, kept for inspection.
    double lat = 0.0;
    double lon = 0.0;
    double sunAltitude = 0.0;
    double sunAzimuth = 0.0;
    // Compass true heading when the location service came up: the bearing of the
    // scene's forward axis.
    float initialNorthOffset = 0.0f;

  protected:
    void OnStart() override;

  private:
    // Waits for the location service, then hands over to AdjustLightAngle.
    Sequence WaitForLocation();
    // One pass per `shadowRefreshSeconds`, endless; the first pass runs at once.
    Sequence AdjustLightAngle();
};

// The light's Euler angles in degrees (pitch, yaw, roll) for a sun position, when the
// scene's forward axis points along the true bearing `northOffset`: pitched down by the
// altitude and yawed to the bearing opposite the sun, so that the light shines from it.
// The yaw is not folded; any multiple of 360 gives the same rotation.
glm::vec3 SunlightEuler(const SunPosition::Position& sun, float northOffset);

}  // namespace wf
