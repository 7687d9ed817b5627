#include "platform/Json.h"

#include <cmath>
#include <limits>

#include "platform/JsonSyntax.h"
#include "platform/PlatformError.h"

namespace wf {

namespace {

// Finds how deeply the text nests, outside strings, and stops at the first level past the
// limit. The tree reader recurses per level when it copies, compares or writes a tree,
// and a file of nothing but brackets would take the stack with it; this pass needs none.
// Text that is not JSON may be miscounted here; the parser refuses it anyway.
bool NestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Where and what, in the app's words, for text the parser refused: " at line L, column C:
// what" (no more than the place when `withWhat` is false); the parser's own text only
// should the two readers ever disagree.
std::string Where(std::string_view text, const char* parserText, bool withWhat = true) {
    if (const auto fault = JsonSyntax::Find(text)) {
        return " at line " + std::to_string(fault->line) + ", column " +
               std::to_string(fault->column) + (withWhat ? ": " + fault->what : "");
    }
    return std::string(": ") + parserText;
}

}  // namespace

Json ParseJson(std::string_view text, std::string_view what) {
    if (NestsDeeperThan(text, kJsonMaxDepth)) {
        throw PlatformError("JSON in " + std::string(what) + " is nested deeper than " +
                            std::to_string(kJsonMaxDepth) + " levels");
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw PlatformError("JSON parse error in " + std::string(what) + Where(text, e.what()));
    } catch (const Json::out_of_range& e) {
        // A number beyond the range of a double ("1e400").
        throw PlatformError("JSON in " + std::string(what) + " holds a number out of range" +
                            Where(text, e.what(), false));
    } catch (const Json::exception& e) {
        throw PlatformError("JSON in " + std::string(what) + " could not be read: " + e.what());
    }
}

Json ParseJsonObject(std::string_view text, std::string_view what) {
    Json json = ParseJson(text, what);
    if (!json.is_object()) {
        throw PlatformError("JSON in " + std::string(what) + " is not an object");
    }
    return json;
}

std::string ToCompactText(const Json& json) {
    return json.dump();
}

int ReadInt(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return 0;
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) {
        return 0;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<int64_t>();
        if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) {
            return 0;
        }
        return static_cast<int>(v);
    }
    const double d = it->get<double>();
    if (!std::isfinite(d) || d > std::numeric_limits<int>::max() ||
        d < std::numeric_limits<int>::min()) {
        return 0;
    }
    return static_cast<int>(std::trunc(d));
}

std::string ReadText(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return {};
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return {};
    }
    return it->get<std::string>();
}

}  // namespace wf
