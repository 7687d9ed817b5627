/*
 * Sorts pointer events into UI actions and engine touches. Down decides once what a finger is for,
 * and Move, Up and Cancel then follow that decision through the finger's control, scroller and
 * touching fields. Presses and picks are queued on the engine, while scrolling and opening lists
 * act on the layout at once. Touch states wait in each finger's own queue until BeforeFrame hands
 * over one per finger. A lifted finger stays in the list until its queue is empty.
 */
#include "backends/PointerInput.h"

#include <algorithm>

#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/UiLayout.h"
#include "platform/UiRect.h"

namespace wf {

PointerInput::PointerInput(Engine& engine, UiLayout& layout) : engine_(engine), layout_(layout) {}

// Looks only at fingers still down, because a lifted one with the same pointer id may be waiting
// to hand over its last states. The result points into the vector, so it holds only until a finger
// is added or erased.
PointerInput::Finger* PointerInput::FindDown(int pointer) {
    const auto it = std::find_if(fingers_.begin(), fingers_.end(), [pointer](const Finger& f) {
        return f.down && f.pointer == pointer;
    });
    return it == fingers_.end() ? nullptr : &*it;
}

// Lifted fingers still in the list keep their ids, so a new touch cannot mix with one whose end is
// not yet delivered. With 0 and 2 taken the result is 1.
int PointerInput::FreeFingerId() const {
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const Finger& f) { return f.fingerId == id; })) {
        ++id;
    }
    return id;
}

void PointerInput::Down(int pointer, glm::vec2 p) {
    // A pointer that goes down again without having come up lost its lift on the way.
    if (FindDown(pointer) != nullptr) {
        Cancel(pointer);
    }
    Finger finger;
    finger.pointer = pointer;
    finger.fingerId = FreeFingerId();
    finger.start = finger.last = p;

    // Tested before any list is closed, since an entry can only be hit while its list is open.
    const UiLayout::Hit hit = layout_.HitTest(p);
    if (hit.kind == UiLayout::HitKind::DropdownEntry) {
        const int entry = hit.entry;
        Ref<Dropdown> dropdown(hit.object->GetComponent<Dropdown>());
        // The action runs later from the engine's queue, so the handle is checked again in case
        // the dropdown is gone by then.
        engine_.QueueInput([dropdown, entry] {
            if (dropdown)
                dropdown->Pick(entry);
        });
        layout_.CloseDropdown();
    } else {
        // Must be read before the close on the next line, which would make it false.
        const bool wasOpen = layout_.OpenedDropdown() != nullptr;
        layout_.CloseDropdown();
        if (hit.kind == UiLayout::HitKind::Dropdown) {
            layout_.OpenDropdown(*hit.object->GetComponent<Dropdown>());
        } else if (!wasOpen) {  // a press beside an open list only closes it
            // A button inside a list sets both scroller and control; Move and Up settle which one
            // the finger meant.
            if (UiRect* scroller = layout_.ScrollerAt(p)) {
                finger.scroller = Ref<UiRect>(*scroller);
            }
            if (hit.kind == UiLayout::HitKind::Button) {
                finger.control = Ref<SceneObject>(*hit.object);
            } else if (hit.kind != UiLayout::HitKind::Blocked && !finger.scroller) {
                finger.touching = true;
                Send(finger, p, {0, 0}, TouchPhase::Began);
            }
        }
    }
    // Added even when the press reached nothing, so that its later moves and lift are matched and
    // ignored.
    fingers_.push_back(std::move(finger));
}

void PointerInput::Move(int pointer, glm::vec2 p) {
    Finger* finger = FindDown(pointer);
    if (finger == nullptr) {
        return;  // a pointer that went down elsewhere, or a mouse moving with no button
    }
    // At a scale of 2 the finger must travel more than 24 screen pixels. The flag is never
    // cleared, so coming back to the start does not make a drag a tap again.
    if (glm::length(p - finger->start) > kTapSlop * layout_.Scale()) {
        finger->moved = true;
    }
    if (finger->scroller && finger->moved) {
        finger->control = nullptr;
        // Scrolls from the last position, not the start: at scale 1, moves from y 100 to 108 and
        // then 115 scroll by 7.
        layout_.ScrollBy(*finger->scroller, p.y - finger->last.y);
    } else if (finger->touching) {
        Send(*finger, p, p - finger->last, TouchPhase::Moved);
    }
    finger->last = p;
}

void PointerInput::Up(int pointer, glm::vec2 p) {
    Finger* finger = FindDown(pointer);
    if (finger == nullptr) {
        return;
    }
    if (finger->control && !finger->moved) {
        // Tested again at the lift, as the finger or the layout may have shifted since the press.
        const UiLayout::Hit hit = layout_.HitTest(p);
        if (hit.kind == UiLayout::HitKind::Button && hit.object == finger->control.Get()) {
            Ref<Button> button(finger->control->GetComponent<Button>());
            engine_.QueueInput([button] {
                if (button)
                    button->Press();
            });
        }
    }
    if (finger->touching) {
        Send(*finger, p, p - finger->last, TouchPhase::Ended);
    }
    finger->last = p;
    finger->down = false;
    finger->touching = false;
    finger->control = nullptr;
    finger->scroller = nullptr;
}

void PointerInput::Cancel(int pointer) {
    Finger* finger = FindDown(pointer);
    if (finger == nullptr) {
        return;
    }
    // Uses the last known position, since a cancellation brings none of its own.
    if (finger->touching) {
        Send(*finger, finger->last, {0, 0}, TouchPhase::Canceled);
    }
    finger->down = false;
    finger->touching = false;
    finger->control = nullptr;
    finger->scroller = nullptr;
}

void PointerInput::BeforeFrame() {
    std::vector<Touch> touches;
    for (Finger& finger : fingers_) {
        if (!finger.pending.empty()) {
            touches.push_back(finger.pending.front());
            finger.pending.pop_front();
        } else if (finger.touching) {
            Touch t;
            t.fingerId = finger.fingerId;
            t.position = finger.last;
            t.phase = TouchPhase::Stationary;
            touches.push_back(t);
        }
    }
    // Runs after the loop, so a finger whose last state was just taken leaves now and frees its
    // id.
    std::erase_if(fingers_, [](const Finger& f) { return !f.down && f.pending.empty(); });
    engine_.Touches().SetTouches(std::move(touches));
}

void PointerInput::Send(Finger& finger, glm::vec2 p, glm::vec2 delta, TouchPhase phase) {
    // Moves between two frames add up into one.
    if (phase == TouchPhase::Moved && !finger.pending.empty() &&
        finger.pending.back().phase == TouchPhase::Moved) {
        // Deltas of (3,0) and (2,1) become one move of (5,1) at the newest position. A waiting
        // Began is never merged into, so it keeps its own place.
        finger.pending.back().position = p;
        finger.pending.back().deltaPosition += delta;
        return;
    }
    Touch t;
    t.fingerId = finger.fingerId;
    t.position = p;
    t.deltaPosition = delta;
    t.phase = phase;
    finger.pending.push_back(t);
}

}  // namespace wf
