#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Json.h"

namespace wf {

// A subtitle list as written: {"subtitles": [{"time": 1.5, "text": {"en": "...", ...}}, ...]}.
struct SubtitlesJSON {
    // One entry: when its line starts (seconds) and the line by language code.
    struct SingleSubtitleJSON {
        double time = 0.0;
        std::map<std::string, std::string> text;
    };

    std::vector<SingleSubtitleJSON> subtitles;
};

// The record mapper: fills the records by member name. A missing "time" reads as 0; a
// missing "subtitles" or "text", or a member of the wrong JSON type, throws a
// PlatformError naming the entry.
void from_json(const Json& json, SubtitlesJSON::SingleSubtitleJSON& entry);
void from_json(const Json& json, SubtitlesJSON& list);

}  // namespace wf
