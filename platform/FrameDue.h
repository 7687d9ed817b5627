#pragma once

#include <limits>

namespace wf {

// When an engine next needs a frame, as it stands after one (Engine::NextFrameDue).
struct FrameDue {
    // Something runs (a fade, a playing timeline or sound, a sequence that waits for the
    // next frame, a picture that changed in the last frame): step at the display's pace.
    bool running = false;
    // Otherwise the real seconds until the earliest timed wait comes due; infinity when
    // only input or a device event can give the engine something to do.
    double seconds = std::numeric_limits<double>::infinity();
};

}  // namespace wf
