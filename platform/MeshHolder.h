#pragma once

#include "platform/Component.h"
#include "platform/Mesh.h"

namespace wf {

// Holds the mesh an object is drawn with. The mesh may be shared with other holders;
// OwnMesh() gives the object a private copy to change without touching the others.
class MeshHolder : public Component {
  public:
    MeshPtr mesh;

    // The holder's own mesh: a copy of the shared mesh (or an empty mesh when there
    // is none) made on first use, then the same object every time.
    MeshPtr OwnMesh();
    bool OwnsMesh() const { return owned_ && owned_ == mesh; }

  private:
    MeshPtr owned_;
};

}  // namespace wf
