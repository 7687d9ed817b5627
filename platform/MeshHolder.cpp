/*
 * Clones the shared mesh on first demand, and again after `mesh` is reassigned.
 */
#include "platform/MeshHolder.h"

namespace wf {

MeshPtr MeshHolder::OwnMesh() {
    if (!OwnsMesh()) {
        owned_ = mesh ? mesh->Clone() : std::make_shared<Mesh>();
        mesh = owned_;
    }
    return owned_;
}

}  // namespace wf
