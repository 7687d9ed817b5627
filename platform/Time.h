#pragma once

#include <cstdint>

namespace wf {

// Game time. The host steps the engine with each frame's real duration; game time
// advances by that times the time scale.
struct Time {
    double time = 0.0;       // game seconds since the engine started
    float deltaTime = 0.0f;  // game seconds of the last frame
    float timeScale = 1.0f;
    double realTime = 0.0;    // real seconds since the engine started
    uint64_t frameCount = 0;  // frames stepped so far; the current frame's number
};

}  // namespace wf
