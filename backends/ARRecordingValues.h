#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Json.h"

namespace wf {

// The readers of an AR recording's values. Each takes the JSON value and the words that
// name it in an error ("the camera position"), and throws a PlatformError in those words
// when the value is not what a recording may hold.
class ARRecordingValues {
  public:
    [[noreturn]] static void Fail(const std::string& what);
    [[noreturn]] static void FailUnknownMember(std::string_view what, const std::string& key);
    // Refuses a member of `object` that is not one of `keys`.
    static void OnlyKeys(const Json& object, std::string_view what,
                         std::initializer_list<std::string_view> keys);
    // The member `key` of `object`, which must have it.
    static const Json& Member(const Json& object, std::string_view key, std::string_view what);
    // The member `key` of `object`, or null when it has none.
    static const Json* Optional(const Json& object, std::string_view key);
    // The value as a list or an object; `name` is the member's name.
    static const Json& List(const Json& value, std::string_view name);
    static const Json& Object(const Json& value, std::string_view name);

    static double Number(const Json& value, const std::string& what);
    // A finite number within a float's range.
    static float Float(const Json& value, const std::string& what);
    static int64_t Id(const Json& value, const std::string& what);
    // A whole number from 0 to maxValue.
    template <typename E>
    static E Enum(const Json& value, const std::string& what, int maxValue) {
        return static_cast<E>(EnumValue(value, what, maxValue));
    }
    template <int N>
    static glm::vec<N, float> Vec(const Json& value, const std::string& what) {
        CheckList(value, what, N);
        glm::vec<N, float> v;
        for (int i = 0; i < N; ++i) {
            v[i] = Float(value[static_cast<size_t>(i)], what);
        }
        return v;
    }
    // A place in metres, within ARFrame::kMaxDistance of the tracking origin.
    static glm::vec3 Position(const Json& value, const std::string& what);
    // A size in metres, above 0 and up to ARFrame::kMaxDistance.
    static float Length(const Json& value, const std::string& what);
    // A quaternion [x, y, z, w] of non-zero length, normalised.
    static glm::quat Quat(const Json& value, const std::string& what);

  private:
    static int64_t EnumValue(const Json& value, const std::string& what, int maxValue);
    static void CheckList(const Json& value, const std::string& what, int count);
};

}  // namespace wf
