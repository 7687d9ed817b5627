#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wf {

// A set of layers, one bit per layer number.
using LayerMask = uint32_t;

// The scene's named layers (0 to 31). Every object is on one layer (SceneObject::Layer);
// rays consider only colliders on the layers of their mask.
class Layers {
  public:
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRays = 2;
    static constexpr int kUI = 5;
    static constexpr int kSurface = 8;
    static constexpr LayerMask kAll = 0xffffffffu;
    // What a ray sees unless told otherwise: every layer except "Ignore Rays".
    static constexpr LayerMask kDefaultRayLayers = kAll & ~(1u << kIgnoreRays);

    // The layer number of a name, or -1 for a name that is not a layer.
    static int NameToLayer(std::string_view name);
    // The name of a layer number, or "" when the number has none.
    static std::string LayerToName(int layer);
    // The mask of one named layer; an unknown name throws a PlatformError.
    static LayerMask Mask(std::string_view name);
    static LayerMask MaskOf(int layer) {
        return layer >= 0 && layer < 32 ? (1u << static_cast<unsigned>(layer)) : 0u;
    }
};

}  // namespace wf
