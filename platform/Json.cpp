#include "platform/Json.h"

#include <cmath>
#include <limits>

#include "platform/PlatformError.h"

namespace wf {

Json ParseJson(std::string_view text, std::string_view what) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw PlatformError("JSON parse error in " + std::string(what) + ": " + e.what());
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
