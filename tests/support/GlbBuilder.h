#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace wf::test {

// Makes small glTF binaries for the tests: data goes into the binary chunk, each piece in
// a buffer view of its own with an accessor over it; the document is open to change
// before Build() puts the file together.
class GlbBuilder {
  public:
    using Json = nlohmann::json;

    GlbBuilder();

    // An accessor of floats of a type ("SCALAR", "VEC2", "VEC3", "VEC4", "MAT4").
    int Floats(const std::vector<float>& values, const std::string& type);
    // An accessor of unsigned shorts (indices) or unsigned bytes ("VEC4" joints).
    int Shorts(const std::vector<uint16_t>& values, const std::string& type = "SCALAR");
    int Bytes(const std::vector<uint8_t>& values, const std::string& type);
    // Raw bytes in a buffer view of their own; returns the view's index.
    int View(const std::string& bytes);

    // The file: header, JSON chunk, binary chunk.
    std::string Build() const;

    Json json;

    // A small character: a quad 1 m wide and 1 m tall, its lower edge held by the joint
    // "Hip" (node 1, at the origin) and its upper edge by "Head" (node 2, 1 m up), with
    // a morph target "MouthOpen" that lifts the upper edge by 0.2 m, and the clips "Idle"
    // (Head stays 1 m up) and "Talking" (Head rises to 2 m at 1 s and is back at 2 s).
    static GlbBuilder Character();
    // A static object: one triangle, with no skin or clips.
    static GlbBuilder Object();

  private:
    int Accessor(int view, int componentType, size_t count, const std::string& type);

    std::string bin_;
};

}  // namespace wf::test
