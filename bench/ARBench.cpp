// The AR hot paths: the ground mesh rebuilt every frame, its centre, the wireframe
// visualiser, a tap's ray against the ground and the feature-point markers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ar/MeshVisualizer.h"
#include "ar/WorldPointsRenderer.h"
#include "ar/XRSession.h"
#include "ar/XRSurfaceController.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/MeshCollider.h"
#include "platform/Physics.h"

namespace wf {
namespace {

// An AR engine with nothing to report: the components only need one to start.
class QuietXREngine : public XREngine {
  public:
    bool IsDisabled() const override { return false; }
    XRCapabilities GetCapabilities() const override { return {}; }
    int64_t GetActiveSurface() const override { return 0; }
    XRSurface GetSurface(int64_t) const override { return XRSurface::NO_SURFACE; }
    std::vector<XRWorldPoint> GetWorldPoints() const override { return {}; }
    void SetupCamera(Camera*, const glm::vec3&, const glm::quat&, float) override {}
    XRPose GetCameraPose() const override { return {}; }
    XRLightEstimate GetLightEstimate() const override { return {}; }
    void SetDetectionImages(std::map<std::string, XRDetectionImage>) override {}
    std::vector<XRDetectedImageTarget> GetDetectedTargets() const override { return {}; }
};

// A side × side grid of vertices 1 cm apart in the plane y = -1.2, centred on the y axis,
// two triangles per cell.
MeshPtr Grid(int side) {
    std::vector<glm::vec3> v;
    std::vector<glm::vec3> n;
    std::vector<int> t;
    const float half = static_cast<float>(side - 1) * 0.005f;
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            v.emplace_back(static_cast<float>(x) * 0.01f - half, -1.2f,
                           static_cast<float>(z) * 0.01f - half);
            n.emplace_back(0, 1, 0);
        }
    }
    for (int z = 0; z + 1 < side; ++z) {
        for (int x = 0; x + 1 < side; ++x) {
            const int a = z * side + x;
            t.insert(t.end(), {a, a + side + 1, a + 1, a, a + side, a + side + 1});
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetTriangles(std::move(t));
    return mesh;
}

int SideFor(int64_t vertices) {
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(vertices))));
}

// A live scene with an AR session, a main camera and a ground object.
struct ARScene {
    ARScene() {
        engine.GetLog().SetKeepEntries(false);
        SceneObject& session = engine.SceneRoot().AddChild("AR Session");
        session.SetTag("XRController");
        session.AddComponent<XRSession>().engine = &xr;
        SceneObject& camera = engine.SceneRoot().AddChild("Main Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<Camera>();
        camera.SetLocalEuler({90, 0, 0});
        ground = &engine.SceneRoot().AddChild("Ground");
        ground->SetWorldPosition({0.03f, -1.0f, 0.02f});
        ground->SetLocalEuler({0, 25, 0});
        ground->SetLayer(Layers::kSurface);
        ground->AddComponent<MeshCollider>();
        ground->SetShown(false);
        controller = &ground->AddComponent<XRSurfaceController>();
        controller->deformToSurface = true;
        ground->Show();
        engine.Step(1.0 / 30);  // the controller makes its working mesh
    }
    QuietXREngine xr;
    Engine engine;
    SceneObject* ground = nullptr;
    XRSurfaceController* controller = nullptr;
};

// Baseline: a plain copy of the same vertex data into a buffer that is already there.
// The copy starts half a page away from the source's place within its page: when the two
// lie a few bytes apart modulo 4 KiB, the C library's copy runs up to thirty times slower
// (the processor takes its stores for the loads that follow), which made this baseline
// jump from run to run with where the allocator happened to put the two buffers.
void BM_CopyVertices(benchmark::State& state) {
    const MeshPtr mesh = Grid(SideFor(state.range(0)));
    const size_t n = mesh->VertexCount();
    std::vector<unsigned char> room(n * sizeof(glm::vec3) + 8192);
    const auto from = reinterpret_cast<uintptr_t>(mesh->Vertices().data());
    const auto base = reinterpret_cast<uintptr_t>(room.data());
    const uintptr_t at = base + ((from + 2048 - base) & 4095);
    auto* dst = reinterpret_cast<glm::vec3*>(at);  // 4-byte aligned, as the source is
    for (auto _ : state) {
        std::memcpy(dst, mesh->Vertices().data(), n * sizeof(glm::vec3));
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(mesh->VertexCount() * sizeof(glm::vec3)));
}
BENCHMARK(BM_CopyVertices)->Arg(1000)->Arg(10000)->Arg(100000);

// A second: only writing those bytes, as the C library's memset does, reading nothing.
// No rebuild of the working mesh can take less; at 1k vertices, where the copy runs from
// the first-level cache, this alone takes a good part of DeformMesh's time, and the rest
// is the arithmetic and the regrouping of the three-float stride.
void BM_WriteVertices(benchmark::State& state) {
    const MeshPtr mesh = Grid(SideFor(state.range(0)));
    std::vector<glm::vec3> dst(mesh->VertexCount());
    for (auto _ : state) {
        std::memset(dst.data(), 0x3e, dst.size() * sizeof(glm::vec3));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(mesh->VertexCount() * sizeof(glm::vec3)));
}
BENCHMARK(BM_WriteVertices)->Arg(1000)->Arg(10000)->Arg(100000);

// At 4 vertices it shows what a call costs besides the vertices: the ground's matrix, its
// inverse and the bookkeeping of the working mesh.
void BM_DeformMesh(benchmark::State& state) {
    ARScene scene;
    const MeshPtr mesh = Grid(SideFor(state.range(0)));
    for (auto _ : state) {
        scene.controller->DeformMesh(*mesh);
        benchmark::DoNotOptimize(scene.controller->WorkingMesh()->Vertices().data());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(mesh->VertexCount() * sizeof(glm::vec3)));
}
BENCHMARK(BM_DeformMesh)->Arg(4)->Arg(1000)->Arg(10000)->Arg(100000);

// The same when something also reads the working mesh's texture coordinates every frame,
// which makes them from the vertices (nothing in the app does today).
void BM_DeformMeshAndReadUVs(benchmark::State& state) {
    ARScene scene;
    const MeshPtr mesh = Grid(SideFor(state.range(0)));
    for (auto _ : state) {
        scene.controller->DeformMesh(*mesh);
        benchmark::DoNotOptimize(scene.controller->WorkingMesh()->UVs().data());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(mesh->VertexCount() * sizeof(glm::vec3)));
}
BENCHMARK(BM_DeformMeshAndReadUVs)->Arg(1000)->Arg(10000)->Arg(100000);

// The same when the engine also replaced the triangles and normals (a new outline).
void BM_DeformMeshNewTopology(benchmark::State& state) {
    ARScene scene;
    const MeshPtr mesh = Grid(SideFor(state.range(0)));
    for (auto _ : state) {
        mesh->EditTriangles();
        mesh->EditNormals();
        scene.controller->DeformMesh(*mesh);
        benchmark::DoNotOptimize(scene.controller->WorkingMesh()->Triangles().data());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(mesh->VertexCount() * sizeof(glm::vec3)));
}
BENCHMARK(BM_DeformMeshNewTopology)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_GetVertexCenter(benchmark::State& state) {
    const MeshPtr mesh = Grid(SideFor(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(XRSurfaceController::GetVertexCenter(*mesh));
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(mesh->VertexCount() * sizeof(glm::vec3)));
}
BENCHMARK(BM_GetVertexCenter)->Arg(1000)->Arg(10000)->Arg(100000);

// One frame of the wireframe for a ground mesh of about 10k triangles (pools made first).
void BM_MeshVisualizerFrame10kTriangles(benchmark::State& state) {
    ARScene scene;
    auto& visualizer = scene.ground->AddComponent<MeshVisualizer>();
    const MeshPtr mesh = Grid(72);  // 71 × 71 cells, 10082 triangles
    visualizer.RenderMesh(*mesh);
    for (auto _ : state) {
        visualizer.RenderMesh(*mesh);
    }
    state.counters["triangles"] = static_cast<double>(mesh->TriangleCount());
    state.counters["lines"] = static_cast<double>(visualizer.Lines().size());
}
BENCHMARK(BM_MeshVisualizerFrame10kTriangles)->Unit(benchmark::kMillisecond);

// A tap's ray from the main camera against a ground collider of about 10k triangles.
void BM_RayAgainst10kTriangleCollider(benchmark::State& state) {
    ARScene scene;
    const MeshPtr mesh = Grid(72);
    // Its own object: the ground's collider is switched off while the ground is hidden.
    SceneObject& floor = scene.engine.SceneRoot().AddChild("Floor");
    floor.SetLayer(Layers::kSurface);
    floor.SetLocalEuler({0, 25, 0});
    floor.AddComponent<MeshCollider>().SetMesh(mesh);
    scene.engine.Touches().screenSize = {720, 1280};
    const glm::vec2 tap{360, 640};
    int hits = 0;
    for (auto _ : state) {
        const auto hit =
            Physics::RaycastFromMainCamera(scene.engine, tap, 100.0f, Layers::Mask("Surface"));
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = hits > 0 ? 1 : 0;
    state.counters["triangles"] = static_cast<double>(mesh->TriangleCount());
}
BENCHMARK(BM_RayAgainst10kTriangleCollider)->Unit(benchmark::kMicrosecond);

// One frame of 10k feature-point markers (pool made first).
void BM_WorldPointsRender10k(benchmark::State& state) {
    ARScene scene;
    auto& renderer =
        scene.engine.SceneRoot().AddChild("World Points").AddComponent<WorldPointsRenderer>();
    std::vector<XRWorldPoint> points(10000);
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].id = static_cast<int64_t>(i + 1);
        points[i].position = {static_cast<float>(i % 100) * 0.02f, -1.2f,
                              static_cast<float>(i / 100) * 0.02f};
    }
    renderer.RenderPoints(points);
    for (auto _ : state) {
        renderer.RenderPoints(points);
    }
}
BENCHMARK(BM_WorldPointsRender10k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
