/*
 * Redraws the owner's mesh on each update once a surface is known. OnStart finds or adds the
 * MeshHolder and links to the surface controller, whose event or current state sets hasSurface;
 * OnUpdate checks that flag and the mesh before it calls RenderMesh. RenderMesh reduces the
 * triangles to unique edges, then gives edge i to meshLines[i] and vertex j to meshPoints[j],
 * adding pool entries when they run short. OnDisable only hides the entries, because RenderLine
 * and RenderPoint enable their renderers again.
 */
#include "ar/MeshVisualizer.h"

#include <algorithm>

#include "ar/XRSurfaceController.h"
#include "platform/Collider.h"
#include "platform/Material.h"
#include "platform/Primitives.h"

namespace wf {

namespace {
Ref<SceneObject> MakeLine(SceneObject& parent) {
    return parent.AddChild("Line");
}

Ref<SceneObject> MakePoint(SceneObject& parent) {
    SceneObject& point = parent.AddChild(Primitives::CreateSphere("Point"));
    // Diagnostic balls must not catch the rays of taps and drags.
    if (auto* collider = point.GetComponent<Collider>()) {
        collider->SetEnabled(false);
    }
    return point;
}
}  // namespace

// The header declares line before renderer, so line is already set when the renderer is added to
// it. That declaration order must stay.
MeshVisualizer::LineWithRenderer::LineWithRenderer(SceneObject& parentTransform,
                                                   const glm::vec4& meshColor, float lineWidth)
    : line(MakeLine(parentTransform)), renderer(line->AddComponent<LineRenderer>()) {
    LineRenderer& r = *renderer;
    r.useWorldSpace = false;
    r.material = Material::Make("Particles/Alpha Blended Premultiply");
    r.startColor = r.endColor = meshColor;
    r.startWidth = r.endWidth = lineWidth;
    // RenderLine writes only positions 0 and 1, so both slots have to exist before the first
    // drawing.
    r.SetPositionCount(2);
}

void MeshVisualizer::LineWithRenderer::RenderLine(const glm::vec3& v0, const glm::vec3& v1) {
    if (LineRenderer* r = renderer.Get()) {
        r->SetPosition(0, v0);
        r->SetPosition(1, v1);
        // A pooled line may have been switched off by a smaller mesh or by OnDisable, so each
        // drawing enables it again.
        r->SetEnabled(true);
    }
}

void MeshVisualizer::LineWithRenderer::SetOn(bool on) {
    if (LineRenderer* r = renderer.Get()) {
        r->SetEnabled(on);
    }
}

MeshVisualizer::PointWithRenderer::PointWithRenderer(SceneObject& parentTransform,
                                                     const glm::vec4& meshColor, float pointWidth)
    : point(MakePoint(parentTransform)), renderer(point->GetComponent<MeshRenderer>()) {
    point->SetLocalScale(glm::vec3(pointWidth));
    if (MeshRenderer* r = renderer.Get(); r != nullptr && r->material) {
        r->material->color = meshColor;
    }
}

void MeshVisualizer::PointWithRenderer::RenderPoint(const glm::vec3& v0) {
    if (SceneObject* p = point.Get()) {
        p->SetLocalPosition(v0);
    }
    SetOn(true);
}

void MeshVisualizer::PointWithRenderer::SetOn(bool on) {
    if (MeshRenderer* r = renderer.Get()) {
        r->SetEnabled(on);
    }
}

void MeshVisualizer::OnStart() {
    meshLines.clear();
    meshPoints.clear();
    meshFilter = Owner().GetComponent<MeshHolder>();
    if (!meshFilter) {
        meshFilter = Owner().AddComponent<MeshHolder>();
    }
    meshRenderer = Owner().GetComponent<MeshRenderer>();
    auto& controller = Owner().RequireComponent<XRSurfaceController>();
    // Subscribe first, then read the current state and join the two with OR: a surface that was
    // ready earlier counts as much as one reported later.
    controller.onSurfaceReady.Add(*this, &MeshVisualizer::OnSurfaceReady);
    // Switched on after the ground became ready (a diagnostics control): the event is
    // gone by then, so take the controller's word for it.
    hasSurface = hasSurface || controller.SurfaceReady();
}

void MeshVisualizer::OnDisable() {
    // Switched off, the wireframe goes too; the next drawing switches it back on.
    for (auto& line : meshLines) {
        line.SetOn(false);
    }
    for (auto& point : meshPoints) {
        point.SetOn(false);
    }
}

void MeshVisualizer::OnUpdate() {
    if (!hasSurface) {
        return;
    }
    const MeshHolder* holder = meshFilter.Get();
    // With no mesh or no vertices nothing is redrawn, and the pooled lines and balls stay as they
    // were.
    if (holder != nullptr && holder->mesh && holder->mesh->VertexCount() > 0) {
        RenderMesh(*holder->mesh);
    }
}

void MeshVisualizer::RenderMesh(const Mesh& mesh) {
    if (!visualization) {
        SceneObject& v = Owner().AddChild("MeshVisualization");
        visualization = v;
    }
    SceneObject& parent = *visualization;
    const auto& vertices = mesh.Vertices();
    const auto& triangles = mesh.Triangles();
    // Kept signed so that the range test below compares it with int indices without mixing signed
    // and unsigned.
    const auto n = static_cast<int64_t>(vertices.size());

    // Edges as (low index, high index) packed in one number: sorting them gives the
    // order of a set of pairs, and an edge shared by two triangles is drawn once.
    edges_.clear();
    // Three indices make one triangle and give three edges, so the index count is the upper bound
    // before duplicates go.
    edges_.reserve(triangles.size());
    // One or two leftover indices at the end are ignored: with 7 indices the loop runs for i = 0
    // and 3 only.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int idx[3] = {triangles[i], triangles[i + 1], triangles[i + 2]};
        if (std::any_of(idx, idx + 3, [n](int k) { return k < 0 || k >= n; })) {
            continue;  // an index past the vertices cannot be drawn
        }
        // Ascending order gives a shared edge the same pair from both sides: triangles 5, 2, 9 and
        // 9, 5, 7 both yield (5, 9).
        std::sort(idx, idx + 3);
        // Edge (2, 5) becomes 2 * 2^32 + 5 = 8589934597. The first index fills the high half, so
        // numeric order is pair order.
        const auto pack = [](int a, int b) {
            return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) |
                   static_cast<uint32_t>(b);
        };
        edges_.push_back(pack(idx[0], idx[1]));
        edges_.push_back(pack(idx[0], idx[2]));
        edges_.push_back(pack(idx[1], idx[2]));
    }
    std::sort(edges_.begin(), edges_.end());
    // std::unique drops only equal neighbours, which is why the sort must come first.
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());

    for (size_t i = 0; i < edges_.size(); ++i) {
        // The index rises by one, so the pool is never more than one short here. Colour and width
        // are read only when a line is created; later changes do not reach lines already pooled.
        if (i >= meshLines.size()) {
            meshLines.emplace_back(parent, meshColor, lineWidth);
        }
        // Undoes the packing: 8589934597 gives 2 from the high half and 5 from the low half. Both
        // indices passed the range test above.
        const auto a = static_cast<size_t>(edges_[i] >> 32);
        const auto b = static_cast<size_t>(edges_[i] & 0xffffffffu);
        meshLines[i].RenderLine(vertices[a], vertices[b]);
    }
    for (size_t i = edges_.size(); i < meshLines.size(); ++i) {
        meshLines[i].SetOn(false);
    }
    // Balls follow the vertex list, not the edges, so a vertex that no triangle uses still gets
    // one.
    for (size_t j = 0; j < vertices.size(); ++j) {
        if (j >= meshPoints.size()) {
            meshPoints.emplace_back(parent, meshColor, pointWidth);
        }
        meshPoints[j].RenderPoint(vertices[j]);
    }
    for (size_t j = vertices.size(); j < meshPoints.size(); ++j) {
        meshPoints[j].SetOn(false);
    }
}

}  // namespace wf
