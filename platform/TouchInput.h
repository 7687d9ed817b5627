#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace wf {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};       // screen pixels, origin at the bottom left
    glm::vec2 deltaPosition{0.0f};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// This frame's touches, fed by the host before each frame.
class TouchInput {
  public:
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& Touches() const { return touches_; }
    void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
    void Clear() { touches_.clear(); }

    // The screen the touches are measured on (pixels); the host sets it.
    glm::vec2 screenSize{720.0f, 1280.0f};

  private:
    std::vector<Touch> touches_;
};

}  // namespace wf
