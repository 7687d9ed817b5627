#pragma once

#include <map>
#include <string>

namespace wf {

// The lines of one language keyed by their start time in seconds, in time order.
struct Subtitles {
    std::map<double, std::string> textLines;
};

}  // namespace wf
