#pragma once

#include "platform/Collider.h"
#include "platform/Mesh.h"

namespace wf {

// A collider with the shape of a triangle mesh (both faces of each triangle are hit).
// It shares the mesh object; changes to the mesh take effect at the next ray.
class MeshCollider : public Collider {
  public:
    void SetMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }
    const MeshPtr& GetMesh() const { return mesh_; }

    std::optional<PhysicsHit> Raycast(const PhysicsRay& ray, float maxDistance) const override;

  private:
    MeshPtr mesh_;
};

}  // namespace wf
