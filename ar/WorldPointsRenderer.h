#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "ar/XREngine.h"
#include "ar/XREngineRef.h"
#include "platform/Component.h"
#include "platform/MeshRenderer.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Shows this frame's feature points of the AR engine as small balls, pooled from frame
// to frame: markers beyond the current count are switched off.
class WorldPointsRenderer : public Component {
  public:
    float POINT_WIDTH = 0.04267f;
    glm::vec4 POINT_COLOR{5.0f / 255.0f, 106.0f / 255.0f, 50.0f / 255.0f, 1.0f};

    // One marker: a sphere at the top of the scene.
    class PointWithRenderer {
      public:
        PointWithRenderer(SceneObject& sceneRoot, float pointWidth, const glm::vec4& pointColor);
        void RenderPoint(const glm::vec3& position);
        void SetOn(bool on);

        const Ref<SceneObject> point;
        const Ref<MeshRenderer> renderer;
    };

    void RenderPoints(const std::vector<XRWorldPoint>& pts);
    const std::vector<PointWithRenderer>& Markers() const { return points_; }

  protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

  private:
    XREngineRef xr_;
    std::vector<PointWithRenderer> points_;
};

}  // namespace wf
