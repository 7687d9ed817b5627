#pragma once

#include <string>
#include <string_view>

namespace wf {

// Links that the app hands to the system's link handler are plain web links only: an
// absolute http or https link (scheme in any case) with a host, and no white space or
// control characters. Anything else (file:, intent:, javascript:, a bare path, text that
// starts with '-') could make the handler do something other than show a web page.
bool IsWebLink(std::string_view url);

// A link as it may appear in a log line: control characters escaped as \xNN and cut to a
// readable length.
std::string LinkForLog(std::string_view url);

}  // namespace wf
