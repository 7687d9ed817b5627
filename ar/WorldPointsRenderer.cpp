/*
 * Gives point i of the AR engine's current list to marker i of a pool that grows when the list
 * outgrows it. OnUpdate renews the engine reference and hands the points to RenderPoints, which
 * places and enables the markers in use and hides the rest. A marker is tied to a list position,
 * not to a particular feature.
 */
#include "ar/WorldPointsRenderer.h"

#include "ar/XRSession.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Primitives.h"

namespace wf {

namespace {
Ref<SceneObject> MakeMarker(SceneObject& root) {
    SceneObject& marker = root.AddChild(Primitives::CreateSphere("World Point"));
    // Markers are for the eye only: taps and drags pass through them.
    if (auto* collider = marker.GetComponent<Collider>()) {
        collider->SetEnabled(false);
    }
    return marker;
}
}  // namespace

WorldPointsRenderer::PointWithRenderer::PointWithRenderer(SceneObject& sceneRoot, float pointWidth,
                                                          const glm::vec4& pointColor)
    : point(MakeMarker(sceneRoot)), renderer(point->GetComponent<MeshRenderer>()) {
    point->SetLocalScale(glm::vec3(pointWidth));
    if (MeshRenderer* r = renderer.Get(); r != nullptr && r->material) {
        r->material->color = pointColor;
    }
}

void WorldPointsRenderer::PointWithRenderer::RenderPoint(const glm::vec3& position) {
    if (SceneObject* p = point.Get()) {
        // Set in world space, unlike the mesh balls, which are placed relative to their parent.
        p->SetWorldPosition(position);
    }
    SetOn(true);
}

void WorldPointsRenderer::PointWithRenderer::SetOn(bool on) {
    if (MeshRenderer* r = renderer.Get()) {
        r->SetEnabled(on);
    }
}

void WorldPointsRenderer::OnStart() {
    xr_ = &XRSession::Find(GetEngine());
    points_.clear();
}

void WorldPointsRenderer::OnDisable() {
    // The markers live at the top of the scene, not under this object: switch them off
    // with the component.
    for (auto& p : points_) {
        p.SetOn(false);
    }
}

void WorldPointsRenderer::OnUpdate() {
    xr_.Refresh(GetEngine());
    // Without an engine the markers keep their last state.
    if (xr_) {
        RenderPoints(xr_->GetWorldPoints());
    }
}

void WorldPointsRenderer::RenderPoints(const std::vector<XRWorldPoint>& pts) {
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i >= points_.size()) {
            // Width and colour are read only here, so changing them later affects new markers
            // alone.
            points_.emplace_back(GetEngine().SceneRoot(), POINT_WIDTH, POINT_COLOR);
        }
        points_[i].RenderPoint(pts[i].position);
    }
    // With 50 markers and 20 points, markers 20 to 49 go off; an empty list hides them all.
    for (size_t i = pts.size(); i < points_.size(); ++i) {
        points_[i].SetOn(false);
    }
}

}  // namespace wf
