/*
 * Each update moves a held object first and looks at the touch phase afterwards, so a hold taken
 * now has its effect from the next frame, and the position of an ending touch is still applied.
 */
#include "ar/DragAlongSurface.h"

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace wf {

void DragAlongSurface::OnStart() {
    holding = false;
}

void DragAlongSurface::OnUpdate() {
    if (holding) {
        Move();
    }
    const TouchInput& touches = GetEngine().Touches();
    if (touches.TouchCount() != 1) {
        return;
    }
    const Touch& touch = touches.GetTouch(0);
    if (touch.phase == TouchPhase::Began) {
        const auto hit = Physics::RaycastFromMainCamera(GetEngine(), touch.position, 100.0f,
                                                        Layers::kDefaultRayLayers);
        // A hit on another object, even a child of this one, takes no hold.
        if (hit && hit->object == &Owner()) {
            holding = true;
        }
    }
    if (touch.phase == TouchPhase::Ended) {
        holding = false;
    }
}

void DragAlongSurface::Move() {
    const TouchInput& touches = GetEngine().Touches();
    // OnUpdate calls this before its own count check, so touch 0 may not exist.
    if (touches.TouchCount() == 0) {
        return;
    }
    const auto hit = Physics::RaycastFromMainCamera(GetEngine(), touches.GetTouch(0).position,
                                                    30.0f, Layers::Mask("Surface"));
    if (hit) {
        Owner().SetWorldPosition({hit->point.x, Owner().WorldPosition().y, hit->point.z});
    }
}

}  // namespace wf
