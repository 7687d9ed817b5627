#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ar/XREngine.h"
#include "ar/XREngineRef.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Mesh.h"
#include "platform/MeshCollider.h"
#include "platform/MeshHolder.h"
#include "platform/Ref.h"
#include "platform/Renderer.h"
#include "platform/SceneObject.h"

namespace wf {

// The component on the ground object: each frame it takes the surface the AR engine
// offers (or only ground below the phone), moves the ground object onto it, turns it to
// the surface's orientation and, with deformToSurface, rebuilds its mesh and mesh
// collider from the surface's mesh. The ground stays hidden until then unless
// displayImmediately is set.
class XRSurfaceController : public Component {
  public:
    static constexpr float GROUND_DISTANCE_GUESS = 1.2f;
    static constexpr float MIN_GROUND_DISTANCE_FROM_PHONE = 0.5f;
    static constexpr float MIN_GROUND_CHANGE_DISTANCE = 0.2f;
    static constexpr float COMPATIBILITY_SURFACE_HALF_SIZE = 100.0f;

    bool deformToSurface = false;
    bool displayImmediately = false;
    bool groundOnly = false;
    bool lockToFirstSurface = true;
    Event<> onSurfaceReady;
    Event<> onSurfaceAttach;
    Event<> onSurfaceSwitch;

    // Read-only views of the working state, for diagnostics and run scripts.
    bool SurfaceFound() const { return surfaceFound; }
    // onSurfaceReady has fired since the last (re)start.
    bool SurfaceReady() const { return surfaceReady_; }
    // How often each event has fired since the component was made (run scripts read
    // these instead of binding listeners before the first frame).
    int ReadyCount() const { return readyCount_; }
    int AttachCount() const { return attachCount_; }
    int SwitchCount() const { return switchCount_; }
    bool Hidden() const { return hidden; }
    int64_t SurfaceId() const { return surfaceId; }
    float GroundHeightGuess() const { return groundHeightGuess; }
    const MeshPtr& WorkingMesh() const { return deformMesh; }

    // Rebuilds the working mesh from a surface mesh given in scene coordinates: the
    // vertices in the ground object's local coordinates, the surface's normals and
    // triangles, texture coordinates (x, z) of the converted vertices.
    void DeformMesh(const Mesh& mesh);
    // The mean vertex position, summed in double precision; NaN for a mesh without
    // vertices.
    static glm::vec3 GetVertexCenter(const Mesh& mesh);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void Initialize();
    void InitializeForFixedSurfaces();
    void UpdateForDisplayImmediatelyGroundOnly();
    bool UpdateSurface();
    void SetHidden(bool hide);
    void SetHeight(float h);
    bool IsValidGroundSurface(const XRSurface& surface) const;
    float CameraHeight() const;
    void Fire(const Event<>& event);

    XREngineRef xr;
    bool surfaceFound = false;
    float groundHeightGuess = 0.0f;
    Ref<MeshHolder> meshFilter;
    Ref<MeshCollider> meshCollider;
    MeshPtr deformMesh;
    int64_t surfaceId = std::numeric_limits<int64_t>::min();
    std::map<int64_t, glm::vec3> centerMap;
    bool initialized = false;
    glm::quat originalRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool hidden = false;
    std::vector<Ref<SceneObject>> hiddenChildren;
    std::vector<Ref<Collider>> hiddenColliders;
    std::vector<Ref<Renderer>> hiddenRenderers;
    bool rotatePlaneWithDetectedNormal = true;
    bool surfaceReady_ = false;
    int readyCount_ = 0;
    int attachCount_ = 0;
    int switchCount_ = 0;
    // What DeformMesh copied last: triangles and normals that have not changed since
    // (on either side) are not copied again.
    uint64_t copiedTrianglesFrom_ = 0;
    uint64_t copiedTrianglesTo_ = 0;
    uint64_t copiedNormalsFrom_ = 0;
    uint64_t copiedNormalsTo_ = 0;
};

}  // namespace wf
