#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wf {

// The one rule for links that the app hands to a system's link handler (the desktop's
// xdg-open, the browser's new tab, and the app's own link controls before either): a plain
// web link only. That is an absolute http or https link (scheme in any case) with a host,
// no white space or control characters anywhere, and at most kMaxWebLinkLength bytes.
// Anything else (file:, intent:, javascript:, data:, a bare path, text that starts with
// '-') could make the handler do something other than show a web page; a browser's URL
// parser drops tabs and line breaks anywhere in a link, so those are refused rather than
// reasoned about.
bool IsWebLink(std::string_view url);

// Longer than any link the app makes (a directions link is under 200 bytes), shorter
// than what browsers and command lines take.
inline constexpr size_t kMaxWebLinkLength = 2048;

// A link as it may appear in a log line: control characters, quotes and backslashes
// escaped as \xNN and cut to a readable length.
std::string LinkForLog(std::string_view url);

}  // namespace wf
