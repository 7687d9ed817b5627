#include "backends/ModelReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>  // tinygltf's writer needs it even without file access
#include <initializer_list>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

// tinygltf is compiled here, once: without its image decoder (pictures go through
// PictureDecoder) and without file access (a .glb holds everything it needs).
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

#include "backends/PictureDecoder.h"
#include "platform/Json.h"
#include "platform/PlatformError.h"

namespace wf {

namespace {

constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
constexpr size_t kHeaderBytes = 12;
constexpr size_t kChunkHeaderBytes = 8;

uint32_t ReadU32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return v;
}

uint32_t ReadBigU32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return v;
}

// Mirrors in z, from glTF's right-handed frame into the engine's left-handed one.
glm::vec3 Mirror(glm::vec3 v) {
    return {v.x, v.y, -v.z};
}
glm::quat Mirror(glm::quat q) {
    return glm::quat(q.w, -q.x, -q.y, q.z);
}
glm::mat4 Mirror(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    return s * m * s;
}

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) {
        return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
    });
}

// The reading of one file: its name for the messages and the numbers read so far.
class Reading {
  public:
    Reading(const tinygltf::Model& gltf, const std::string& name) : gltf_(gltf), name_(name) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw PlatformError(fmt::format("Model \"{}\" {}", name_, what));
    }

    // The accessor's elements as numbers, the type's count of components per element;
    // normalised integers read as 0..1 (or -1..1). `kinds` are the component types taken.
    std::vector<double> Numbers(int index, int type, std::initializer_list<int> kinds,
                                const std::string& what);
    // The same as floats, every one finite.
    std::vector<float> Floats(int index, int type, std::initializer_list<int> kinds,
                              const std::string& what);
    size_t Count(int index) const { return gltf_.accessors[static_cast<size_t>(index)].count; }
    // The bytes of a buffer view, checked against its buffer.
    std::pair<const unsigned char*, size_t> View(int view, const std::string& what) const;

  private:
    void Take(size_t numbers, const std::string& what);

    const tinygltf::Model& gltf_;
    const std::string& name_;
    size_t numbers_ = 0;
};

std::pair<const unsigned char*, size_t> Reading::View(int view, const std::string& what) const {
    if (view < 0 || static_cast<size_t>(view) >= gltf_.bufferViews.size()) {
        Fail(fmt::format("has {} in buffer view {}, which is not in the file", what, view));
    }
    const tinygltf::BufferView& v = gltf_.bufferViews[static_cast<size_t>(view)];
    if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= gltf_.buffers.size()) {
        Fail(fmt::format("has buffer view {} in buffer {}, which is not in the file", view,
                         v.buffer));
    }
    const auto& data = gltf_.buffers[static_cast<size_t>(v.buffer)].data;
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) {
        Fail(fmt::format("has buffer view {} reaching past the end of its buffer ({} + {} > {} "
                         "bytes)",
                         view, v.byteOffset, v.byteLength, data.size()));
    }
    return {data.data() + v.byteOffset, v.byteLength};
}

void Reading::Take(size_t numbers, const std::string& what) {
    if (numbers > ModelReader::kMaxNumbers - numbers_) {
        Fail(fmt::format("has {} too large to read (more than {} numbers in all)", what,
                         ModelReader::kMaxNumbers));
    }
    numbers_ += numbers;
}

// One component of the given type at `p`, as a number; normalised integers to 0..1 or
// -1..1, as glTF defines them.
double Component(const unsigned char* p, int kind, bool normalized) {
    switch (kind) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? p[0] / 255.0 : p[0];
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const auto v = static_cast<int8_t>(p[0]);
        return normalized ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? v / 65535.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0.0;
    }
}

std::string TypeName(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return "SCALAR";
    case TINYGLTF_TYPE_VEC2:
        return "VEC2";
    case TINYGLTF_TYPE_VEC3:
        return "VEC3";
    case TINYGLTF_TYPE_VEC4:
        return "VEC4";
    case TINYGLTF_TYPE_MAT4:
        return "MAT4";
    default:
        return std::to_string(type);
    }
}

std::vector<double> Reading::Numbers(int index, int type, std::initializer_list<int> kinds,
                                     const std::string& what) {
    if (index < 0 || static_cast<size_t>(index) >= gltf_.accessors.size()) {
        Fail(fmt::format("has {} in accessor {}, which is not in the file", what, index));
    }
    const tinygltf::Accessor& a = gltf_.accessors[static_cast<size_t>(index)];
    const std::string label = fmt::format("{} (accessor {})", what, index);
    if (a.type != type) {
        Fail(fmt::format("has {} of type {}; {} is read", label, TypeName(a.type),
                         TypeName(type)));
    }
    if (std::find(kinds.begin(), kinds.end(), a.componentType) == kinds.end()) {
        Fail(fmt::format("has {} of component type {}, which is not read there", label,
                         a.componentType));
    }
    const auto components = static_cast<size_t>(tinygltf::GetNumComponentsInType(
        static_cast<uint32_t>(type)));
    const auto size = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(
        static_cast<uint32_t>(a.componentType)));
    const size_t elementBytes = components * size;
    if (a.count > ModelReader::kMaxNumbers / components) {
        Fail(fmt::format("has {} of {} elements, too many to read", label, a.count));
    }
    Take(a.count * components, label);
    std::vector<double> out(a.count * components, 0.0);

    auto readElements = [&](const unsigned char* base, size_t available, size_t offset,
                            size_t stride, size_t count, auto&& place) {
        if (count == 0) {
            return;
        }
        if (offset > available || available - offset < elementBytes ||
            (count - 1) > (available - offset - elementBytes) / stride) {
            Fail(fmt::format("has {} reaching past the end of its buffer view", label));
        }
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* p = base + offset + i * stride;
            for (size_t c = 0; c < components; ++c) {
                place(i, c, Component(p + c * size, a.componentType, a.normalized));
            }
        }
    };

    if (a.bufferView >= 0) {
        const auto [base, available] = View(a.bufferView, label);
        const auto& view = gltf_.bufferViews[static_cast<size_t>(a.bufferView)];
        size_t stride = elementBytes;
        if (view.byteStride != 0) {
            if (view.byteStride < elementBytes || view.byteStride > 252 ||
                view.byteStride % size != 0) {
                Fail(fmt::format("has {} with a byte stride of {}, which does not fit its "
                                 "elements",
                                 label, view.byteStride));
            }
            stride = view.byteStride;
        }
        readElements(base, available, a.byteOffset, stride, a.count,
                     [&](size_t i, size_t c, double v) { out[i * components + c] = v; });
    }
    if (a.sparse.isSparse) {
        // A few elements replaced: their indices, then their values, in views of their own.
        if (a.sparse.count < 0 || static_cast<size_t>(a.sparse.count) > a.count) {
            Fail(fmt::format("has {} replacing {} of its {} elements", label, a.sparse.count,
                             a.count));
        }
        const auto sparseCount = static_cast<size_t>(a.sparse.count);
        const int indexKind = a.sparse.indices.componentType;
        if (indexKind != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            indexKind != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            indexKind != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            Fail(fmt::format("has {} with sparse indices of component type {}", label,
                             indexKind));
        }
        if (a.sparse.indices.byteOffset < 0 || a.sparse.values.byteOffset < 0) {
            Fail(fmt::format("has {} with a negative sparse offset", label));
        }
        const auto [indexBase, indexBytes] = View(a.sparse.indices.bufferView, label);
        const auto indexSize = static_cast<size_t>(
            tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(indexKind)));
        const auto indexOffset = static_cast<size_t>(a.sparse.indices.byteOffset);
        if (sparseCount > 0 && (indexOffset > indexBytes ||
                                (indexBytes - indexOffset) / indexSize < sparseCount)) {
            Fail(fmt::format("has {} with sparse indices reaching past their buffer view",
                             label));
        }
        std::vector<size_t> targets(sparseCount);
        for (size_t i = 0; i < sparseCount; ++i) {
            const double v = Component(indexBase + indexOffset + i * indexSize, indexKind, false);
            if (v >= static_cast<double>(a.count)) {
                Fail(fmt::format("has {} with a sparse index {} beyond its {} elements", label,
                                 v, a.count));
            }
            targets[i] = static_cast<size_t>(v);
        }
        const auto [valueBase, valueBytes] = View(a.sparse.values.bufferView, label);
        readElements(valueBase, valueBytes, static_cast<size_t>(a.sparse.values.byteOffset),
                     elementBytes, sparseCount, [&](size_t i, size_t c, double v) {
                         out[targets[i] * components + c] = v;
                     });
    }
    return out;
}

std::vector<float> Reading::Floats(int index, int type, std::initializer_list<int> kinds,
                                   const std::string& what) {
    const std::vector<double> numbers = Numbers(index, type, kinds, what);
    std::vector<float> out(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (!Finite({numbers[i]})) {
            Fail(fmt::format("has {} (accessor {}) holding a number that is not a finite float", what,
                             index));
        }
        out[i] = static_cast<float>(numbers[i]);
    }
    return out;
}

std::vector<glm::vec3> Vec3s(const std::vector<float>& f) {
    std::vector<glm::vec3> out(f.size() / 3);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = Mirror(glm::vec3(f[3 * i], f[3 * i + 1], f[3 * i + 2]));
    }
    return out;
}

// Smooth normals from the triangles, for a mesh that brings none.
std::vector<glm::vec3> MakeNormals(const std::vector<glm::vec3>& vertices,
                                   const std::vector<int>& triangles) {
    std::vector<glm::vec3> normals(vertices.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const auto a = static_cast<size_t>(triangles[t]);
        const auto b = static_cast<size_t>(triangles[t + 1]);
        const auto c = static_cast<size_t>(triangles[t + 2]);
        // Clockwise is the front in the engine's left-handed frame.
        const glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float length = glm::length(n);
        n = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    return normals;
}

// Whether the JSON member's value is a whole number from 0 to `limit`.
bool IsIndex(const Json& object, const char* key, double limit) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    return it->is_number() && it->get<double>() >= 0 && it->get<double>() <= limit &&
           std::floor(it->get<double>()) == it->get<double>();
}

}  // namespace

bool ModelReader::LooksLikeModel(const std::string& bytes) {
    return bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
}

ModelPtr ModelReader::Read(const std::string& bytes, const std::string& name) {
    auto fail = [&](const std::string& what) -> void {
        throw PlatformError(fmt::format("Model \"{}\" {}", name, what));
    };
    // The container: a 12-byte header, the JSON chunk, then an optional binary chunk.
    if (bytes.size() > kMaxFileBytes) {
        fail(fmt::format("is {} bytes; at most {} are read", bytes.size(), kMaxFileBytes));
    }
    if (!LooksLikeModel(bytes)) {
        fail("is not a glTF binary (.glb) model");
    }
    if (bytes.size() < kHeaderBytes + kChunkHeaderBytes) {
        fail(fmt::format("is cut short: {} bytes", bytes.size()));
    }
    if (const uint32_t version = ReadU32(bytes, 4); version != 2) {
        fail(fmt::format("is glTF version {}; version 2 is read", version));
    }
    if (const uint32_t length = ReadU32(bytes, 8); length != bytes.size()) {
        fail(fmt::format("declares {} bytes but has {}: it is cut short or has bytes after "
                         "its end",
                         length, bytes.size()));
    }
    const size_t jsonLength = ReadU32(bytes, 12);
    if (ReadU32(bytes, 16) != kJsonChunk) {
        fail("does not begin with its JSON chunk");
    }
    const size_t jsonStart = kHeaderBytes + kChunkHeaderBytes;
    if (jsonLength == 0 || jsonLength > bytes.size() - jsonStart) {
        fail(fmt::format("has a JSON chunk of {} bytes reaching past the end of the file",
                         jsonLength));
    }
    size_t binLength = 0;
    const size_t binHeader = jsonStart + jsonLength;
    if (binHeader < bytes.size()) {
        if (bytes.size() - binHeader < kChunkHeaderBytes) {
            fail("has a binary chunk cut short");
        }
        binLength = ReadU32(bytes, binHeader);
        if (ReadU32(bytes, binHeader + 4) != kBinChunk) {
            fail("has a second chunk that is not its binary chunk");
        }
        if (binLength > bytes.size() - binHeader - kChunkHeaderBytes) {
            fail(fmt::format("has a binary chunk of {} bytes reaching past the end of the file",
                             binLength));
        }
    }

    // What tinygltf does not check before it reads: buffers and pictures must lie in the
    // file, and nothing may name another file.
    Json json;
    try {
        json = ParseJson(std::string_view(bytes).substr(jsonStart, jsonLength), name);
    } catch (const PlatformError& e) {
        fail(std::string("cannot be read: ") + e.what());
    }
    if (!json.is_object()) {
        fail("has a JSON chunk that is not an object");
    }
    auto array = [&](const char* key) -> const Json* {
        const auto it = json.find(key);
        if (it == json.end()) {
            return nullptr;
        }
        if (!it->is_array()) {
            fail(fmt::format("has \"{}\" that is not a list", key));
        }
        return &*it;
    };
    if (const auto required = json.find("extensionsRequired");
        required != json.end() && required->is_array() && !required->empty()) {
        fail(fmt::format("needs the extension {}, which is not read", required->front().dump()));
    }
    std::vector<uint64_t> bufferBytes;
    if (const Json* buffers = array("buffers")) {
        for (size_t i = 0; i < buffers->size(); ++i) {
            const Json& b = (*buffers)[i];
            if (!b.is_object() || b.contains("uri")) {
                fail(fmt::format("has buffer {} outside its binary chunk; a .glb keeps its data "
                                 "in it",
                                 i));
            }
            if (i > 0) {
                fail("has more than one buffer; a .glb has one, its binary chunk");
            }
            if (!IsIndex(b, "byteLength", static_cast<double>(binLength)) ||
                !b.contains("byteLength")) {
                fail(fmt::format("has a buffer longer than its binary chunk of {} bytes",
                                 binLength));
            }
            bufferBytes.push_back(b["byteLength"].get<uint64_t>());
        }
    }
    const Json* views = array("bufferViews");
    if (views != nullptr) {
        for (size_t i = 0; i < views->size(); ++i) {
            const Json& v = (*views)[i];
            const double limit = 1u << 30;
            if (!v.is_object() || !IsIndex(v, "buffer", limit) || !IsIndex(v, "byteOffset", limit) ||
                !IsIndex(v, "byteLength", limit) || !IsIndex(v, "byteStride", 252)) {
                fail(fmt::format("has buffer view {} with a number that is not a count of bytes",
                                 i));
            }
        }
    }
    if (const Json* images = array("images")) {
        for (size_t i = 0; i < images->size(); ++i) {
            const Json& image = (*images)[i];
            if (!image.is_object() || image.contains("uri") || !image.contains("bufferView") ||
                !IsIndex(image, "bufferView", 1u << 30)) {
                fail(fmt::format("has image {} outside its binary chunk; a .glb keeps its "
                                 "pictures in buffer views",
                                 i));
            }
            const auto view = image["bufferView"].get<size_t>();
            if (views == nullptr || view >= views->size()) {
                fail(fmt::format("has image {} in buffer view {}, which is not in the file", i,
                                 view));
            }
            const Json& v = (*views)[view];
            const uint64_t buffer = v.value("buffer", uint64_t{0});
            const uint64_t offset = v.value("byteOffset", uint64_t{0});
            const uint64_t length = v.value("byteLength", uint64_t{0});
            if (length == 0) {
                fail(fmt::format("has image {} without bytes", i));
            }
            if (buffer >= bufferBytes.size() || offset + length > bufferBytes[buffer]) {
                fail(fmt::format("has image {} reaching past the end of its buffer", i));
            }
        }
    }

    tinygltf::TinyGLTF loader;
    // Pictures are kept as their file bytes and decoded below; a buffer view's bytes were
    // checked above.
    loader.SetImageLoader(
        [](tinygltf::Image* image, const int, std::string*, std::string*, int, int,
           const unsigned char* data, int size, void*) {
            image->image.assign(data, data + std::max(size, 0));
            image->as_is = true;
            return true;
        },
        nullptr);
    tinygltf::Model gltf;
    std::string err;
    std::string warn;
    if (!loader.LoadBinaryFromMemory(&gltf, &err, &warn,
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<unsigned int>(bytes.size()), "")) {
        std::string first = err.substr(0, err.find('\n'));
        fail("could not be read: " + (first.empty() ? std::string("not a glTF model") : first));
    }

    Reading reading(gltf, name);
    auto model = std::make_shared<Model>();

    // Nodes, and their tree.
    if (gltf.nodes.size() > kMaxNodes) {
        fail(fmt::format("has {} nodes; at most {} are read", gltf.nodes.size(), kMaxNodes));
    }
    if (gltf.meshes.size() > kMaxMeshes) {
        fail(fmt::format("has {} meshes; at most {} are read", gltf.meshes.size(), kMaxMeshes));
    }
    const size_t nodeCount = gltf.nodes.size();
    model->nodes.resize(nodeCount);
    for (size_t i = 0; i < nodeCount; ++i) {
        const tinygltf::Node& g = gltf.nodes[i];
        Model::Node& node = model->nodes[i];
        node.name = g.name;
        if (g.mesh >= 0 && static_cast<size_t>(g.mesh) >= gltf.meshes.size()) {
            fail(fmt::format("has node {} showing mesh {}, which is not in the file", i, g.mesh));
        }
        if (g.skin >= 0 && static_cast<size_t>(g.skin) >= gltf.skins.size()) {
            fail(fmt::format("has node {} bent by skin {}, which is not in the file", i, g.skin));
        }
        node.mesh = std::max(g.mesh, -1);
        node.skin = std::max(g.skin, -1);
        if (!g.matrix.empty()) {
            if (g.matrix.size() != 16) {
                fail(fmt::format("has node {} with a matrix of {} numbers", i, g.matrix.size()));
            }
            glm::mat4 m;
            for (size_t k = 0; k < 16; ++k) {
                if (!Finite({g.matrix[k]})) {
                    fail(fmt::format("has node {} with a number that is not a finite float", i));
                }
                glm::value_ptr(m)[k] = static_cast<float>(g.matrix[k]);  // column-major, as glTF
            }
            // Translation, rotation and scale: the columns' lengths are the scale, what is
            // left of the upper 3x3 the rotation. Shear and perspective are not kept.
            const glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                  glm::length(glm::vec3(m[2])));
            if (!(scale.x > 1e-12f && scale.y > 1e-12f && scale.z > 1e-12f) ||
                glm::determinant(glm::mat3(m)) <= 0.0f) {
                fail(fmt::format("has node {} with a matrix that is no transform", i));
            }
            const glm::mat3 turn{glm::vec3(m[0]) / scale.x, glm::vec3(m[1]) / scale.y,
                                 glm::vec3(m[2]) / scale.z};
            node.translation = glm::vec3(m[3]);
            node.rotation = glm::normalize(glm::quat_cast(turn));
            node.scale = scale;
        } else {
            const auto& t = g.translation;
            const auto& r = g.rotation;
            const auto& s = g.scale;
            if ((!t.empty() && t.size() != 3) || (!r.empty() && r.size() != 4) ||
                (!s.empty() && s.size() != 3)) {
                fail(fmt::format("has node {} with a transform of the wrong size", i));
            }
            if (!t.empty()) {
                if (!Finite({t[0], t[1], t[2]})) {
                    fail(fmt::format("has node {} with a number that is not a finite float", i));
                }
                node.translation = glm::vec3(t[0], t[1], t[2]);
            }
            if (!r.empty()) {
                if (!Finite({r[0], r[1], r[2], r[3]})) {
                    fail(fmt::format("has node {} with a number that is not a finite float", i));
                }
                const glm::quat q(static_cast<float>(r[3]), static_cast<float>(r[0]),
                                  static_cast<float>(r[1]), static_cast<float>(r[2]));
                const float length = glm::length(q);
                node.rotation = length > 1e-6f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
            }
            if (!s.empty()) {
                if (!Finite({s[0], s[1], s[2]})) {
                    fail(fmt::format("has node {} with a number that is not a finite float", i));
                }
                node.scale = glm::vec3(s[0], s[1], s[2]);
            }
        }
        node.translation = Mirror(node.translation);
        node.rotation = Mirror(node.rotation);
        for (const int child : g.children) {
            if (child < 0 || static_cast<size_t>(child) >= nodeCount ||
                static_cast<size_t>(child) == i) {
                fail(fmt::format("has node {} with child {}, which is not another node", i, child));
            }
        }
    }
    for (size_t i = 0; i < nodeCount; ++i) {
        for (const int child : gltf.nodes[i].children) {
            Model::Node& c = model->nodes[static_cast<size_t>(child)];
            if (c.parent >= 0) {
                fail(fmt::format("has node {} as the child of two nodes", child));
            }
            c.parent = static_cast<int>(i);
        }
    }
    // Parents before children; a node never reached from a root lies on a loop.
    for (size_t i = 0; i < nodeCount; ++i) {
        if (model->nodes[i].parent < 0) {
            model->order.push_back(static_cast<int>(i));
        }
    }
    for (size_t k = 0; k < model->order.size(); ++k) {
        for (const int child : gltf.nodes[static_cast<size_t>(model->order[k])].children) {
            model->order.push_back(child);
        }
    }
    if (model->order.size() != nodeCount) {
        fail("has nodes that are their own ancestors");
    }
    // Only the scene's nodes are drawn.
    if (!gltf.scenes.empty()) {
        const size_t scene =
            gltf.defaultScene >= 0 && static_cast<size_t>(gltf.defaultScene) < gltf.scenes.size()
                ? static_cast<size_t>(gltf.defaultScene)
                : 0;
        std::vector<bool> inScene(nodeCount, false);
        for (const int root : gltf.scenes[scene].nodes) {
            if (root < 0 || static_cast<size_t>(root) >= nodeCount) {
                fail(fmt::format("has a scene with node {}, which is not in the file", root));
            }
            inScene[static_cast<size_t>(root)] = true;
        }
        for (const int index : model->order) {
            const int parent = model->nodes[static_cast<size_t>(index)].parent;
            if (parent >= 0 && inScene[static_cast<size_t>(parent)]) {
                inScene[static_cast<size_t>(index)] = true;
            }
        }
        for (size_t i = 0; i < nodeCount; ++i) {
            if (!inScene[i]) {
                model->nodes[i].mesh = -1;
            }
        }
    }

    // Skins.
    for (size_t s = 0; s < gltf.skins.size(); ++s) {
        const tinygltf::Skin& g = gltf.skins[s];
        Skin skin;
        skin.name = g.name;
        if (g.joints.size() > kMaxJoints) {
            fail(fmt::format("has skin {} with {} joints; at most {} are read", s,
                             g.joints.size(), kMaxJoints));
        }
        for (const int joint : g.joints) {
            if (joint < 0 || static_cast<size_t>(joint) >= nodeCount) {
                fail(fmt::format("has skin {} with joint {}, which is not a node", s, joint));
            }
            skin.joints.push_back(joint);
        }
        skin.inverseBindMatrices.assign(skin.joints.size(), glm::mat4(1.0f));
        if (g.inverseBindMatrices >= 0) {
            const std::string what = fmt::format("skin {}'s inverse bind matrices", s);
            const std::vector<float> m = reading.Floats(g.inverseBindMatrices, TINYGLTF_TYPE_MAT4,
                                                        {TINYGLTF_COMPONENT_TYPE_FLOAT}, what);
            if (m.size() / 16 < skin.joints.size()) {
                fail(fmt::format("has {} for {} joints; it has {}", what, m.size() / 16,
                                 skin.joints.size()));
            }
            for (size_t j = 0; j < skin.joints.size(); ++j) {
                skin.inverseBindMatrices[j] = Mirror(glm::make_mat4(m.data() + 16 * j));
            }
        }
        model->skins.push_back(std::move(skin));
    }

    // Meshes, each primitive a Mesh.
    size_t primitives = 0;
    for (const tinygltf::Mesh& g : gltf.meshes) {
        primitives += g.primitives.size();
    }
    if (primitives > kMaxPrimitives) {
        fail(fmt::format("has {} primitives; at most {} are read", primitives, kMaxPrimitives));
    }
    for (size_t mi = 0; mi < gltf.meshes.size(); ++mi) {
        const tinygltf::Mesh& g = gltf.meshes[mi];
        Model::ModelMesh mesh;
        mesh.name = g.name;
        size_t targetCount = 0;
        for (size_t pi = 0; pi < g.primitives.size(); ++pi) {
            const tinygltf::Primitive& p = g.primitives[pi];
            const std::string where = fmt::format("primitive {} of mesh {}", pi, mi);
            if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
                fail(fmt::format("has {} drawn in mode {}; only triangles are read", where,
                                 p.mode));
            }
            auto attribute = [&](const char* key) {
                const auto it = p.attributes.find(key);
                return it == p.attributes.end() ? -1 : it->second;
            };
            const int position = attribute("POSITION");
            if (position < 0) {
                fail(fmt::format("has {} without positions", where));
            }
            if (attribute("JOINTS_1") >= 0 || attribute("WEIGHTS_1") >= 0) {
                fail(fmt::format("has {} with more than four joints per vertex", where));
            }
            auto mesh3d = std::make_shared<Mesh>();
            std::vector<glm::vec3> vertices = Vec3s(reading.Floats(
                position, TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, where + "'s positions"));
            const size_t n = vertices.size();
            if (n > kMaxVertices) {
                fail(fmt::format("has {} with {} vertices; at most {} are read", where, n,
                                 kMaxVertices));
            }
            auto sameCount = [&](int accessor, const char* what) {
                if (reading.Count(accessor) != n) {
                    fail(fmt::format("has {} with {} {} for {} vertices", where,
                                     reading.Count(accessor), what, n));
                }
            };
            std::vector<int> triangles;
            if (p.indices >= 0) {
                const std::vector<double> indices = reading.Numbers(
                    p.indices, TINYGLTF_TYPE_SCALAR,
                    {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                    where + "'s indices");
                triangles.reserve(indices.size());
                for (const double v : indices) {
                    if (v >= static_cast<double>(n)) {
                        fail(fmt::format("has {} with vertex index {} beyond its {} vertices",
                                         where, v, n));
                    }
                    triangles.push_back(static_cast<int>(v));
                }
            } else {
                triangles.resize(n);
                for (size_t i = 0; i < n; ++i) {
                    triangles[i] = static_cast<int>(i);
                }
            }
            if (triangles.size() % 3 != 0) {
                fail(fmt::format("has {} with {} indices, which is not whole triangles", where,
                                 triangles.size()));
            }
            // Mirroring turns the winding round; swapping two corners turns it back.
            for (size_t t = 0; t < triangles.size(); t += 3) {
                std::swap(triangles[t + 1], triangles[t + 2]);
            }
            std::vector<glm::vec3> normals;
            if (const int normal = attribute("NORMAL"); normal >= 0) {
                normals = Vec3s(reading.Floats(normal, TINYGLTF_TYPE_VEC3,
                                               {TINYGLTF_COMPONENT_TYPE_FLOAT}, where + "'s normals"));
                sameCount(normal, "normals");
            } else {
                normals = MakeNormals(vertices, triangles);
            }
            if (const int uv = attribute("TEXCOORD_0"); uv >= 0) {
                const std::vector<float> f = reading.Floats(
                    uv, TINYGLTF_TYPE_VEC2,
                    {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                    where + "'s texture coordinates");
                sameCount(uv, "texture coordinates");
                std::vector<glm::vec2> uvs(n);
                for (size_t i = 0; i < n; ++i) {
                    uvs[i] = {f[2 * i], 1.0f - f[2 * i + 1]};  // glTF's v runs down
                }
                mesh3d->SetUVs(std::move(uvs));
            }
            const int jointsAccessor = attribute("JOINTS_0");
            const int weightsAccessor = attribute("WEIGHTS_0");
            if ((jointsAccessor >= 0) != (weightsAccessor >= 0)) {
                fail(fmt::format("has {} with joints but no weights, or weights but no joints",
                                 where));
            }
            if (jointsAccessor >= 0) {
                const std::vector<double> j = reading.Numbers(
                    jointsAccessor, TINYGLTF_TYPE_VEC4,
                    {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                    where + "'s joints");
                sameCount(jointsAccessor, "joints");
                const std::vector<float> w = reading.Floats(
                    weightsAccessor, TINYGLTF_TYPE_VEC4,
                    {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                    where + "'s weights");
                sameCount(weightsAccessor, "weights");
                std::vector<glm::u16vec4> joints(n);
                std::vector<glm::vec4> weights(n);
                for (size_t i = 0; i < n; ++i) {
                    glm::vec4 wi(w[4 * i], w[4 * i + 1], w[4 * i + 2], w[4 * i + 3]);
                    wi = glm::max(wi, glm::vec4(0.0f));
                    const float sum = wi.x + wi.y + wi.z + wi.w;
                    // Exporters round the weights; they are made to sum to 1 again.
                    weights[i] = sum > 0.0f ? wi / sum : glm::vec4(0.0f);
                    for (int k = 0; k < 4; ++k) {
                        joints[i][k] = static_cast<uint16_t>(j[4 * i + static_cast<size_t>(k)]);
                    }
                }
                mesh3d->SetSkinWeights(std::move(joints), std::move(weights));
            }
            if (p.targets.size() > kMaxMorphTargets) {
                fail(fmt::format("has {} with {} morph targets; at most {} are read", where,
                                 p.targets.size(), kMaxMorphTargets));
            }
            if (pi > 0 && p.targets.size() != targetCount) {
                fail(fmt::format("has {} with {} morph targets where the mesh's first has {}",
                                 where, p.targets.size(), targetCount));
            }
            targetCount = p.targets.size();
            std::vector<Mesh::MorphTarget> targets(p.targets.size());
            for (size_t t = 0; t < p.targets.size(); ++t) {
                const std::string target = fmt::format("{}'s morph target {}", where, t);
                for (const auto& [key, accessor] : p.targets[t]) {
                    if (key == "POSITION" || key == "NORMAL") {
                        auto deltas = Vec3s(reading.Floats(accessor, TINYGLTF_TYPE_VEC3,
                                                           {TINYGLTF_COMPONENT_TYPE_FLOAT}, target));
                        sameCount(accessor, "morph offsets");
                        (key == "POSITION" ? targets[t].positions : targets[t].normals) =
                            std::move(deltas);
                    }
                }
            }
            mesh3d->SetVertices(std::move(vertices));
            mesh3d->SetNormals(std::move(normals));
            mesh3d->SetTriangles(std::move(triangles));
            const int material = p.material;
            if (material >= 0 && static_cast<size_t>(material) >= gltf.materials.size()) {
                fail(fmt::format("has {} with material {}, which is not in the file", where,
                                 material));
            }
            // Named below, once the mesh's target names are known.
            mesh.primitives.push_back({mesh3d, std::max(material, -1)});
            mesh3d->SetMorphTargets(std::move(targets));
        }
        // Exporters name the targets in the mesh's extras.
        const tinygltf::Value none;
        const tinygltf::Value& names =
            g.extras.IsObject() && g.extras.Has("targetNames") ? g.extras.Get("targetNames") : none;
        for (size_t t = 0; t < targetCount; ++t) {
            std::string targetName = fmt::format("target {}", t);
            if (names.IsArray() && t < names.ArrayLen() && names.Get(static_cast<int>(t)).IsString()) {
                targetName = names.Get(static_cast<int>(t)).Get<std::string>();
            }
            mesh.targetNames.push_back(targetName);
        }
        for (auto& primitive : mesh.primitives) {
            auto targets = primitive.mesh->MorphTargets();
            for (size_t t = 0; t < targets.size(); ++t) {
                targets[t].name = mesh.targetNames[t];
            }
            primitive.mesh->SetMorphTargets(std::move(targets));
        }
        mesh.weights.assign(targetCount, 0.0f);
        if (!g.weights.empty()) {
            if (g.weights.size() != targetCount) {
                fail(fmt::format("has mesh {} with {} weights for {} morph targets", mi,
                                 g.weights.size(), targetCount));
            }
            for (size_t t = 0; t < targetCount; ++t) {
                if (!Finite({g.weights[t]})) {
                    fail(fmt::format("has mesh {} with a weight that is not a finite float", mi));
                }
                mesh.weights[t] = static_cast<float>(g.weights[t]);
            }
        }
        model->meshes.push_back(std::move(mesh));
    }

    // What the drawn nodes show: skinned meshes need a skin with their joints.
    for (size_t i = 0; i < nodeCount; ++i) {
        const Model::Node& node = model->nodes[i];
        if (node.mesh < 0) {
            continue;
        }
        for (const auto& primitive : model->meshes[static_cast<size_t>(node.mesh)].primitives) {
            const Mesh& m = *primitive.mesh;
            if (!m.Skinned()) {
                continue;
            }
            if (node.skin < 0) {
                fail(fmt::format("has node {} showing skinned mesh {} without a skin", i,
                                 node.mesh));
            }
            const size_t joints = model->skins[static_cast<size_t>(node.skin)].joints.size();
            for (size_t v = 0; v < m.Joints().size(); ++v) {
                for (int k = 0; k < 4; ++k) {
                    if (m.Weights()[v][k] > 0.0f && m.Joints()[v][k] >= joints) {
                        fail(fmt::format("has node {} whose mesh names joint {} of a skin with {} "
                                         "joints",
                                         i, m.Joints()[v][k], joints));
                    }
                }
            }
        }
    }
    const size_t triangles = model->TriangleCount();
    if (triangles > kMaxTriangles) {
        fail(fmt::format("has {} triangles; at most {} are read", triangles, kMaxTriangles));
    }
    if (triangles == 0) {
        fail("has no triangle to draw");
    }

    // Materials, with their base colour pictures.
    std::vector<PicturePtr> pictures(gltf.images.size());
    for (size_t i = 0; i < gltf.images.size(); ++i) {
        const std::string data(gltf.images[i].image.begin(), gltf.images[i].image.end());
        const std::string picture = fmt::format("{} image {}", name, i);
        if (!PictureDecoder::LooksLikePng(data)) {
            fail(fmt::format("has image {}, which is not a PNG picture", i));
        }
        // The size in the PNG header, before a pixel is decoded.
        const uint32_t width = data.size() >= 24 ? ReadBigU32(data, 16) : 0;
        const uint32_t height = data.size() >= 24 ? ReadBigU32(data, 20) : 0;
        if (width > kMaxTextureSide || height > kMaxTextureSide) {
            fail(fmt::format("has image {} of {}x{} pixels; at most {}x{} are read", i, width,
                             height, kMaxTextureSide, kMaxTextureSide));
        }
        pictures[i] = PictureDecoder::Decode(data, picture, PictureDecoder::Layout::Rgba);
    }
    for (size_t i = 0; i < gltf.materials.size(); ++i) {
        const tinygltf::PbrMetallicRoughness& pbr = gltf.materials[i].pbrMetallicRoughness;
        Model::Material material;
        const auto& c = pbr.baseColorFactor;
        if (c.size() != 4 || !Finite({c[0], c[1], c[2], c[3], pbr.metallicFactor,
                                      pbr.roughnessFactor})) {
            fail(fmt::format("has material {} with a colour that is not four numbers", i));
        }
        material.baseColor = glm::clamp(glm::vec4(c[0], c[1], c[2], c[3]), 0.0f, 1.0f);
        material.metallic = std::clamp(static_cast<float>(pbr.metallicFactor), 0.0f, 1.0f);
        material.roughness = std::clamp(static_cast<float>(pbr.roughnessFactor), 0.0f, 1.0f);
        if (const int texture = pbr.baseColorTexture.index; texture >= 0) {
            if (static_cast<size_t>(texture) >= gltf.textures.size()) {
                fail(fmt::format("has material {} with texture {}, which is not in the file", i,
                                 texture));
            }
            const int source = gltf.textures[static_cast<size_t>(texture)].source;
            if (source < 0 || static_cast<size_t>(source) >= pictures.size()) {
                fail(fmt::format("has texture {} without a picture in the file", texture));
            }
            material.baseColorTexture = pictures[static_cast<size_t>(source)];
        }
        model->materials.push_back(std::move(material));
    }

    // Animation clips.
    if (gltf.animations.size() > kMaxClips) {
        fail(fmt::format("has {} animations; at most {} are read", gltf.animations.size(),
                         kMaxClips));
    }
    for (size_t ai = 0; ai < gltf.animations.size(); ++ai) {
        const tinygltf::Animation& g = gltf.animations[ai];
        AnimationClip clip;
        clip.name = g.name.empty() ? fmt::format("Animation {}", ai) : g.name;
        for (size_t ci = 0; ci < g.channels.size(); ++ci) {
            const tinygltf::AnimationChannel& channel = g.channels[ci];
            const std::string where = fmt::format("channel {} of animation \"{}\"", ci, clip.name);
            if (channel.target_node < 0) {
                continue;  // animates something other than a node: not read
            }
            if (static_cast<size_t>(channel.target_node) >= nodeCount) {
                fail(fmt::format("has {} moving node {}, which is not in the file", where,
                                 channel.target_node));
            }
            if (channel.sampler < 0 || static_cast<size_t>(channel.sampler) >= g.samplers.size()) {
                fail(fmt::format("has {} with sampler {}, which is not in the animation", where,
                                 channel.sampler));
            }
            const tinygltf::AnimationSampler& sampler =
                g.samplers[static_cast<size_t>(channel.sampler)];
            AnimationClip::Channel c;
            c.node = channel.target_node;
            if (channel.target_path == "translation") {
                c.path = AnimationClip::Path::Translation;
                c.width = 3;
            } else if (channel.target_path == "rotation") {
                c.path = AnimationClip::Path::Rotation;
                c.width = 4;
            } else if (channel.target_path == "scale") {
                c.path = AnimationClip::Path::Scale;
                c.width = 3;
            } else if (channel.target_path == "weights") {
                c.path = AnimationClip::Path::Weights;
                const int meshIndex = gltf.nodes[static_cast<size_t>(c.node)].mesh;
                c.width = meshIndex >= 0 ? model->meshes[static_cast<size_t>(meshIndex)]
                                               .targetNames.size()
                                         : 0;
                if (c.width == 0) {
                    fail(fmt::format("has {} moving the morph weights of node {}, which has none",
                                     where, c.node));
                }
            } else {
                fail(fmt::format("has {} moving \"{}\", which is not read", where,
                                 channel.target_path));
            }
            if (sampler.interpolation == "LINEAR") {
                c.interpolation = AnimationClip::Interpolation::Linear;
            } else if (sampler.interpolation == "STEP") {
                c.interpolation = AnimationClip::Interpolation::Step;
            } else if (sampler.interpolation == "CUBICSPLINE") {
                c.interpolation = AnimationClip::Interpolation::CubicSpline;
            } else {
                fail(fmt::format("has {} interpolated \"{}\", which is not read", where,
                                 sampler.interpolation));
            }
            c.times = reading.Floats(sampler.input, TINYGLTF_TYPE_SCALAR,
                                     {TINYGLTF_COMPONENT_TYPE_FLOAT}, where + "'s key times");
            if (c.times.empty()) {
                fail(fmt::format("has {} without keys", where));
            }
            for (size_t k = 0; k < c.times.size(); ++k) {
                if (c.times[k] < 0.0f || (k > 0 && c.times[k] < c.times[k - 1])) {
                    fail(fmt::format("has {} with key times that go back or below 0", where));
                }
            }
            const bool weights = c.path == AnimationClip::Path::Weights;
            const std::vector<float> values =
                weights ? reading.Floats(sampler.output, TINYGLTF_TYPE_SCALAR,
                                         {TINYGLTF_COMPONENT_TYPE_FLOAT,
                                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                         where + "'s values")
                        : reading.Floats(sampler.output,
                                         c.width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3,
                                         c.width == 4 ? std::initializer_list<int>{
                                                            TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                            TINYGLTF_COMPONENT_TYPE_BYTE,
                                                            TINYGLTF_COMPONENT_TYPE_SHORT}
                                                      : std::initializer_list<int>{
                                                            TINYGLTF_COMPONENT_TYPE_FLOAT},
                                         where + "'s values");
            const size_t groups =
                c.interpolation == AnimationClip::Interpolation::CubicSpline ? 3 : 1;
            if (values.size() != c.times.size() * groups * c.width) {
                fail(fmt::format("has {} with {} values for {} keys", where, values.size(),
                                 c.times.size()));
            }
            c.values = values;
            for (size_t k = 0; k + c.width <= c.values.size(); k += c.width) {
                float* v = c.values.data() + k;
                if (c.path == AnimationClip::Path::Translation) {
                    v[2] = -v[2];
                } else if (c.path == AnimationClip::Path::Rotation) {
                    v[0] = -v[0];
                    v[1] = -v[1];
                }
            }
            clip.duration = std::max(clip.duration, c.times.back());
            clip.channels.push_back(std::move(c));
        }
        model->clips.push_back(std::move(clip));
    }
    return model;
}

}  // namespace wf
