/*
 * Checks single JSON values of a recording and converts them to C++ and glm types, throwing a
 * PlatformError through Fail when one does not fit. The checks build on each other: Float starts
 * from Number, Vec from CheckList and Float, and Position and Quat from Vec. A value that reaches
 * a range check is therefore already known to be a finite number that fits a float.
 */
#include "backends/ARRecordingValues.h"

#include <cmath>

#include <fmt/format.h>

#include "backends/ARFrame.h"
#include "platform/PlatformError.h"

namespace wf {

// Must not return: Member, for one, dereferences its iterator right after the check that calls
// this.
void ARRecordingValues::Fail(const std::string& what) {
    throw PlatformError(what);
}

void ARRecordingValues::FailUnknownMember(std::string_view what, const std::string& key) {
    Fail(std::string(what) + " has an unknown member \"" + key + "\"");
}

// Finds only members that should not be there. A missing one goes unnoticed here and is caught by
// Member.
void ARRecordingValues::OnlyKeys(const Json& object, std::string_view what,
                                 std::initializer_list<std::string_view> keys) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const auto k : keys) {
            known = known || key == k;
        }
        if (!known) {
            FailUnknownMember(what, key);
        }
    }
}

// The reference points into `object`, so it must not outlive it.
const Json& ARRecordingValues::Member(const Json& object, std::string_view key,
                                      std::string_view what) {
    const auto it = object.find(key);
    if (it == object.end()) {
        Fail(std::string(what) + " lacks \"" + std::string(key) + "\"");
    }
    return *it;
}

// A member that is present with the value null still gives a pointer. That is how "surface": null
// reaches its reader, while "camera": null is refused as not being an object.
const Json* ARRecordingValues::Optional(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& ARRecordingValues::List(const Json& value, std::string_view name) {
    if (!value.is_array()) {
        Fail("\"" + std::string(name) + "\" is not a list");
    }
    return value;
}

const Json& ARRecordingValues::Object(const Json& value, std::string_view name) {
    if (!value.is_object()) {
        Fail("\"" + std::string(name) + "\" is not an object");
    }
    return value;
}

double ARRecordingValues::Number(const Json& value, const std::string& what) {
    if (!value.is_number()) {
        Fail(what + " is not a number");
    }
    const double d = value.get<double>();
    // NaN compares false with everything, so a test such as ReadTime's `< 0.0` would let it
    // through without this.
    if (!std::isfinite(d)) {
        Fail(what + " is not a finite number");
    }
    return d;
}

float ARRecordingValues::Float(const Json& value, const std::string& what) {
    const double d = Number(value, what);
    // Just under the largest float, about 3.4e38. Converting a double beyond a float's range, such
    // as 1e39, is undefined, so it is refused first.
    if (std::abs(d) > 3.0e38) {
        Fail(what + " is too large");
    }
    return static_cast<float>(d);
}

int64_t ARRecordingValues::Id(const Json& value, const std::string& what) {
    if (!value.is_number_integer()) {
        Fail(what + " is not a whole number");
    }
    return value.get<int64_t>();
}

int64_t ARRecordingValues::EnumValue(const Json& value, const std::string& what, int maxValue) {
    if (!value.is_number_integer()) {
        Fail(what + " is not a whole number");
    }
    // Compared in 64 bits before Enum casts it, so a huge number cannot wrap round to a known
    // value.
    const auto v = value.get<int64_t>();
    if (v < 0 || v > maxValue) {
        Fail(what + " has the unknown value " + std::to_string(v));
    }
    return v;
}

// Checks the shape only; Vec checks the elements one by one through Float.
void ARRecordingValues::CheckList(const Json& value, const std::string& what, int count) {
    if (!value.is_array() || value.size() != static_cast<size_t>(count)) {
        Fail(what + " is not a list of " + std::to_string(count) + " numbers");
    }
}

// Farther than any phone tracks is refused, so that placing and drawing it stay finite.
glm::vec3 ARRecordingValues::Position(const Json& value, const std::string& what) {
    const glm::vec3 p = Vec<3>(value, what);
    // Each axis is held to the limit on its own: -100000 passes and 100001 does not.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(p[i]) > ARFrame::kMaxDistance) {
            Fail(fmt::format("{} is more than {} metres from the tracking origin", what,
                             ARFrame::kMaxDistance));
        }
    }
    return p;
}

float ARRecordingValues::Length(const Json& value, const std::string& what) {
    const float d = Float(value, what);
    if (!(d > 0.0f) || d > ARFrame::kMaxDistance) {
        Fail(fmt::format("{} {} is not a length above 0 and up to {} metres", what, d,
                         ARFrame::kMaxDistance));
    }
    return d;
}

// Normalised in double: a float's square of a large component is infinite, and its
// normal then zero, which would write a frame that cannot be read back.
glm::quat ARRecordingValues::Quat(const Json& value, const std::string& what) {
    const glm::dvec4 v(Vec<4>(value, what + " (x, y, z, w)"));
    const double len = glm::length(v);
    if (!(len > 1e-6)) {
        Fail(what + " is not a rotation (its length is zero)");
    }
    // Dividing by the length turns [0, 0, 0, 2] into [0, 0, 0, 1]. The components are then passed
    // with w first, as glm's constructor takes them, and normalised again to take out the rounding
    // of the step down to float.
    const glm::dvec4 n = v / len;
    return glm::normalize(glm::quat(static_cast<float>(n.w), static_cast<float>(n.x),
                                    static_cast<float>(n.y), static_cast<float>(n.z)));
}

}  // namespace wf
