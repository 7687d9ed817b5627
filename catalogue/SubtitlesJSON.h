#pragma once

#include <map>
#include <string>
#include <vector>

namespace wf {

// A subtitle list as written: {"subtitles": [{"time": 1.5, "text": {"en": "...", ...}}, ...]}
// (read by SubtitleList, which holds its rule).
struct SubtitlesJSON {
    // One entry: when its line starts (seconds) and the line by language code.
    struct SingleSubtitleJSON {
        double time = 0.0;
        std::map<std::string, std::string> text;
    };

    std::vector<SingleSubtitleJSON> subtitles;
};

}  // namespace wf
