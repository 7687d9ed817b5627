#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace wf {

// The JSON tree: objects keep their members in the order they were read or added, so a
// file is written back in the member order that its format fixes.
using Json = nlohmann::ordered_json;

// How deeply a JSON text may nest arrays and objects: far beyond any file of the app,
// and far below what would exhaust the stack of the tree's recursive operations.
inline constexpr int kJsonMaxDepth = 64;

// Parses text as JSON; throws PlatformError naming `what` (a file or resource) when the
// text is not JSON, nests deeper than kJsonMaxDepth or holds a number beyond a double's
// range. Every reader of JSON text goes through here.
Json ParseJson(std::string_view text, std::string_view what);
// Parses text that must hold a JSON object.
Json ParseJsonObject(std::string_view text, std::string_view what);
// Compact text: no white space between tokens.
std::string ToCompactText(const Json& json);

// A member read as an integer flag: missing or not a number reads as 0; a fraction is
// dropped toward zero.
int ReadInt(const Json& object, std::string_view key);
// A member read as text: missing or not a string reads as empty text.
std::string ReadText(const Json& object, std::string_view key);

}  // namespace wf
