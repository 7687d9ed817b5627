/*
 * Gives the AR tests an engine they drive by hand, simple surface meshes and a scene wired to that
 * engine. A test sets the fake's fields, steps frames so that the components read them, then
 * checks the scene or the calls the fake recorded. The session component points at a fake owned by
 * the fixture, so the scene has to be destroyed before the fake.
 */
#pragma once

#include <map>
#include <vector>

#include "ar/XREngine.h"
#include "ar/XRSession.h"
#include "platform/Camera.h"
#include "platform/Mesh.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {

// An AR engine whose every answer the test sets.
class FakeXREngine : public XREngine {
  public:
    bool disabled = false;
    XRCapabilities capabilities{XRCapabilities::PositionTracking::ROTATION_AND_POSITION,
                                XRCapabilities::SurfaceEstimation::HORIZONTAL_AND_VERTICAL,
                                XRCapabilities::TargetImageDetection::FIXED_SIZE_IMAGE_TARGET};
    // No surface has been offered yet: the map is empty, so looking up this id gives NO_SURFACE.
    int64_t active = 0;
    std::map<int64_t, XRSurface> surfaces;
    std::vector<XRWorldPoint> points;
    // Empty means that tracking has not started, and GetCameraPose then answers with the set-up
    // pose.
    std::optional<XRPose> trackedPose;
    XRLightEstimate light;
    std::vector<XRDetectedImageTarget> targets;

    // What the app called.
    int setupCalls = 0;
    Camera* setupCamera = nullptr;
    XRPose setupPose;
    float setupScale = 0.0f;
    int imageCalls = 0;
    std::map<std::string, XRDetectionImage> images;

    bool IsDisabled() const override { return disabled; }
    XRCapabilities GetCapabilities() const override { return capabilities; }
    int64_t GetActiveSurface() const override { return active; }
    XRSurface GetSurface(int64_t id) const override {
        const auto it = surfaces.find(id);
        // An unknown id is answered with NO_SURFACE, so a test can make the active id point at
        // nothing.
        return it == surfaces.end() ? XRSurface::NO_SURFACE : it->second;
    }
    std::vector<XRWorldPoint> GetWorldPoints() const override { return points; }
    void SetupCamera(Camera* camera, const glm::vec3& position, const glm::quat& rotation,
                     float scale) override {
        ++setupCalls;
        // Only the latest call's arguments are kept; the counter tells whether there were more.
        setupCamera = camera;
        setupPose = {position, rotation};
        setupScale = scale;
    }
    // Echoing the set-up pose lets a component that copies the pose on each frame leave the camera
    // where it started.
    XRPose GetCameraPose() const override { return trackedPose ? *trackedPose : setupPose; }
    XRLightEstimate GetLightEstimate() const override { return light; }
    void SetDetectionImages(std::map<std::string, XRDetectionImage> i) override {
        ++imageCalls;
        // The new set replaces the old one; nothing is merged.
        images = std::move(i);
    }
    std::vector<XRDetectedImageTarget> GetDetectedTargets() const override { return targets; }

    // Offers a surface as the active one.
    void Offer(const XRSurface& surface) {
        // Offering a known id again replaces its surface, while surfaces with other ids stay and
        // can still be looked up.
        surfaces[surface.id] = surface;
        active = surface.id;
    }
};

// A quad mesh of half size h centred at c, in the plane y = c.y (triangles 0,2,1 and 0,3,2).
inline MeshPtr Quad(const glm::vec3& c, float h) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({c + glm::vec3(-h, 0, -h), c + glm::vec3(h, 0, -h), c + glm::vec3(h, 0, h),
                       c + glm::vec3(-h, 0, h)});
    // This winding makes the cross product of (v2 - v0) and (v1 - v0) point to +y, in agreement
    // with the normals below.
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    mesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 1, 0)));
    // The UVs are the x and z offsets from the centre, so they run from -h to h and not from 0 to
    // 1. Moving c does not change them.
    mesh->SetUVs({{-h, -h}, {h, -h}, {h, h}, {-h, h}});
    return mesh;
}

inline XRSurface Surface(int64_t id, XRSurface::Type type, MeshPtr mesh,
                         glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    XRSurface s;
    s.id = id;
    s.type = type;
    s.rotation = rotation;
    s.mesh = std::move(mesh);
    return s;
}

inline XRSurface Floor(int64_t id, float y, float h = 1.0f, glm::vec3 centre = glm::vec3(0.0f)) {
    // The height comes from y alone; centre.y is dropped.
    return Surface(id, XRSurface::Type::HORIZONTAL_PLANE, Quad({centre.x, y, centre.z}, h));
}

// A scene with "AR Session" (tagged "XRController", holding the fake engine) and "Main
// Camera" (tagged "MainCamera", with a camera) at the origin.
class ARFixture : public SceneFixture {
  protected:
    ARFixture() {
        SceneObject& session = MakeObject("AR Session");
        session.SetTag("XRController");
        // The fake is a member, so it is already constructed when this body takes its address.
        session.AddComponent<XRSession>().engine = &xr;
        SceneObject& camera = MakeObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<Camera>();
        cameraObject = &camera;
    }
    // Members of this class are destroyed before those of the base. Without the reset, the scene
    // in the base would outlive xr and its components could still reach a dead engine during
    // teardown.
    ~ARFixture() override { engine_.reset(); }

    FakeXREngine xr;
    SceneObject* cameraObject = nullptr;
};

}  // namespace wf::test
