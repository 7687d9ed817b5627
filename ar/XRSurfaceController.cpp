#include "ar/XRSurfaceController.h"

#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

namespace {

// The affine part of a placement: local = m0 * x + m1 * y + m2 * z + t, each sum formed
// left to right so that every path below rounds exactly alike.
struct Affine {
    float m00, m01, m02, m10, m11, m12, m20, m21, m22, tx, ty, tz;
};

// One vertex at a time; also the tail of the vector paths.
void TransformScalar(const Affine& a, const float* __restrict src, float* __restrict dst,
                     float* __restrict uv, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float x = src[3 * i];
        const float y = src[3 * i + 1];
        const float z = src[3 * i + 2];
        const float lx = a.m00 * x + a.m10 * y + a.m20 * z + a.tx;
        const float lz = a.m02 * x + a.m12 * y + a.m22 * z + a.tz;
        dst[3 * i] = lx;
        dst[3 * i + 1] = a.m01 * x + a.m11 * y + a.m21 * z + a.ty;
        dst[3 * i + 2] = lz;
        uv[2 * i] = lx;
        uv[2 * i + 1] = lz;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Vertices are packed x, y, z. Both vector paths regroup them into one register of x, one
// of y and one of z, do the same multiplications and additions in the same order as the
// scalar path (no fused multiply-add, so results are bit for bit the same), and pack the
// results back. They are spelt out because the compiler's own vectorisation of the
// three-float stride spends most of its time shuffling.

#define WF_SHUFFLE(a, b, z, y, x, w) _mm_shuffle_ps(a, b, _MM_SHUFFLE(z, y, x, w))

// Four vertices per step, SSE2 (every x86-64).
void TransformSse2(const Affine& a, const float* __restrict src, float* __restrict dst,
                   float* __restrict uv, size_t n) {
    const __m128 m00 = _mm_set1_ps(a.m00), m01 = _mm_set1_ps(a.m01), m02 = _mm_set1_ps(a.m02);
    const __m128 m10 = _mm_set1_ps(a.m10), m11 = _mm_set1_ps(a.m11), m12 = _mm_set1_ps(a.m12);
    const __m128 m20 = _mm_set1_ps(a.m20), m21 = _mm_set1_ps(a.m21), m22 = _mm_set1_ps(a.m22);
    const __m128 tx = _mm_set1_ps(a.tx), ty = _mm_set1_ps(a.ty), tz = _mm_set1_ps(a.tz);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const float* s = src + 3 * i;
        // A = x0 y0 z0 x1, B = y1 z1 x2 y2, C = z2 x3 y3 z3.
        const __m128 A = _mm_loadu_ps(s);
        const __m128 B = _mm_loadu_ps(s + 4);
        const __m128 C = _mm_loadu_ps(s + 8);
        const __m128 x = WF_SHUFFLE(A, WF_SHUFFLE(B, C, 1, 1, 2, 2), 2, 0, 3, 0);
        const __m128 y =
            WF_SHUFFLE(WF_SHUFFLE(A, B, 0, 0, 1, 1), WF_SHUFFLE(B, C, 2, 2, 3, 3), 2, 0, 2, 0);
        const __m128 z = WF_SHUFFLE(WF_SHUFFLE(A, B, 1, 1, 2, 2), C, 3, 0, 2, 0);
        const __m128 lx = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(m00, x), _mm_mul_ps(m10, y)), _mm_mul_ps(m20, z)), tx);
        const __m128 ly = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(m01, x), _mm_mul_ps(m11, y)), _mm_mul_ps(m21, z)), ty);
        const __m128 lz = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(m02, x), _mm_mul_ps(m12, y)), _mm_mul_ps(m22, z)), tz);
        float* d = dst + 3 * i;
        _mm_storeu_ps(d, WF_SHUFFLE(WF_SHUFFLE(lx, ly, 0, 0, 0, 0), WF_SHUFFLE(lz, lx, 1, 1, 0, 0),
                                    2, 0, 2, 0));
        _mm_storeu_ps(d + 4, WF_SHUFFLE(WF_SHUFFLE(ly, lz, 1, 1, 1, 1),
                                        WF_SHUFFLE(lx, ly, 2, 2, 2, 2), 2, 0, 2, 0));
        _mm_storeu_ps(d + 8, WF_SHUFFLE(WF_SHUFFLE(lz, lx, 3, 3, 2, 2),
                                        WF_SHUFFLE(ly, lz, 3, 3, 3, 3), 2, 0, 2, 0));
        _mm_storeu_ps(uv + 2 * i, _mm_unpacklo_ps(lx, lz));
        _mm_storeu_ps(uv + 2 * i + 4, _mm_unpackhi_ps(lx, lz));
    }
    TransformScalar(a, src + 3 * i, dst + 3 * i, uv + 2 * i, n - i);
}

#undef WF_SHUFFLE

// Eight vertices per step, AVX2. Blends of the three loaded registers give x, y and z in
// the vertex order 0 3 6 1 4 7 2 5 (y and z one and two lanes further on, which one
// permutation each puts right); the results go back the same way.
__attribute__((target("avx2"))) void TransformAvx2(const Affine& a, const float* __restrict src,
                                                   float* __restrict dst, float* __restrict uv,
                                                   size_t n) {
    const __m256 m00 = _mm256_set1_ps(a.m00), m01 = _mm256_set1_ps(a.m01);
    const __m256 m02 = _mm256_set1_ps(a.m02), m10 = _mm256_set1_ps(a.m10);
    const __m256 m11 = _mm256_set1_ps(a.m11), m12 = _mm256_set1_ps(a.m12);
    const __m256 m20 = _mm256_set1_ps(a.m20), m21 = _mm256_set1_ps(a.m21);
    const __m256 m22 = _mm256_set1_ps(a.m22), tx = _mm256_set1_ps(a.tx);
    const __m256 ty = _mm256_set1_ps(a.ty), tz = _mm256_set1_ps(a.tz);
    const __m256i left1 = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0);
    const __m256i left2 = _mm256_setr_epi32(2, 3, 4, 5, 6, 7, 0, 1);
    const __m256i right1 = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    const __m256i right2 = _mm256_setr_epi32(6, 7, 0, 1, 2, 3, 4, 5);
    const __m256i uvFirst = _mm256_setr_epi32(0, 0, 3, 3, 6, 6, 1, 1);   // vertices 0-3
    const __m256i uvSecond = _mm256_setr_epi32(4, 4, 7, 7, 2, 2, 5, 5);  // vertices 4-7
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const float* s = src + 3 * i;
        const __m256 A = _mm256_loadu_ps(s);
        const __m256 B = _mm256_loadu_ps(s + 8);
        const __m256 C = _mm256_loadu_ps(s + 16);
        const __m256 x = _mm256_blend_ps(_mm256_blend_ps(A, B, 0x92), C, 0x24);
        const __m256 y =
            _mm256_permutevar8x32_ps(_mm256_blend_ps(_mm256_blend_ps(A, B, 0x24), C, 0x49), left1);
        const __m256 z =
            _mm256_permutevar8x32_ps(_mm256_blend_ps(_mm256_blend_ps(A, B, 0x49), C, 0x92), left2);
        const __m256 lx =
            _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m00, x), _mm256_mul_ps(m10, y)),
                                        _mm256_mul_ps(m20, z)),
                          tx);
        const __m256 ly =
            _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m01, x), _mm256_mul_ps(m11, y)),
                                        _mm256_mul_ps(m21, z)),
                          ty);
        const __m256 lz =
            _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m02, x), _mm256_mul_ps(m12, y)),
                                        _mm256_mul_ps(m22, z)),
                          tz);
        const __m256 ly2 = _mm256_permutevar8x32_ps(ly, right1);
        const __m256 lz2 = _mm256_permutevar8x32_ps(lz, right2);
        float* d = dst + 3 * i;
        _mm256_storeu_ps(d, _mm256_blend_ps(_mm256_blend_ps(lx, ly2, 0x92), lz2, 0x24));
        _mm256_storeu_ps(d + 8, _mm256_blend_ps(_mm256_blend_ps(lx, ly2, 0x24), lz2, 0x49));
        _mm256_storeu_ps(d + 16, _mm256_blend_ps(_mm256_blend_ps(lx, ly2, 0x49), lz2, 0x92));
        _mm256_storeu_ps(uv + 2 * i, _mm256_blend_ps(_mm256_permutevar8x32_ps(lx, uvFirst),
                                                     _mm256_permutevar8x32_ps(lz, uvFirst), 0xAA));
        _mm256_storeu_ps(uv + 2 * i + 8,
                         _mm256_blend_ps(_mm256_permutevar8x32_ps(lx, uvSecond),
                                         _mm256_permutevar8x32_ps(lz, uvSecond), 0xAA));
    }
    TransformScalar(a, src + 3 * i, dst + 3 * i, uv + 2 * i, n - i);
}

// Sums of the packed x, y, z stream in twelve double lanes: lane j of a block of twelve
// floats is component j % 3 of vertex j / 3 of each group of four, which are exactly the
// four running sums per axis of the scalar path. Returns them in sums[axis][k].
void SumLanesSse2(const float* src, size_t blocks, double sums[3][4]) {
    __m128d acc[6] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(),
                      _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    for (size_t b = 0; b < blocks; ++b) {
        const float* s = src + 12 * b;
        for (int k = 0; k < 6; ++k) {
            const __m128 two =
                _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(s + 2 * k)));
            acc[k] = _mm_add_pd(acc[k], _mm_cvtps_pd(two));
        }
    }
    alignas(16) double lanes[12];
    for (int k = 0; k < 6; ++k) {
        _mm_store_pd(lanes + 2 * k, acc[k]);
    }
    for (int j = 0; j < 12; ++j) {
        sums[j % 3][j / 3] = lanes[j];
    }
}

__attribute__((target("avx2"))) void SumLanesAvx2(const float* src, size_t blocks,
                                                  double sums[3][4]) {
    __m256d acc0 = _mm256_setzero_pd();
    __m256d acc1 = _mm256_setzero_pd();
    __m256d acc2 = _mm256_setzero_pd();
    for (size_t b = 0; b < blocks; ++b) {
        const float* s = src + 12 * b;
        acc0 = _mm256_add_pd(acc0, _mm256_cvtps_pd(_mm_loadu_ps(s)));
        acc1 = _mm256_add_pd(acc1, _mm256_cvtps_pd(_mm_loadu_ps(s + 4)));
        acc2 = _mm256_add_pd(acc2, _mm256_cvtps_pd(_mm_loadu_ps(s + 8)));
    }
    alignas(32) double lanes[12];
    _mm256_store_pd(lanes, acc0);
    _mm256_store_pd(lanes + 4, acc1);
    _mm256_store_pd(lanes + 8, acc2);
    for (int j = 0; j < 12; ++j) {
        sums[j % 3][j / 3] = lanes[j];
    }
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void Transform(const Affine& a, const float* src, float* dst, float* uv, size_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2()) {
        TransformAvx2(a, src, dst, uv, n);
    } else {
        TransformSse2(a, src, dst, uv, n);
    }
#else
    TransformScalar(a, src, dst, uv, n);
#endif
}

// The four running sums per axis over whole groups of four vertices.
void SumLanes(const float* src, size_t blocks, double sums[3][4]) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2()) {
        SumLanesAvx2(src, blocks, sums);
    } else {
        SumLanesSse2(src, blocks, sums);
    }
#else
    for (int axis = 0; axis < 3; ++axis) {
        for (int k = 0; k < 4; ++k) {
            sums[axis][k] = 0.0;
        }
    }
    for (size_t b = 0; b < blocks; ++b) {
        for (int j = 0; j < 12; ++j) {
            sums[j % 3][j / 3] += src[12 * b + j];
        }
    }
#endif
}

}  // namespace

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
    if (n != 0) {
        const Affine a{m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2],
                       m[2][0], m[2][1], m[2][2], m[3][0], m[3][1], m[3][2]};
        Transform(a, &mesh.Vertices()[0].x, &vertices[0].x, &uvs[0].x, n);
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
    double s[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    const size_t blocks = n / 4;
    if (blocks != 0) {
        SumLanes(&v[0].x, blocks, s);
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
