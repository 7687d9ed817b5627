/*
 * Looks layers up in one fixed table, by exact name or by number; the mask lookup builds on the
 * name lookup.
 */
#include "platform/Layers.h"

#include <array>

#include "platform/PlatformError.h"

namespace wf {

namespace {
struct NamedLayer {
    int layer;
    std::string_view name;
};
constexpr std::array<NamedLayer, 4> kNames = {{
    {Layers::kDefault, "Default"},
    {Layers::kIgnoreRays, "Ignore Rays"},
    {Layers::kUI, "UI"},
    {Layers::kSurface, "Surface"},
}};
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    for (const auto& n : kNames) {
        if (n.name == name) {
            return n.layer;
        }
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    for (const auto& n : kNames) {
        if (n.layer == layer) {
            return std::string(n.name);
        }
    }
    return {};
}

LayerMask Layers::Mask(std::string_view name) {
    const int layer = NameToLayer(name);
    // MaskOf would turn -1 into 0, an empty mask, and a misspelt name would pass unnoticed. A
    // known name such as "UI" gives 1 << 5 = 32.
    if (layer < 0) {
        throw PlatformError("There is no layer named \"" + std::string(name) + "\"");
    }
    return MaskOf(layer);
}

}  // namespace wf
