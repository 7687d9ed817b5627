/*
 * Places its object on a surface the AR engine detects and can shape a working mesh like it.
 * OnEnable finds the engine, and the first OnUpdate with an engine that is switched on runs
 * Initialize. After that each frame takes one of three routes: nothing more for fixed surfaces
 * shown immediately, a height change only for ground shown immediately, or UpdateSurface, which
 * follows the active surface. centerMap keeps one centre per surface id, and surfaceId and
 * surfaceFound tell which surface the object is on. The object must be moved and turned before
 * DeformMesh, which converts into its local space.
 */
#include "ar/XRSurfaceController.h"

#include <cmath>

#include "ar/VertexKernels.h"
#include "ar/XRSession.h"
#include "platform/Camera.h"
#include "platform/Engine.h"

namespace wf {

void XRSurfaceController::OnEnable() {
    originalRotation_ = Owner().LocalRotation();
    centerMap.clear();
    // Emptied first: if Find throws, no earlier engine is left in xr and OnUpdate does nothing.
    xr = nullptr;
    xr = &XRSession::Find(GetEngine());
}

void XRSurfaceController::OnDisable() {
    // Makes the next OnUpdate after enabling run Initialize again, which also gets a new working
    // mesh.
    initialized = false;
    if (deformMesh) {
        // The working mesh belongs to this component: take it back from the holder and
        // the collider so nothing draws or hits a mesh that is no longer kept up.
        if (MeshHolder* holder = meshFilter.Get();
            holder != nullptr && holder->mesh == deformMesh) {
            holder->mesh = nullptr;
        }
        if (MeshCollider* collider = meshCollider.Get();
            collider != nullptr && collider->GetMesh() == deformMesh) {
            collider->SetMesh(nullptr);
        }
        deformMesh = nullptr;
    }
}

void XRSurfaceController::OnUpdate() {
    if (xr.Refresh(GetEngine())) {
        initialized = false;  // a new engine: set it up as the old one was
    }
    if (xr == nullptr || xr->IsDisabled()) {
        return;
    }
    if (!initialized) {
        Initialize();
    }
    const XRCapabilities caps = xr->GetCapabilities();
    // Initialize has already placed the fixed quad, so there is nothing to follow.
    if (displayImmediately && caps.IsSurfaceEstimationFixedSurfaces()) {
        return;
    }
    if (groundOnly && displayImmediately) {
        UpdateForDisplayImmediatelyGroundOnly();
        return;
    }
    // True means UpdateSurface has just moved and deformed the object. Otherwise the surface in
    // use is brought up to date below, since its centre and its mesh may have changed without a
    // switch.
    if (UpdateSurface() || !surfaceFound) {
        return;
    }
    if (const auto it = centerMap.find(surfaceId); it != centerMap.end()) {
        Owner().SetWorldPosition(it->second);
    }
    if (deformToSurface) {
        // An id the engine forgot gives NO_SURFACE, which has no mesh: keep the last shape.
        const XRSurface surface = xr->GetSurface(surfaceId);
        if (surface.mesh) {
            DeformMesh(*surface.mesh);
        }
    }
}

void XRSurfaceController::Initialize() {
    // Set before the work, so an exception further down does not make the next frame repeat the
    // set-up.
    initialized = true;
    surfaceFound = false;
    surfaceReady_ = false;
    meshFilter = Owner().GetComponent<MeshHolder>();
    meshCollider = Owner().GetComponent<MeshCollider>();
    if (deformToSurface) {
        if (!meshFilter) {
            meshFilter = Owner().AddComponent<MeshHolder>();
        }
        deformMesh = meshFilter->OwnMesh();
        if (meshCollider) {
            meshCollider->SetMesh(deformMesh);
        }
    }
    const XRCapabilities caps = xr->GetCapabilities();
    if (displayImmediately && caps.IsSurfaceEstimationFixedSurfaces()) {
        InitializeForFixedSurfaces();
        return;
    }
    if (groundOnly) {
        // This is only a starting height. When the object is shown immediately, the first
        // acceptable ground surface replaces it, whether higher or lower.
        groundHeightGuess = caps.IsPositionTrackingRotationAndPositionNoScale()
                                ? 0.0f
                                : CameraHeight() - GROUND_DISTANCE_GUESS;
        SetHeight(groundHeightGuess);
    }
    // An object shown immediately is ready at its starting place. Otherwise it stays hidden until
    // UpdateSurface accepts a surface, and onSurfaceReady waits for that too.
    if (displayImmediately) {
        Fire(onSurfaceReady);
    } else {
        SetHidden(true);
    }
}

void XRSurfaceController::InitializeForFixedSurfaces() {
    surfaceFound = true;
    SetHidden(false);
    SetHeight(0.0f);
    // The quad stands in for a detected surface. Its two triangles share the diagonal from corner
    // 0 to corner 2, and their order makes the cross product of the edges from the first corner
    // point to +y, like the normals. The texture coordinates come from the vertices, so they are
    // set after them.
    if (deformToSurface && deformMesh) {
        constexpr float h = COMPATIBILITY_SURFACE_HALF_SIZE;
        deformMesh->Clear();
        deformMesh->SetVertices({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}});
        deformMesh->SetTriangles({0, 2, 1, 0, 3, 2});
        deformMesh->SetUVsFromXZ();
        deformMesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 1, 0)));
        if (meshCollider) {
            meshCollider->SetMesh(deformMesh);
        }
    }
    // No attach event follows here, because the object is not put on a surface of the engine.
    Fire(onSurfaceReady);
}

bool XRSurfaceController::UpdateSurface() {
    const int64_t key = xr->GetActiveSurface();
    const XRSurface surface = xr->GetSurface(key);
    // A surface without vertices has no place to move to (its centre is not a number).
    if (!surface.mesh || surface.mesh->VertexCount() == 0) {
        return false;
    }
    const Mesh& mesh = *surface.mesh;
    // This comes before the checks that return early, so the stored centre is also refined for the
    // surface already in use. OnUpdate then moves the object to it.
    if (const auto it = centerMap.find(key); it != centerMap.end() && mesh.VertexCount() >= 3) {
        // Keep the stored centre's place within the plane, follow the plane along its
        // normal: the engine's mesh centre wanders as the surface grows.
        const glm::vec3 c = GetVertexCenter(mesh);
        const glm::vec3 s = it->second;
        const auto& v = mesh.Vertices();
        const glm::vec3 cross = glm::cross(v[0] - v[1], v[0] - v[2]);
        const float len = glm::length(cross);
        // Vertices on one line, or in one point, have a zero cross product and so no normal; the
        // stored centre then stays as it was.
        if (len > 0.0f && std::isfinite(len)) {
            const glm::vec3 n = cross / len;
            // Only the part of c - s along n is added. With s (1, 0, 2), c (3, 0.5, 4) and n (0,
            // 1, 0) the result is (1, 0.5, 2). As n is used twice, it does not matter which way it
            // points.
            const glm::vec3 refined = s + n * glm::dot(c - s, n);
            if (std::isfinite(refined.x) && std::isfinite(refined.y) && std::isfinite(refined.z)) {
                it->second = refined;
            }
        }
    }
    if (key == surfaceId) {
        return false;
    }
    if (groundOnly && !IsValidGroundSurface(surface)) {
        return false;
    }
    // With lockToFirstSurface the first accepted surface stays in use, whatever the engine offers
    // later.
    if (surfaceFound && lockToFirstSurface) {
        return false;
    }
    // A surface used before keeps its stored centre, so going from one surface to another and back
    // does not take the place from the mesh centre again.
    if (!centerMap.count(key)) {
        const glm::vec3 c = GetVertexCenter(mesh);
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
            return false;
        }
        centerMap[key] = c;
    }
    // Both are read before the changes below: surfaceFound is about to become true, and the choice
    // of events needs its old value.
    const bool wasImmediate = displayImmediately;
    const bool hadSurface = surfaceFound;
    SetHidden(false);
    Owner().SetWorldPosition(centerMap[key]);
    surfaceId = key;
    surfaceFound = true;
    if (rotatePlaneWithDetectedNormal) {
        const glm::quat turn =
            IsUsableRotation(surface.rotation) ? surface.rotation : glm::quat(1, 0, 0, 0);
        // Built on the rotation saved in OnEnable, not the current one, so turns do not add up
        // from switch to switch. An unusable rotation counts as no turn.
        Owner().SetLocalRotation(originalRotation_ * turn);
    }
    if (deformToSurface) {
        DeformMesh(mesh);
    }
    // The first surface fires ready and then attach, or attach alone when Initialize has already
    // fired ready. Each later surface fires only switch.
    if (!wasImmediate && !hadSurface) {
        Fire(onSurfaceReady);
    }
    Fire(hadSurface ? onSurfaceSwitch : onSurfaceAttach);
    return true;
}

bool XRSurfaceController::IsValidGroundSurface(const XRSurface& surface) const {
    if (surface.type != XRSurface::Type::HORIZONTAL_PLANE || !surface.mesh) {
        return false;
    }
    const float y = GetVertexCenter(*surface.mesh).y;
    // Written as a negated "less than" so that a NaN height, which an empty mesh gives, is refused
    // as well.
    if (!(y < CameraHeight() - MIN_GROUND_DISTANCE_FROM_PHONE)) {
        return false;
    }
    if (surfaceFound) {
        const auto it = centerMap.find(surfaceId);
        // Once on a surface, the object changes only to one that is lower by more than the
        // minimum. From a height of -1.0 to -1.2 the drop is 0.2, and that is what is compared; a
        // higher surface gives a negative drop and is refused.
        return it != centerMap.end() && it->second.y - y > MIN_GROUND_CHANGE_DISTANCE;
    }
    return true;
}

void XRSurfaceController::UpdateForDisplayImmediatelyGroundOnly() {
    const XRSurface surface = xr->GetSurface(xr->GetActiveSurface());
    if (surface == XRSurface::NO_SURFACE || surface.type != XRSurface::Type::HORIZONTAL_PLANE ||
        !surface.mesh) {
        return;
    }
    const float y = GetVertexCenter(*surface.mesh).y;
    // After the first surface the ground can only sink: with a guess of -1.4, a height of -1.3 is
    // ignored and -1.5 is taken. The first one need only be far enough below the camera. A NaN
    // height fails both comparisons.
    if (surfaceFound) {
        if (y < groundHeightGuess) {
            groundHeightGuess = y;
            SetHeight(y);
        }
    } else if (y < CameraHeight() - MIN_GROUND_DISTANCE_FROM_PHONE) {
        groundHeightGuess = y;
        SetHeight(y);
        Fire(onSurfaceAttach);
        surfaceFound = true;
    }
}

void XRSurfaceController::DeformMesh(const Mesh& mesh) {
    if (!deformMesh) {
        return;
    }
    // The result equals clearing the working mesh and setting vertices, normals, texture
    // coordinates and triangles anew; it is filled in place instead, so the vectors keep
    // their memory from frame to frame and unchanged topology is not copied again. The
    // texture coordinates, each vertex's (x, z), follow the vertices in the mesh itself.
    const glm::mat4 m = Owner().WorldToLocalMatrix();
    const size_t n = mesh.Vertices().size();
    auto& vertices = deformMesh->EditVertices();
    vertices.resize(n);
    // Taking element 0 of an empty vector is undefined, so an empty mesh skips the kernel.
    if (n != 0) {
        // glm stores matrices by column, so these are the three axis columns and then the
        // translation. The bottom row is left out, as an affine matrix has 0, 0, 0, 1 there.
        const VertexKernels::Affine a{m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2],
                                      m[2][0], m[2][1], m[2][2], m[3][0], m[3][1], m[3][2]};
        VertexKernels::Chosen().transform(a, &mesh.Vertices()[0].x, &vertices[0].x, n);
    }
    deformMesh->SetUVsFromXZ();
    // Two stamps are compared: the first shows that the source changed, the second that something
    // else wrote to the working mesh. The second is stored after the copy, so that this write is
    // not taken for a foreign one in the next frame.
    if (copiedNormalsFrom_ != mesh.NormalsStamp() ||
        copiedNormalsTo_ != deformMesh->NormalsStamp()) {
        deformMesh->EditNormals().assign(mesh.Normals().begin(), mesh.Normals().end());
        copiedNormalsFrom_ = mesh.NormalsStamp();
        copiedNormalsTo_ = deformMesh->NormalsStamp();
    }
    if (copiedTrianglesFrom_ != mesh.TrianglesStamp() ||
        copiedTrianglesTo_ != deformMesh->TrianglesStamp()) {
        deformMesh->EditTriangles().assign(mesh.Triangles().begin(), mesh.Triangles().end());
        copiedTrianglesFrom_ = mesh.TrianglesStamp();
        copiedTrianglesTo_ = deformMesh->TrianglesStamp();
    }
    // Gives the collider the working mesh again if it holds another one.
    if (MeshCollider* collider = meshCollider.Get();
        collider != nullptr && collider->GetMesh() != deformMesh) {
        collider->SetMesh(deformMesh);
    }
}

glm::vec3 XRSurfaceController::GetVertexCenter(const Mesh& mesh) {
    const auto& v = mesh.Vertices();
    const size_t n = v.size();
    // Four running sums per axis keep the additions independent of each other (a single
    // chain of double additions waits on itself); they are added up at the end.
    double s[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // The kernel takes whole groups of four vertices and the loop takes the rest: of 10 vertices,
    // 2 blocks cover 8, and the loop adds numbers 8 and 9 to the first sum of each axis.
    const size_t blocks = n / 4;
    if (blocks != 0) {
        VertexKernels::Chosen().sum(&v[0].x, blocks, s);
    }
    for (size_t i = 4 * blocks; i < n; ++i) {
        s[0][0] += v[i].x;
        s[1][0] += v[i].y;
        s[2][0] += v[i].z;
    }
    const double x = (s[0][0] + s[0][1]) + (s[0][2] + s[0][3]);
    const double y = (s[1][0] + s[1][1]) + (s[1][2] + s[1][3]);
    const double z = (s[2][0] + s[2][1]) + (s[2][2] + s[2][3]);
    // 1/0 is infinity and 0 × infinity is NaN: an empty mesh gives NaN, as it should.
    const double inv = 1.0 / static_cast<double>(n);
    return {static_cast<float>(x * inv), static_cast<float>(y * inv), static_cast<float>(z * inv)};
}

void XRSurfaceController::SetHeight(float h) {
    glm::vec3 p = Owner().WorldPosition();
    p.y = h;
    Owner().SetWorldPosition(p);
}

void XRSurfaceController::SetHidden(bool hide) {
    // Without this check a call that changes nothing would still walk the lists and run the
    // switching code each time.
    if (hide == hidden) {
        return;
    }
    if (hide) {
        // Copies: hiding runs other components' hooks, which may change these lists.
        const auto children = Owner().Children();
        for (const auto& child : children) {
            // Only what is on now is switched off and remembered, so a child, collider or renderer
            // that was off before stays off when the object is shown again. The object itself is
            // not hidden.
            if (child->ShownSelf()) {
                child->Hide();
                hiddenChildren.emplace_back(child);
            }
        }
        const auto components = Owner().Components();
        for (const auto& c : components) {
            if (auto* collider = dynamic_cast<Collider*>(c.get());
                collider && collider->Enabled()) {
                collider->SetEnabled(false);
                hiddenColliders.emplace_back(*collider);
            } else if (auto* renderer = dynamic_cast<Renderer*>(c.get());
                       renderer && renderer->Enabled()) {
                renderer->SetEnabled(false);
                hiddenRenderers.emplace_back(*renderer);
            }
        }
        hidden = true;
        return;
    }
    // Anything destroyed while hidden gives a null Get and is skipped.
    for (const auto& child : hiddenChildren) {
        if (SceneObject* o = child.Get()) {
            o->Show();
        }
    }
    for (const auto& collider : hiddenColliders) {
        if (Collider* c = collider.Get()) {
            c->SetEnabled(true);
        }
    }
    for (const auto& renderer : hiddenRenderers) {
        if (Renderer* r = renderer.Get()) {
            r->SetEnabled(true);
        }
    }
    hiddenChildren.clear();
    hiddenColliders.clear();
    hiddenRenderers.clear();
    hidden = false;
}

float XRSurfaceController::CameraHeight() const {
    return Camera::RequireMain(GetEngine()).Owner().WorldPosition().y;
}

void XRSurfaceController::Fire(const Event<>& event) {
    // Events are told apart by address, so callers must pass the member itself; a copy would be
    // invoked but not counted. The counts change before Invoke, so they are up to date when
    // listeners run.
    if (&event == &onSurfaceReady) {
        surfaceReady_ = true;
        ++readyCount_;
    } else if (&event == &onSurfaceAttach) {
        ++attachCount_;
    } else if (&event == &onSurfaceSwitch) {
        ++switchCount_;
    }
    event.Invoke(GetEngine().GetLog());
}

}  // namespace wf
