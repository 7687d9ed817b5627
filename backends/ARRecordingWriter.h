#pragma once

#include <string>

#include "backends/ARFrame.h"
#include "platform/Json.h"

namespace wf {

// Writes AR recording lines: a frame as one line of JSON (no line break) that the reader
// reads back as the same frame. The parts are also the AR engines' words for the same
// things in the state they describe (capabilities, a recognised picture).
class ARRecordingWriter {
  public:
    static std::string ToJsonLine(const ARFrame& frame);

    static Json ToJson(const XRCapabilities& capabilities);
    static Json ToJson(const XRDetectedImageTarget& target);
    static Json ToJson(const ARFrame::SurfaceRecord& surface);
    static Json ToJson(const glm::vec3& v);
    static Json ToJson(const glm::vec2& v);
    // [x, y, z, w], as a recording orders a quaternion.
    static Json ToJson(const glm::quat& q);
};

}  // namespace wf
