#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backends/ARFrame.h"
#include "platform/Json.h"

namespace wf {

// Reads AR recordings: JSON Lines, one frame per line, blank lines ignored. Every line is
// checked whole before it is kept (no unknown members, finite numbers within their
// ranges, known enum values, indices within the vertices, time not going back); a line
// that fails is refused with an error naming the source and its line number, and the
// lines around it are still read.
class ARRecordingReader {
  public:
    struct Result {
        std::vector<ARFrame> frames;      // the good lines, in order
        std::vector<std::string> errors;  // "SOURCE line N: what is wrong"
    };
    static Result Read(std::string_view text, const std::string& source);

    // One line's JSON as a frame; throws a PlatformError saying what is wrong.
    static ARFrame ParseFrame(const Json& line);
};

}  // namespace wf
