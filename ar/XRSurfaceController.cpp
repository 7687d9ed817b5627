#include "ar/XRSurfaceController.h"

#include <cmath>

#include "ar/XRSession.h"
#include "platform/Camera.h"
#include "platform/Engine.h"

namespace wf {

void XRSurfaceController::OnEnable() {
    originalRotation_ = Owner().LocalRotation();
    centerMap.clear();
    xr = nullptr;
    xr = &XRSession::Find(GetEngine());
}

void XRSurfaceController::OnDisable() {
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
    if (xr == nullptr || xr->IsDisabled()) {
        return;
    }
    if (!initialized) {
        Initialize();
    }
    const XRCapabilities caps = xr->GetCapabilities();
    if (displayImmediately && caps.IsSurfaceEstimationFixedSurfaces()) {
        return;
    }
    if (groundOnly && displayImmediately) {
        UpdateForDisplayImmediatelyGroundOnly();
        return;
    }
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
        groundHeightGuess = caps.IsPositionTrackingRotationAndPositionNoScale()
                                ? 0.0f
                                : CameraHeight() - GROUND_DISTANCE_GUESS;
        SetHeight(groundHeightGuess);
    }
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
    if (deformToSurface && deformMesh) {
        constexpr float h = COMPATIBILITY_SURFACE_HALF_SIZE;
        deformMesh->Clear();
        const std::vector<glm::vec3> vertices = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
        std::vector<glm::vec2> uvs;
        for (const auto& v : vertices) {
            uvs.emplace_back(v.x, v.z);
        }
        deformMesh->SetVertices(vertices);
        deformMesh->SetTriangles({0, 2, 1, 0, 3, 2});
        deformMesh->SetUVs(std::move(uvs));
        deformMesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 1, 0)));
        if (meshCollider) {
            meshCollider->SetMesh(deformMesh);
        }
    }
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
    if (const auto it = centerMap.find(key); it != centerMap.end() && mesh.VertexCount() >= 3) {
        // Keep the stored centre's place within the plane, follow the plane along its
        // normal: the engine's mesh centre wanders as the surface grows.
        const glm::vec3 c = GetVertexCenter(mesh);
        const glm::vec3 s = it->second;
        const auto& v = mesh.Vertices();
        const glm::vec3 cross = glm::cross(v[0] - v[1], v[0] - v[2]);
        const float len = glm::length(cross);
        if (len > 0.0f && std::isfinite(len)) {
            const glm::vec3 n = cross / len;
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
    if (surfaceFound && lockToFirstSurface) {
        return false;
    }
    if (!centerMap.count(key)) {
        const glm::vec3 c = GetVertexCenter(mesh);
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
            return false;
        }
        centerMap[key] = c;
    }
    const bool wasImmediate = displayImmediately;
    const bool hadSurface = surfaceFound;
    SetHidden(false);
    Owner().SetWorldPosition(centerMap[key]);
    surfaceId = key;
    surfaceFound = true;
    if (rotatePlaneWithDetectedNormal) {
        const glm::quat turn =
            IsUsableRotation(surface.rotation) ? surface.rotation : glm::quat(1, 0, 0, 0);
        Owner().SetLocalRotation(originalRotation_ * turn);
    }
    if (deformToSurface) {
        DeformMesh(mesh);
    }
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
    if (!(y < CameraHeight() - MIN_GROUND_DISTANCE_FROM_PHONE)) {
        return false;
    }
    if (surfaceFound) {
        const auto it = centerMap.find(surfaceId);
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
    // their memory from frame to frame and unchanged topology is not copied again.
    const glm::mat4 m = glm::inverse(Owner().WorldMatrix());
    const size_t n = mesh.Vertices().size();
    auto& vertices = deformMesh->EditVertices();
    auto& uvs = deformMesh->EditUVs();
    vertices.resize(n);
    uvs.resize(n);
    // Plain float arithmetic over the packed arrays, so that the compiler can keep the
    // matrix in registers and vectorise: this runs for every vertex on every frame.
    const float* __restrict src = n != 0 ? &mesh.Vertices()[0].x : nullptr;
    float* __restrict dst = n != 0 ? &vertices[0].x : nullptr;
    float* __restrict uv = n != 0 ? &uvs[0].x : nullptr;
    const float m00 = m[0][0], m01 = m[0][1], m02 = m[0][2];
    const float m10 = m[1][0], m11 = m[1][1], m12 = m[1][2];
    const float m20 = m[2][0], m21 = m[2][1], m22 = m[2][2];
    const float tx = m[3][0], ty = m[3][1], tz = m[3][2];
    for (size_t i = 0; i < n; ++i) {
        const float x = src[3 * i];
        const float y = src[3 * i + 1];
        const float z = src[3 * i + 2];
        const float lx = m00 * x + m10 * y + m20 * z + tx;
        const float lz = m02 * x + m12 * y + m22 * z + tz;
        dst[3 * i] = lx;
        dst[3 * i + 1] = m01 * x + m11 * y + m21 * z + ty;
        dst[3 * i + 2] = lz;
        uv[2 * i] = lx;
        uv[2 * i + 1] = lz;
    }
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
    if (meshCollider) {
        meshCollider->SetMesh(deformMesh);
    }
}

glm::vec3 XRSurfaceController::GetVertexCenter(const Mesh& mesh) {
    const auto& v = mesh.Vertices();
    const size_t n = v.size();
    // Four running sums per axis keep the additions independent of each other (a single
    // chain of double additions waits on itself); they are added up at the end.
    double sx[4] = {0, 0, 0, 0};
    double sy[4] = {0, 0, 0, 0};
    double sz[4] = {0, 0, 0, 0};
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (size_t k = 0; k < 4; ++k) {
            sx[k] += v[i + k].x;
            sy[k] += v[i + k].y;
            sz[k] += v[i + k].z;
        }
    }
    for (; i < n; ++i) {
        sx[0] += v[i].x;
        sy[0] += v[i].y;
        sz[0] += v[i].z;
    }
    const double x = (sx[0] + sx[1]) + (sx[2] + sx[3]);
    const double y = (sy[0] + sy[1]) + (sy[2] + sy[3]);
    const double z = (sz[0] + sz[1]) + (sz[2] + sz[3]);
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
    if (hide == hidden) {
        return;
    }
    if (hide) {
        // Copies: hiding runs other components' hooks, which may change these lists.
        const auto children = Owner().Children();
        for (const auto& child : children) {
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
