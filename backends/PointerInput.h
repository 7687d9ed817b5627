#pragma once

#include <deque>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Ref.h"
#include "platform/TouchInput.h"

namespace wf {

class Engine;
class SceneObject;
class UiLayout;
class UiRect;

// Fingers on the screen (a phone's touches, a mouse) sorted into what they reach: a press
// on a control presses it when the finger is lifted over it again without having moved, a
// press on a dropdown opens its entries and a press on an entry picks it, a drag in a
// scrolling list scrolls it, and any other press, drag and lift becomes one of the engine's
// touches (placing and moving objects). Each finger keeps its own state, so two fingers can
// scroll, press and touch at once.
//
// The host passes each pointer event as it comes, with the pointer's own id, and calls
// BeforeFrame before every engine step. Positions are screen pixels with the origin at the
// bottom left, as touches are. The layout is the one the screen shows now (the renderer's);
// both it and the engine must outlive this object.
class PointerInput {
  public:
    // A press that moves less than this (reference pixels, so the same distance under the
    // finger on every screen) is a tap, not a drag.
    static constexpr float kTapSlop = 12.0f;

    PointerInput(Engine& engine, UiLayout& layout);

    void Down(int pointer, glm::vec2 p);
    void Move(int pointer, glm::vec2 p);
    void Up(int pointer, glm::vec2 p);
    // The system took the pointer away (a gesture of the browser, a call coming in): its
    // touch ends as cancelled and no control is pressed.
    void Cancel(int pointer);

    // Hands this frame's touches of all fingers to the engine. Each frame takes the next
    // touch state of each finger, so a quick tap (press and lift between two frames) still
    // shows as a touch that began and then ended; a finger held still reports itself
    // stationary, and an ended touch is gone the frame after.
    void BeforeFrame();

    // Fingers down, or lifted with touch states still to hand over.
    size_t FingerCount() const { return fingers_.size(); }

  private:
    struct Finger {
        int pointer = 0;
        int fingerId = 0;  // the engine touch's id: the lowest one free when it went down
        bool down = true;
        glm::vec2 start{0.0f};
        glm::vec2 last{0.0f};
        bool moved = false;
        bool touching = false;
        // Handles, not pointers: the scene may change while the finger is down.
        Ref<SceneObject> control;
        Ref<UiRect> scroller;
        std::deque<Touch> pending;
    };

    Finger* FindDown(int pointer);
    int FreeFingerId() const;
    static void Send(Finger& finger, glm::vec2 p, glm::vec2 delta, TouchPhase phase);

    Engine& engine_;
    UiLayout& layout_;
    std::vector<Finger> fingers_;  // in the order they went down
};

}  // namespace wf
