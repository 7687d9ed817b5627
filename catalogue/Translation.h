#pragma once

#include <map>
#include <string>

namespace wf {

// A localised text: language code ("en", "pt", "es", "fr", "it") to text. Codes compare
// exactly.
using Translation = std::map<std::string, std::string>;

}  // namespace wf
