#include "scenes/SubtitlePlacement.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/UiRect.h"
#include "platform/UiScreen.h"

namespace wf {

namespace {

// The overlap of two spans; 0 when they do not meet.
float Overlap(float a0, float a1, float b0, float b1) {
    return std::max(0.0f, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

void SubtitlePlacement::OnUpdate() {
    SceneObject* boxObject = box.Get();
    const Camera* camera = Camera::Main(GetEngine());
    if (boxObject == nullptr || camera == nullptr || !characters) {
        return;
    }
    // The box's places in screen pixels, as the interface's layout puts them: reference
    // pixels from the edges of the area the interface is laid out in.
    const glm::vec2 screen = camera->ScreenSize();
    const UiScreen ui = GetEngine().Interface().On(screen);
    const float pixelsPerUnit =
        screen.y * 0.5f / std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    const float low0 = ui.safeMin.y + lowBottom * ui.scale;
    const float low1 = ui.safeMin.y + (lowBottom + height) * ui.scale;
    const float high0 = ui.safeMax.y - (highTop + height) * ui.scale;
    const float high1 = ui.safeMax.y - highTop * ui.scale;
    const float pad = margin * ui.scale;

    float onLow = 0.0f;    // how much of the faces the low place would cover
    float nearLow = 0.0f;  // the same with the margin around it
    float onHigh = 0.0f;
    for (const auto& child : characters->Children()) {
        const SceneObject* head = child->FindChild("Head");
        if (head == nullptr || !child->ShownInHierarchy()) {
            continue;
        }
        const glm::vec3 p = camera->WorldToScreenPoint(head->WorldPosition());
        if (p.z <= camera->nearClip || p.x < 0.0f || p.x > screen.x) {
            continue;
        }
        const float radius =
            0.5f * glm::length(glm::vec3(head->WorldMatrix()[1])) * pixelsPerUnit / p.z;
        onLow += Overlap(p.y - radius, p.y + radius, low0, low1);
        nearLow += Overlap(p.y - radius, p.y + radius, low0 - pad, low1 + pad);
        onHigh += Overlap(p.y - radius, p.y + radius, high0, high1);
    }
    const bool wasHigh = high_;
    if (!high_ && onLow > 0.0f) {
        high_ = onHigh < onLow;
    } else if (high_ && (nearLow <= 0.0f || onHigh > onLow)) {
        high_ = false;
    }
    if (high_ != wasHigh || !applied_) {
        Apply();
    }
}

void SubtitlePlacement::Apply() {
    SceneObject* boxObject = box.Get();
    if (boxObject == nullptr) {
        return;
    }
    auto* rect = boxObject->GetComponent<UiRect>();
    if (rect == nullptr) {
        return;
    }
    // Set only once a UiRect was found, so a box without one is tried again next frame.
    applied_ = true;
    if (high_) {
        rect->anchorMin = {0.0f, 1.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->offsetMin = {side, -(highTop + height)};
        rect->offsetMax = {-side, -highTop};
    } else {
        rect->anchorMin = {0.0f, 0.0f};
        rect->anchorMax = {1.0f, 0.0f};
        rect->offsetMin = {side, lowBottom};
        rect->offsetMax = {-side, lowBottom + height};
    }
}

}  // namespace wf
