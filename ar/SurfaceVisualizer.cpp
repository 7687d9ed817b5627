/*
 * Asks the AR engine for its active surface on each update and, when an id is new, builds a child
 * object with that surface's mesh, collider and material. idToMesh_ holds the built objects,
 * through which enabling and disabling reach the renderers; idToSurface_ holds the surfaces as
 * first seen, which the label counts. Both maps gain entries together and are emptied only in
 * OnStart.
 */
#include "ar/SurfaceVisualizer.h"

#include <cmath>
#include <string>

#include "ar/XRSession.h"
#include "platform/Engine.h"

namespace wf {

void SurfaceVisualizer::OnStart() {
    xr_ = &XRSession::Find(GetEngine());
    idToMesh_.clear();
    idToSurface_.clear();
    if (!statusText_) {
        GetEngine().GetLog().Info("Status Text is null. No update will happen");
    }
}

// The shown surfaces go with the component when a control switches it off.
void SurfaceVisualizer::OnEnable() {
    SetRenderersOn(true);
}
void SurfaceVisualizer::OnDisable() {
    SetRenderersOn(false);
}

void SurfaceVisualizer::SetRenderersOn(bool on) {
    for (auto& [id, thing] : idToMesh_) {
        if (MeshRenderer* r = thing.renderer.Get()) {
            // Only the renderers are switched; the colliders keep their state.
            r->SetEnabled(on);
        }
    }
}

void SurfaceVisualizer::OnUpdate() {
    xr_.Refresh(GetEngine());
    if (xr_ == nullptr) {
        return;
    }
    const int64_t key = xr_->GetActiveSurface();
    const XRSurface surface = xr_->GetSurface(key);
    // A known id is skipped, so a surface gets one object however many frames it stays active.
    if (!(surface == XRSurface::NO_SURFACE) && idToMesh_.count(surface.id) == 0) {
        SceneObject& object = Owner().AddChild("Surface " + std::to_string(surface.id));
        // On the visualiser's layer: a scene can keep the diagnostic colliders out of
        // the rays of taps by putting the visualiser on "Ignore Rays".
        object.SetLayer(Owner().Layer());
        // The engine's mesh is in scene coordinates: cancel the visualiser's placement.
        object.SetWorldPosition(glm::vec3(0.0f));
        object.SetWorldRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        const glm::mat4 parentWorld = Owner().WorldMatrix();
        // The length of each of the first three columns of the world matrix is the owner's scale
        // along that axis.
        glm::vec3 parentScale(glm::length(glm::vec3(parentWorld[0])),
                              glm::length(glm::vec3(parentWorld[1])),
                              glm::length(glm::vec3(parentWorld[2])));
        for (int i = 0; i < 3; ++i) {
            // An owner scale of 2 gives 0.5, which brings the child back to 1 in the world. A zero
            // length falls back to 1 to avoid dividing by zero.
            parentScale[i] = parentScale[i] > 0.0f ? 1.0f / parentScale[i] : 1.0f;
        }
        object.SetLocalScale(parentScale);
        MeshThing thing;
        thing.holder = object;
        auto& filter = object.AddComponent<MeshHolder>();
        filter.mesh = surface.mesh;
        thing.filter = filter;
        auto& collider = object.AddComponent<MeshCollider>();
        collider.SetMesh(surface.mesh);
        thing.collider = collider;
        auto& renderer = object.AddComponent<MeshRenderer>();
        // Every type other than VERTICAL_PLANE takes the horizontal material.
        renderer.material = surface.type == XRSurface::Type::VERTICAL_PLANE
                                ? verticalSurfaceMaterial_
                                : horizontalSurfaceMaterial_;
        thing.renderer = renderer;
        idToMesh_.emplace(surface.id, thing);
        idToSurface_.emplace(surface.id, surface);
    }
    if (TextLabel* label = statusText_.Get()) {
        int vertical = 0;
        for (const auto& [id, s] : idToSurface_) {
            if (s.type == XRSurface::Type::VERTICAL_PLANE) {
                ++vertical;
            }
        }
        // One vertical surface among three reads "Surface 1 Vertical /3 Total".
        label->SetText("Surface " + std::to_string(vertical) + " Vertical /" +
                       std::to_string(idToSurface_.size()) + " Total");
    }
}

}  // namespace wf
