#pragma once

#include "platform/Renderer.h"

namespace wf {

// Draws the mesh of the MeshHolder on the same object with its material.
class MeshRenderer : public Renderer {};

}  // namespace wf
