#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ar/XRCapabilities.h"
#include "ar/XRDetectedImageTarget.h"
#include "ar/XRDetectionImage.h"
#include "ar/XRLightEstimate.h"
#include "ar/XRPose.h"
#include "ar/XRSurface.h"
#include "ar/XRWorldPoint.h"

namespace wf {

class Camera;

// The outside AR engine: tracking, surfaces, feature points, light and pictures. The AR
// components reach it through the XRSession on the object tagged "XRController" and
// poll it once per frame on the main thread. Positions are in scene units.
class XREngine {
  public:
    XREngine() = default;
    // A copy is another engine with a life of its own.
    XREngine(const XREngine&) : lifetime_(std::make_shared<int>(0)) {}
    XREngine& operator=(const XREngine&) { return *this; }
    virtual ~XREngine() = default;

    // Expires when this engine is destroyed: what keeps the engine between frames
    // (XREngineRef) learns from it that the host has replaced the engine.
    std::weak_ptr<const void> Lifetime() const { return lifetime_; }

    // True only while the engine is switched off (desktop preview without tracking).
    virtual bool IsDisabled() const = 0;
    virtual XRCapabilities GetCapabilities() const = 0;
    // The id of the surface the engine offers now (0 when none).
    virtual int64_t GetActiveSurface() const = 0;
    // That surface, or XRSurface::NO_SURFACE for an id the engine does not know.
    virtual XRSurface GetSurface(int64_t id) const = 0;
    virtual std::vector<XRWorldPoint> GetWorldPoints() const = 0;
    // The camera's projection follows the device camera from now on; the given pose is
    // the tracking origin and scale the scene units per metre. camera may be null.
    virtual void SetupCamera(Camera* camera, const glm::vec3& position, const glm::quat& rotation,
                             float scale) = 0;
    // This frame's camera pose; the set-up pose before tracking starts.
    virtual XRPose GetCameraPose() const = 0;
    virtual XRLightEstimate GetLightEstimate() const = 0;
    virtual void SetDetectionImages(std::map<std::string, XRDetectionImage> images) = 0;
    virtual std::vector<XRDetectedImageTarget> GetDetectedTargets() const = 0;

  private:
    std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
};

}  // namespace wf
