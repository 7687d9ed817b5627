#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ar/XREngine.h"
#include "platform/Camera.h"
#include "platform/CameraFeed.h"
#include "platform/Mesh.h"
#include "platform/Picture.h"
#include "platform/Ref.h"

namespace wf {

// An AR engine for a phone that knows only which way it points: the camera turns with the
// phone's orientation while its position stays at the camera set-up, and the ground is a
// plane at a standing eye height below it. What the scene places on that plane keeps its
// place in the world as the traveller turns on the spot; walking is not followed.
//
// Frames of reference:
//   earth    as the browser reports orientation: x east, y north, z up (right-handed).
//   device   the phone's: x to the right of the screen, y to its top, z out of the screen.
//   tracking ours (left-handed, y up, z forward), gravity aligned, turned so that +z is
//            the way the phone's camera faced when the tracking was anchored.
//   scene    tracking space scaled by the scene units per metre and placed at the camera
//            set-up pose, as the other engines place theirs.
// The anchor is taken from the first orientation at or after a camera set-up, so the
// story's "ahead" is where the phone looked when its scene began.
//
// The host feeds orientation samples as they come and calls Update once per frame; the
// AR components read the result through the XREngine calls. Everything runs on one thread.
class OrientationTracking : public XREngine {
  public:
    // One reading of the phone's orientation, as DeviceOrientationEvent gives it: alpha
    // about the earth's vertical, beta about the device's x, gamma about its y (degrees,
    // applied in that order), whether alpha is measured from north, and the screen's
    // orientation angle (degrees the content is turned against the device's natural
    // orientation, 90 in landscape with the top to the left).
    struct Sample {
        double alpha = 0.0;
        double beta = 0.0;
        double gamma = 0.0;
        bool absolute = false;
        double screenAngle = 0.0;
    };

    // The phone's height above the ground: a traveller holding it at eye level.
    static constexpr float kEyeHeight = 1.6f;
    // Half the side of the ground square, metres: as far as a tap places (PlaceObject's
    // rays reach 100), so that a tap a few degrees below the horizon, as on a landscape
    // screen, still meets the ground; a tap at the sky falls through.
    static constexpr float kGroundHalfSize = 50.0f;
    static constexpr int64_t kGroundId = 1;
    // Angles of a reading beyond this (degrees) are not a rotation a browser reports.
    static constexpr double kMaxAngle = 720.0;
    // A phone's main camera sees about this many degrees along the long side of its
    // picture; the scene camera is fitted to the part of the picture the screen shows.
    static constexpr float kCameraLongSideFieldOfView = 65.0f;
    // The light is measured from a grid of this many by this many points of the camera
    // picture, at most every kLightInterval real seconds.
    static constexpr int kLightGrid = 16;
    static constexpr double kLightInterval = 0.25;
    // Pictures darker than this (mean luma, 0 to 1) have no colour worth measuring.
    static constexpr float kMinLumaForColour = 0.04f;

    OrientationTracking();

    // The device's rotation in our frame for a reading (the camera looks along the
    // result's +z, the screen's top along +y, in the earth's frame mirrored as tracking
    // space is, before the anchor).
    static glm::quat DeviceRotation(const Sample& sample);
    // The way a rotation faces about the vertical, radians from +z toward +x: its forward
    // direction, or its top when it looks straight up or down.
    static float Heading(const glm::quat& rotation);

    // Takes a reading. Returns false for one it refuses: an angle that is not finite or
    // beyond kMaxAngle, or a relative reading once absolute ones come (the two measure
    // alpha from different places; switching back and forth would jerk the view). The
    // first absolute reading after relative ones keeps the view where it was.
    bool Feed(const Sample& sample);
    // A reading has been taken since the camera set-up: the camera turns and the ground
    // is offered.
    bool Tracking() const { return setUp_ && anchor_.has_value(); }
    bool HasReading() const { return device_.has_value(); }
    bool AbsoluteReadings() const { return absoluteSeen_; }
    // How many readings were taken and refused.
    uint64_t Readings() const { return readings_; }
    uint64_t Refused() const { return refused_; }

    // Once per frame: measures the light from `feed` when it is due (the feed may be
    // null) and fits the set-up camera's field of view to the screen's share of the
    // picture. `realTime` in seconds, `screenSize` in pixels.
    void Update(double realTime, const glm::vec2& screenSize, const CameraFeed* feed);

    // The light of a picture: its mean luma as the exposure (0 at mid grey, kept within
    // -0.75 to 0.75 so that the story never goes black or glares) and its mean colour's
    // correlated colour temperature (2000 to 10000 K; 6500 for a dark picture). Null for
    // an empty or malformed picture.
    static std::optional<XRLightEstimate> MeasureLight(const Picture& picture);
    // The vertical field of view (degrees) of the part of a picture of `pictureSize`,
    // seeing `longSideFieldOfView` degrees along its long side, that covers a screen of
    // `screenSize` (the picture fills the screen and is cut to its proportions).
    static float ScreenFieldOfView(const glm::vec2& pictureSize, const glm::vec2& screenSize,
                                   float longSideFieldOfView = kCameraLongSideFieldOfView);

    // The size of the last camera picture measured (zero before one).
    glm::vec2 PictureSize() const { return pictureSize_; }
    float FieldOfView() const { return fieldOfView_; }
    bool LightMeasured() const { return lightMeasured_; }

    // --- XREngine --------------------------------------------------------------------
    bool IsDisabled() const override { return false; }
    XRCapabilities GetCapabilities() const override;
    int64_t GetActiveSurface() const override { return Tracking() ? kGroundId : 0; }
    XRSurface GetSurface(int64_t id) const override;
    std::vector<XRWorldPoint> GetWorldPoints() const override { return {}; }
    void SetupCamera(Camera* camera, const glm::vec3& position, const glm::quat& rotation,
                     float scale) override;
    XRPose GetCameraPose() const override;
    XRLightEstimate GetLightEstimate() const override { return light_; }
    void SetDetectionImages(std::map<std::string, XRDetectionImage> images) override {
        images_ = std::move(images);
    }
    std::vector<XRDetectedImageTarget> GetDetectedTargets() const override { return {}; }

  private:
    void BuildGround();

    std::optional<glm::quat> device_;  // the last reading, in the mirrored earth frame
    bool lastAbsolute_ = false;
    bool absoluteSeen_ = false;
    std::optional<glm::quat> anchor_;  // turns the device's heading at the anchor onto +z
    uint64_t readings_ = 0;
    uint64_t refused_ = 0;

    bool setUp_ = false;
    glm::vec3 placementPos_{0.0f};
    glm::quat placementRot_{1.0f, 0.0f, 0.0f, 0.0f};
    float scale_ = 1.0f;
    Ref<Camera> camera_;
    MeshPtr ground_;  // scene coordinates; one object for the engine's life

    XRLightEstimate light_;
    bool lightMeasured_ = false;
    double lastLight_ = 0.0;
    glm::vec2 pictureSize_{0.0f};
    float fieldOfView_ = 0.0f;
    std::map<std::string, XRDetectionImage> images_;
};

}  // namespace wf
