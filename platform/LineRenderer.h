#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/Renderer.h"

namespace wf {

// Draws a polyline through its positions, in the object's local coordinates or, with
// useWorldSpace, in the scene's.
class LineRenderer : public Renderer {
  public:
    std::vector<glm::vec3> positions;
    bool useWorldSpace = true;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    float startWidth = 0.1f;
    float endWidth = 0.1f;

    size_t PositionCount() const { return positions.size(); }
    void SetPositionCount(size_t count) {
        MarkChanged(count != positions.size());
        positions.resize(count, glm::vec3(0.0f));
    }
    // Grows the list when needed.
    void SetPosition(size_t index, const glm::vec3& p) {
        if (index >= positions.size()) {
            positions.resize(index + 1, glm::vec3(0.0f));
            MarkChanged();
        }
        MarkChanged(positions[index] != p);
        positions[index] = p;
    }
};

}  // namespace wf
