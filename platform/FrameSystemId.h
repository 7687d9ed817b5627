#pragma once

#include <cstdint>

namespace wf {

// A frame system added to an engine (Engine::AddFrameSystem).
struct FrameSystemId {
    uint64_t value = 0;  // 0 is no system
    bool operator==(const FrameSystemId&) const = default;
};

}  // namespace wf
