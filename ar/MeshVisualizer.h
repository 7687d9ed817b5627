#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/LineRenderer.h"
#include "platform/Mesh.h"
#include "platform/MeshHolder.h"
#include "platform/MeshRenderer.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Draws the ground object's working mesh as a wireframe with a small ball at each
// vertex, once the surface controller on the same object reports a surface. Lines and
// balls are pooled: those beyond this frame's count are switched off, not destroyed.
class MeshVisualizer : public Component {
  public:
    glm::vec4 meshColor{0.541f, 0.0f, 0.796f, 0.5f};
    float lineWidth = 0.007f;
    float pointWidth = 0.015f;

    // One wireframe edge: a child "Line" of the visualisation with a local-space line.
    class LineWithRenderer {
      public:
        LineWithRenderer(SceneObject& parentTransform, const glm::vec4& meshColor, float lineWidth);
        void RenderLine(const glm::vec3& v0, const glm::vec3& v1);
        void SetOn(bool on);

        const Ref<SceneObject> line;
        const Ref<LineRenderer> renderer;
    };

    // One vertex ball: a sphere child "Point" of the visualisation.
    class PointWithRenderer {
      public:
        PointWithRenderer(SceneObject& parentTransform, const glm::vec4& meshColor,
                          float pointWidth);
        void RenderPoint(const glm::vec3& v0);
        void SetOn(bool on);

        const Ref<SceneObject> point;
        const Ref<MeshRenderer> renderer;
    };

    void RenderMesh(const Mesh& mesh);

    const std::vector<LineWithRenderer>& Lines() const { return meshLines; }
    const std::vector<PointWithRenderer>& Points() const { return meshPoints; }
    SceneObject* Visualization() const { return visualization.Get(); }

  protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

  private:
    void OnSurfaceReady() { hasSurface = true; }

    Ref<MeshRenderer> meshRenderer;
    Ref<MeshHolder> meshFilter;
    Ref<SceneObject> visualization;
    bool hasSurface = false;
    std::vector<LineWithRenderer> meshLines;
    std::vector<PointWithRenderer> meshPoints;
    std::vector<uint64_t> edges_;  // reused from frame to frame
};

}  // namespace wf
