/*
 * Builds small binary glTF 2.0 models in memory. Typed arrays enter through Floats, Shorts or
 * Bytes, which append their bytes to one shared buffer and record a view and an accessor in the
 * JSON. The index they return is what meshes, skins and animations then refer to, so data must be
 * added before the JSON that uses it. Build finally frames the JSON and the buffer as one file,
 * and two ready-made models show the whole path.
 */
#include "tests/support/GlbBuilder.h"

#include <cstring>

namespace wf::test {

namespace {

// Shifts the value out low byte first, so the result is little-endian on any host: 0x01020304
// becomes 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

size_t Components(const std::string& type) {
    if (type == "VEC2") {
        return 2;
    }
    if (type == "VEC3") {
        return 3;
    }
    if (type == "VEC4") {
        return 4;
    }
    if (type == "MAT4") {
        return 16;
    }
    // SCALAR and any name not listed above count as one component.
    return 1;
}

}  // namespace

GlbBuilder::GlbBuilder() {
    json = {{"asset", {{"version", "2.0"}}},
            {"buffers", Json::array()},
            {"bufferViews", Json::array()},
            {"accessors", Json::array()}};
}

int GlbBuilder::View(const std::string& bytes) {
    // Padding goes in before the offset is taken, so each view starts on a multiple of 4 and the
    // filler belongs to no view. After three shorts (6 bytes) the next view starts at 8.
    while (bin_.size() % 4 != 0) {
        bin_.push_back('\0');
    }
    json["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", bytes.size()}});
    bin_ += bytes;
    return static_cast<int>(json["bufferViews"].size()) - 1;
}

int GlbBuilder::Accessor(int view, int componentType, size_t count, const std::string& type) {
    json["accessors"].push_back(
        {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
    return static_cast<int>(json["accessors"].size()) - 1;
}

int GlbBuilder::Floats(const std::vector<float>& values, const std::string& type) {
    std::string bytes(values.size() * 4, '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    // The accessor counts elements, not floats: 12 floats as VEC3 make 4. 5126 is glTF's code for
    // float; 5123 and 5121 below are unsigned short and unsigned byte.
    const int accessor = Accessor(View(bytes), 5126, values.size() / Components(type), type);
    if (type == "VEC3" && !values.empty()) {
        // Positions carry their bounds, as exporters write them.
        std::vector<float> lo(values.begin(), values.begin() + 3);
        std::vector<float> hi = lo;
        for (size_t i = 0; i < values.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], values[i]);
            hi[i % 3] = std::max(hi[i % 3], values[i]);
        }
        json["accessors"][static_cast<size_t>(accessor)]["min"] = lo;
        json["accessors"][static_cast<size_t>(accessor)]["max"] = hi;
    }
    return accessor;
}

int GlbBuilder::Shorts(const std::vector<uint16_t>& values, const std::string& type) {
    std::string bytes(values.size() * 2, '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return Accessor(View(bytes), 5123, values.size() / Components(type), type);
}

int GlbBuilder::Bytes(const std::vector<uint8_t>& values, const std::string& type) {
    return Accessor(View(std::string(values.begin(), values.end())), 5121,
                    values.size() / Components(type), type);
}

std::string GlbBuilder::Build() const {
    // Works on copies, so the builder can be changed and built again without padding or the buffer
    // entry piling up.
    Json document = json;
    std::string bin = bin_;
    while (bin.size() % 4 != 0) {
        bin.push_back('\0');
    }
    if (!bin.empty()) {
        // A buffer without a uri refers to the file's binary chunk, and its length here includes
        // the padding.
        document["buffers"] = Json::array({{{"byteLength", bin.size()}}});
    } else {
        document.erase("buffers");
    }
    std::string text = document.dump();
    // Spaces keep the padded chunk valid JSON, which zero bytes would not.
    while (text.size() % 4 != 0) {
        text.push_back(' ');
    }
    std::string out = "glTF";
    PutU32(out, 2);
    // The total counts the 12-byte header and 8 bytes ahead of each chunk: 100 bytes of JSON and
    // 16 of data give 12 + 8 + 100 + 8 + 16 = 144.
    PutU32(out, static_cast<uint32_t>(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size())));
    PutU32(out, static_cast<uint32_t>(text.size()));
    out += "JSON";
    out += text;
    if (!bin.empty()) {
        PutU32(out, static_cast<uint32_t>(bin.size()));
        // The explicit length keeps the closing zero of the four-byte chunk type; a plain literal
        // would add only three bytes.
        out += std::string("BIN\0", 4);
        out += bin;
    }
    return out;
}

GlbBuilder GlbBuilder::Character() {
    GlbBuilder b;
    const int positions = b.Floats({-0.5f, 0, 0, 0.5f, 0, 0, -0.5f, 1, 0, 0.5f, 1, 0}, "VEC3");
    const int normals = b.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    const int indices = b.Shorts({0, 1, 2, 2, 1, 3});
    // Joint numbers index the skin's joint list, not the nodes: 0 is Hip (node 1) and 1 is Head
    // (node 2). The two lower vertices follow Hip, the two upper ones Head.
    const int joints = b.Bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    const int weights = b.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    // Offsets from the base positions: at full weight the upper edge rises from 1 to 1.2.
    const int mouth = b.Floats({0, 0, 0, 0, 0, 0, 0, 0.2f, 0, 0, 0.2f, 0}, "VEC3");
    // Hip at the origin, Head 1 m up: their inverse bind matrices undo that (column-major).
    const int bind = b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                               1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                              "MAT4");
    const int idleTimes = b.Floats({0, 1}, "SCALAR");
    // Idle holds Head at its rest height, while Talking lifts it from 1 to 2 and back over two
    // seconds.
    const int idleValues = b.Floats({0, 1, 0, 0, 1, 0}, "VEC3");
    const int talkTimes = b.Floats({0, 1, 2}, "SCALAR");
    const int talkValues = b.Floats({0, 1, 0, 0, 2, 0, 0, 1, 0}, "VEC3");
    b.json["scene"] = 0;
    b.json["scenes"] = Json::array({{{"nodes", {0}}}});
    // Children, joints and animation targets name nodes by their place in this list, so reordering
    // it means changing those numbers too.
    b.json["nodes"] = Json::array({
        {{"name", "Root"}, {"children", {1, 3}}},
        {{"name", "Hip"}, {"children", {2}}},
        {{"name", "Head"}, {"translation", {0, 1, 0}}},
        {{"name", "Body"}, {"mesh", 0}, {"skin", 0}},
    });
    b.json["meshes"] = Json::array({{
        {"name", "Body"},
        {"primitives",
         Json::array({{{"attributes",
                        {{"POSITION", positions},
                         {"NORMAL", normals},
                         {"JOINTS_0", joints},
                         {"WEIGHTS_0", weights}}},
                       {"indices", indices},
                       {"material", 0},
                       {"targets", Json::array({{{"POSITION", mouth}}})}}})},
        {"weights", {0.0}},
        {"extras", {{"targetNames", {"MouthOpen"}}}},
    }});
    b.json["materials"] = Json::array(
        {{{"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.6, 0.2, 1.0}}}}}});
    b.json["skins"] = Json::array({{{"joints", {1, 2}}, {"inverseBindMatrices", bind}}});
    auto clip = [&](const char* name, int times, int values) {
        return Json{{"name", name},
                    {"samplers", Json::array({{{"input", times}, {"output", values}}})},
                    {"channels", Json::array({{{"sampler", 0},
                                               {"target", {{"node", 2}, {"path", "translation"}}}}})}};
    };
    b.json["animations"] =
        Json::array({clip("Idle", idleTimes, idleValues), clip("Talking", talkTimes, talkValues)});
    return b;
}

// A single unindexed triangle, with no skin, material, animation or scene list.
GlbBuilder GlbBuilder::Object() {
    GlbBuilder b;
    const int positions = b.Floats({0, 0, 0, 0.4f, 0, 0, 0, 0.4f, 0.1f}, "VEC3");
    b.json["nodes"] = Json::array({{{"name", "Tower"}, {"mesh", 0}}});
    b.json["meshes"] =
        Json::array({{{"primitives", Json::array({{{"attributes", {{"POSITION", positions}}}}})}}});
    return b;
}

}  // namespace wf::test
