#pragma once

#include <optional>
#include <string_view>

#include <glm/glm.hpp>

namespace wf {

// A colour written as hex digits, "rrggbb" or "rrggbbaa" (no leading '#'), as channels
// from 0 to 1; alpha is 1 when not written. Nothing for any other text.
std::optional<glm::vec4> ParseHexColor(std::string_view hex);

}  // namespace wf
