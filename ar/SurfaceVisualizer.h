#pragma once

#include <cstdint>
#include <map>

#include "ar/XREngine.h"
#include "ar/XREngineRef.h"
#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/MeshCollider.h"
#include "platform/MeshHolder.h"
#include "platform/MeshRenderer.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"

namespace wf {

// Shows every surface the AR engine has offered as its active surface, with the
// engine's own mesh, coloured by orientation; optionally counts them in a label.
class SurfaceVisualizer : public Component {
  public:
    MaterialPtr horizontalSurfaceMaterial_;
    MaterialPtr verticalSurfaceMaterial_;
    Ref<TextLabel> statusText_;

    // The object showing one surface and its parts.
    class MeshThing {
      public:
        Ref<SceneObject> holder;
        Ref<MeshHolder> filter;
        Ref<MeshCollider> collider;
        Ref<MeshRenderer> renderer;
    };

    const std::map<int64_t, MeshThing>& Shown() const { return idToMesh_; }

  protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void SetRenderersOn(bool on);

    XREngineRef xr_;
    std::map<int64_t, MeshThing> idToMesh_;
    std::map<int64_t, XRSurface> idToSurface_;
};

}  // namespace wf
