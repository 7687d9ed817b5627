#pragma once

#include <string_view>
#include <vector>

#include "backends/ARFrame.h"

namespace wf {

// The recording the simulated AR engine has without a file: ten seconds at 30 frames a
// second of a phone held in a room. A floor 1.2 m below the camera is found after one
// second and grows, a wall is offered between 4 and 5 s, feature points gather on both,
// the light warms and dims, and the picture kPictureName comes into view from 6 s.
class BuiltInARRecording {
  public:
    static constexpr std::string_view kPictureName = "StoryPicture";

    static std::vector<ARFrame> Frames();
};

}  // namespace wf
