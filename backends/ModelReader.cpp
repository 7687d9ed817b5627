/*
 * Turns the bytes of a .glb file into a Model, refusing with a PlatformError that names the file
 * whenever something does not hold. ModelReader::Read drives it: the container's chunk lengths are
 * checked first, then the raw JSON, then tinygltf parses the file, and Reading builds the Model
 * from that result. Accessors sits between the two and turns byte ranges into bounded,
 * type-checked numbers, counting them against one budget for the file. Later steps index without
 * testing again because earlier ones checked the indices, so the order of calls matters
 * throughout. Geometry and animation are mirrored in z as they are read, to suit the engine's
 * left-handed frame.
 */
#include "backends/ModelReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>  // tinygltf's writer needs it even without file access
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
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

// Chunk types are compared as little-endian numbers, so the letters appear reversed: the bytes 4A
// 53 4F 4E ("JSON") read by ReadU32 give 0x4E4F534A.
constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
// Three 4-byte fields: the magic, the version at byte 4 and the total length at byte 8.
constexpr size_t kHeaderBytes = 12;
// Two 4-byte fields before a chunk's data: its length, then its type.
constexpr size_t kChunkHeaderBytes = 8;

// The component types an accessor may have where it is read.
using Kinds = std::span<const int>;
constexpr std::array<int, 1> kFloats = {TINYGLTF_COMPONENT_TYPE_FLOAT};
// Taken for triangle indices and for the indices of sparse accessors. Since these sizes are known,
// SparseIndices can divide by the component size once a kind is found in this list.
constexpr std::array<int, 3> kUnsigned = {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT};
// 32-bit integers are left out, so a joint number is at most 65535 and fits the uint16_t it is
// stored in by ReadSkinWeights.
constexpr std::array<int, 2> kJointKinds = {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};
// Floats, or unsigned integers normalised to 0..1.
constexpr std::array<int, 3> kFloatsOrUnsigned = {TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};
// Floats, or signed integers normalised to -1..1.
constexpr std::array<int, 3> kFloatsOrSigned = {
    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_BYTE, TINYGLTF_COMPONENT_TYPE_SHORT};

// Little-endian, as the .glb container stores its numbers, and independent of the machine's own
// byte order. The caller must have made sure that four bytes exist at `at`; nothing is tested
// here.
uint32_t ReadU32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    // `i` takes the values 3, 2, 1, 0, so the highest byte is shifted in first: 02 01 00 00
    // becomes 0x00000102, or 258.
    for (size_t i = 4; i-- > 0;) {
        // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended and
        // setting the upper bits of the result.
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return v;
}

// Big-endian counterpart of ReadU32, for the PNG header, which stores its numbers highest byte
// first: 00 00 01 00 is 256. It has the same precondition of four readable bytes.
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
// A mirror in z reverses the sense of turns about x and y and leaves turns about z alone. A
// quarter turn about x that took +y to +z must take +y to -z afterwards, hence the negated x and y
// with w and z kept. ReadChannel applies the same sign changes to rotation keys, so the two must
// change together.
glm::quat Mirror(glm::quat q) {
    return glm::quat(q.w, -q.x, -q.y, q.z);
}
// The scale matrix is its own inverse, so `s * m * s` is a change of frame: mirror back into
// glTF's frame, apply `m`, mirror again. A matrix mirrored on one side alone would no longer fit
// vertices and nodes that are already mirrored.
glm::mat4 Mirror(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    return s * m * s;
}

// The bound at float's maximum matters because the values are doubles that get narrowed later:
// 1e39 is a finite double but has no finite float. NaN and infinity fail as well; an empty list
// passes.
bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) {
        return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
    });
}

// Whether `index` names one of `size` items.
bool InRange(int index, size_t size) {
    // The sign is tested before the cast, since -1 converted to size_t would be a huge number.
    // With a size of 0 no index is in range.
    return index >= 0 && static_cast<size_t>(index) < size;
}

// The single place where a refusal is thrown, so messages share one form: `what` continues the
// sentence after the quoted name, as in: Model "a.glb" has no triangle to draw. Being noreturn, it
// lets callers use a checked value straight after the check, and lets a function end in a refusal
// without returning a value.
[[noreturn]] void Refuse(const std::string& name, const std::string& what) {
    throw PlatformError(fmt::format("Model \"{}\" {}", name, what));
}

// One component of the given type at `p`, as a number; normalised integers to 0..1 or
// -1..1, as glTF defines them.
double Component(const unsigned char* p, int kind, bool normalized) {
    // The multi-byte cases copy through memcpy because `p` points into a byte buffer and need not
    // be aligned for the type being read.
    switch (kind) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            // Dividing by the largest value makes both ends exact: 0 gives 0.0, 255 gives 1.0, and
            // 51 gives 0.2.
            return normalized ? p[0] / 255.0 : p[0];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<int8_t>(p[0]);
            // The signed range has one more negative value than positive ones: -128 / 127 is about
            // -1.008, so it is raised to -1.0, which -127 gives too. The 16-bit case does the same
            // for -32768.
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
            // A double holds any 32-bit integer exactly, so vertex indices pass through Numbers
            // without rounding.
            return v;
        }
        default:
            return 0.0;
    }
}

// Words for the message when an accessor has the wrong type. The types asked for in this reader
// have names here; another one, such as a 3x3 matrix, is shown as tinygltf's number for it.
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

// Groups a flat list by three and mirrors each vector on the way. It serves positions, normals and
// morph offsets alike, so what comes out is already in the engine's frame and must not be mirrored
// a second time. Offsets may be mirrored on their own because mirroring a sum equals summing the
// mirrored parts.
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
    // Expects vertices that are already mirrored and triangles already rewound by ReadTriangles,
    // with indices below the vertex count. With the glTF winding the normals would point inwards.
    std::vector<glm::vec3> normals(vertices.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const auto a = static_cast<size_t>(triangles[t]);
        const auto b = static_cast<size_t>(triangles[t + 1]);
        const auto c = static_cast<size_t>(triangles[t + 2]);
        // Clockwise is the front in the engine's left-handed frame.
        const glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // The cross product is added unnormalised. Its length is twice the triangle's area, so a
        // large triangle pulls a shared vertex's normal further than a small one does.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float length = glm::length(n);
        // A vertex that no triangle uses, or whose triangles have no area, has a sum of zero. It
        // gets a normal pointing up, which avoids a division by zero and the NaNs that would
        // follow.
        n = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    return normals;
}

// Whether the JSON member's value is a whole number from 0 to `limit`.
bool IsIndex(const Json& object, const char* key, double limit) {
    const auto it = object.find(key);
    // A missing member passes, since glTF gives many of them a default. Where the member is
    // required, the caller tests `contains` as well, as CheckBuffers does for "byteLength".
    if (it == object.end()) {
        return true;
    }
    // JSON has one kind of number, so 3.0 is accepted as 3 while 3.5, -1 and the string "3" are
    // not. The comparison is made in double, before a conversion to an unsigned type could change
    // the value.
    return it->is_number() && it->get<double>() >= 0 && it->get<double>() <= limit &&
           std::floor(it->get<double>()) == it->get<double>();
}

// --- The container ----------------------------------------------------------------------

// Where a .glb's chunks lie: a 12-byte header, the JSON chunk, then an optional binary
// chunk.
struct Chunks {
    // Fixed at byte 20, since the JSON chunk must be the first. The binary chunk's header, when
    // there is one, begins at jsonStart + jsonLength.
    size_t jsonStart = kHeaderBytes + kChunkHeaderBytes;
    size_t jsonLength = 0;
    size_t binLength = 0;  // 0 without a binary chunk
};

// The header: a size within the limit, the magic, the version, and a length that is the
// file's own.
void CheckHeader(const std::string& bytes, const std::string& name) {
    // Size and magic are tested before any field is read. The test for 20 bytes further down then
    // covers the reads at 4 and 8 here and those at 12 and 16 in FindChunks.
    if (bytes.size() > ModelReader::kMaxFileBytes) {
        Refuse(name, fmt::format("is {} bytes; at most {} are read", bytes.size(),
                                 ModelReader::kMaxFileBytes));
    }
    if (!ModelReader::LooksLikeModel(bytes)) {
        Refuse(name, "is not a glTF binary (.glb) model");
    }
    if (bytes.size() < kHeaderBytes + kChunkHeaderBytes) {
        Refuse(name, fmt::format("is cut short: {} bytes", bytes.size()));
    }
    if (const uint32_t version = ReadU32(bytes, 4); version != 2) {
        Refuse(name, fmt::format("is glTF version {}; version 2 is read", version));
    }
    // Once the declared length equals the real one, the chunk checks can measure against
    // bytes.size() alone. It also shows that the size fits in 32 bits, which Load relies on when
    // it passes the size as an unsigned int.
    if (const uint32_t length = ReadU32(bytes, 8); length != bytes.size()) {
        Refuse(name, fmt::format("declares {} bytes but has {}: it is cut short or has bytes "
                                 "after its end",
                                 length, bytes.size()));
    }
}

// The length of the binary chunk whose header is at `at`, or 0 when the file ends there.
size_t BinaryChunkLength(const std::string& bytes, size_t at, const std::string& name) {
    // Without a binary chunk the JSON ends exactly at the end of the file, so `at` equals the
    // size. A buffer can then declare no more than 0 bytes, as CheckBuffers compares it with this
    // length.
    if (at >= bytes.size()) {
        return 0;
    }
    if (bytes.size() - at < kChunkHeaderBytes) {
        Refuse(name, "has a binary chunk cut short");
    }
    const size_t length = ReadU32(bytes, at);
    if (ReadU32(bytes, at + 4) != kBinChunk) {
        Refuse(name, "has a second chunk that is not its binary chunk");
    }
    // The eight header bytes were found to exist above, so the subtraction cannot wrap. In a file
    // of 100 bytes with the chunk header at 60, 100 - 60 - 8 leaves at most 32 bytes of data.
    if (length > bytes.size() - at - kChunkHeaderBytes) {
        Refuse(name, fmt::format("has a binary chunk of {} bytes reaching past the end of the "
                                 "file",
                                 length));
    }
    return length;
}

// CheckHeader must come first: it guarantees the 20 bytes read here and keeps `bytes.size() -
// chunks.jsonStart` from going below zero.
Chunks FindChunks(const std::string& bytes, const std::string& name) {
    CheckHeader(bytes, name);
    Chunks chunks;
    chunks.jsonLength = ReadU32(bytes, 12);
    if (ReadU32(bytes, 16) != kJsonChunk) {
        Refuse(name, "does not begin with its JSON chunk");
    }
    // An empty JSON chunk is refused along with one that is too long. Past this test jsonStart +
    // jsonLength is at most the file size, which BinaryChunkLength needs for its own arithmetic.
    if (chunks.jsonLength == 0 || chunks.jsonLength > bytes.size() - chunks.jsonStart) {
        Refuse(name, fmt::format("has a JSON chunk of {} bytes reaching past the end of the file",
                                 chunks.jsonLength));
    }
    chunks.binLength = BinaryChunkLength(bytes, chunks.jsonStart + chunks.jsonLength, name);
    return chunks;
}

// --- Checks ----------------------------------------------------------------------------

// The checks every part of the reading makes, each refusing the model with a message
// that names its file.
class Checks {
  public:
    // Keeps a reference to the name, not a copy, so the string must outlive the object. The users
    // in this reader are created and finished within ModelReader::Read, whose caller holds the
    // name.
    explicit Checks(const std::string& name) : name_(name) {}

    [[noreturn]] void Fail(const std::string& what) const { Refuse(name_, what); }
    // Fails when there are more than `limit`: "has 9 nodes; …", or with an `owner`, "has
    // skin 0 with 65 joints; …".
    void RequireAtMost(size_t count, size_t limit, std::string_view owner,
                       std::string_view noun) const;
    // Fails unless `index` names one of `size` items: "has <what> <index>, which is not
    // <isNot>"; `OptionalIndex` lets an index below 0 stand for none.
    void RequireIndex(int index, size_t size, std::string_view what,
                      std::string_view isNot = "in the file") const;
    // For glTF's optional references, which tinygltf reports as -1 when absent. A caller that goes
    // on to use the index must still deal with the negative case itself.
    void OptionalIndex(int index, size_t size, std::string_view what) const;

  protected:
    const std::string& name_;
};

void Checks::RequireAtMost(size_t count, size_t limit, std::string_view owner,
                           std::string_view noun) const {
    if (count <= limit) {
        return;
    }
    // The owner decides the shape of the message. Without one: "has 9 nodes; at most 8 are read".
    // With the owner "skin 0": "has skin 0 with 65 joints; at most 64 are read".
    if (owner.empty()) {
        Fail(fmt::format("has {} {}; at most {} are read", count, noun, limit));
    }
    Fail(fmt::format("has {} with {} {}; at most {} are read", owner, count, noun, limit));
}

void Checks::RequireIndex(int index, size_t size, std::string_view what,
                          std::string_view isNot) const {
    if (!InRange(index, size)) {
        Fail(fmt::format("has {} {}, which is not {}", what, index, isNot));
    }
}

void Checks::OptionalIndex(int index, size_t size, std::string_view what) const {
    if (index >= 0) {
        RequireIndex(index, size, what);
    }
}

// --- The JSON chunk, before tinygltf reads it ---------------------------------------------

Json ParseJsonChunk(const std::string& bytes, const Chunks& chunks, const std::string& name) {
    Json json;
    try {
        // The view avoids copying the chunk out of the file's bytes; FindChunks has already shown
        // that it lies inside them.
        json = ParseJson(std::string_view(bytes).substr(chunks.jsonStart, chunks.jsonLength), name);
    } catch (const PlatformError& e) {
        // The parser's message is wrapped so that a syntax error reads like the other refusals and
        // begins with the model's name.
        Refuse(name, std::string("cannot be read: ") + e.what());
    }
    if (!json.is_object()) {
        Refuse(name, "has a JSON chunk that is not an object");
    }
    return json;
}

// What tinygltf does not check before it reads: buffers and pictures must lie in the
// file, and nothing may name another file.
class JsonCheck : Checks {
  public:
    // Holds references to the JSON and the name, and later a pointer into the JSON, so neither may
    // be changed or destroyed while the check runs.
    JsonCheck(const Json& json, const std::string& name) : Checks(name), json_(json) {}

    // The order matters: CheckImages compares each picture with the buffer lengths collected by
    // CheckBuffers, through the views that CheckViews has found well-formed. `binLength` comes
    // from the container, not from the JSON, and is what the JSON's claims are held against.
    void Run(size_t binLength) {
        CheckExtensions();
        CheckBuffers(binLength);
        CheckViews();
        CheckImages();
    }

  private:
    // The list under `key`, or null when there is none.
    const Json* List(const char* key) const;
    void CheckExtensions() const;
    void CheckBuffers(size_t binLength);
    void CheckViews();
    void CheckImages() const;

    const Json& json_;
    // Declared length of each accepted buffer, indexed by the buffer's number. CheckBuffers
    // accepts one buffer at most, so this has zero or one entries.
    std::vector<uint64_t> bufferBytes_;
    // The list of buffer views inside `json_`, or null when the file has none. CheckViews sets it
    // and CheckImages reads it.
    const Json* views_ = nullptr;
};

// A missing list is fine and gives null; a member of the wrong type refuses the model. Callers can
// therefore use size() and indexing on the result without asking what it is.
const Json* JsonCheck::List(const char* key) const {
    const auto it = json_.find(key);
    if (it == json_.end()) {
        return nullptr;
    }
    if (!it->is_array()) {
        Fail(fmt::format("has \"{}\" that is not a list", key));
    }
    return &*it;
}

// Extensions a file merely uses can be ignored by a reader, so "extensionsUsed" is not looked at.
// One listed as required changes what the data means, and the first of them is named in the
// message. An empty list passes.
void JsonCheck::CheckExtensions() const {
    if (const auto required = json_.find("extensionsRequired");
        required != json_.end() && required->is_array() && !required->empty()) {
        Fail(fmt::format("needs the extension {}, which is not read", required->front().dump()));
    }
}

void JsonCheck::CheckBuffers(size_t binLength) {
    const Json* buffers = List("buffers");
    if (buffers == nullptr) {
        return;
    }
    for (size_t i = 0; i < buffers->size(); ++i) {
        const Json& b = (*buffers)[i];
        // A "uri" would point to another file or carry the data inline, and neither is taken. This
        // is tested before the count of buffers, so a second buffer with a uri is reported as
        // lying outside the chunk.
        if (!b.is_object() || b.contains("uri")) {
            Fail(fmt::format("has buffer {} outside its binary chunk; a .glb keeps its data in it",
                             i));
        }
        if (i > 0) {
            Fail("has more than one buffer; a .glb has one, its binary chunk");
        }
        // The buffer may be shorter than the chunk, because chunk data is padded to a multiple of
        // four: 10 bytes of data sit in a chunk of 12. The `contains` test is needed since IsIndex
        // lets an absent member pass.
        if (!IsIndex(b, "byteLength", static_cast<double>(binLength)) ||
            !b.contains("byteLength")) {
            Fail(fmt::format("has a buffer longer than its binary chunk of {} bytes", binLength));
        }
        bufferBytes_.push_back(b["byteLength"].get<uint64_t>());
    }
}

void JsonCheck::CheckViews() {
    views_ = List("bufferViews");
    if (views_ == nullptr) {
        return;
    }
    for (size_t i = 0; i < views_->size(); ++i) {
        const Json& v = (*views_)[i];
        // The cap of 2^30 for offsets and lengths means their sum stays at 2^31 or below, so
        // CheckImages can add the two in 64 bits without overflow. 252 is the largest stride glTF
        // allows. Whether a view fits its buffer is tested later, in Accessors::View, or in
        // CheckImages for pictures.
        const double limit = 1u << 30;
        if (!v.is_object() || !IsIndex(v, "buffer", limit) || !IsIndex(v, "byteOffset", limit) ||
            !IsIndex(v, "byteLength", limit) || !IsIndex(v, "byteStride", 252)) {
            Fail(fmt::format("has buffer view {} with a number that is not a count of bytes", i));
        }
    }
}

void JsonCheck::CheckImages() const {
    const Json* images = List("images");
    if (images == nullptr) {
        return;
    }
    for (size_t i = 0; i < images->size(); ++i) {
        const Json& image = (*images)[i];
        if (!image.is_object() || image.contains("uri") || !image.contains("bufferView") ||
            !IsIndex(image, "bufferView", 1u << 30)) {
            Fail(
                fmt::format("has image {} outside its binary chunk; a .glb keeps its pictures "
                            "in buffer views",
                            i));
        }
        const auto view = image["bufferView"].get<size_t>();
        // `views_` is null when the file has no views at all, so that case is tested before its
        // size is asked for.
        if (views_ == nullptr || view >= views_->size()) {
            Fail(fmt::format("has image {} in buffer view {}, which is not in the file", i, view));
        }
        // The views were checked above: objects whose numbers are counts of bytes.
        const Json& v = (*views_)[view];
        // Missing members count as 0. That is glTF's default for the offset; a view without a
        // length is refused just below as an image without bytes.
        const uint64_t buffer = v.value("buffer", uint64_t{0});
        const uint64_t offset = v.value("byteOffset", uint64_t{0});
        const uint64_t length = v.value("byteLength", uint64_t{0});
        if (length == 0) {
            Fail(fmt::format("has image {} without bytes", i));
        }
        // The buffer number is tested first, since it indexes the list on the right. For a buffer
        // of 100 bytes, offset 90 with length 10 just fits, while length 11 gives 101 and is
        // refused.
        if (buffer >= bufferBytes_.size() || offset + length > bufferBytes_[buffer]) {
            Fail(fmt::format("has image {} reaching past the end of its buffer", i));
        }
    }
}

// tinygltf's reading of the whole file, once the checks above have passed.
tinygltf::Model Load(const std::string& bytes, const std::string& name) {
    tinygltf::TinyGLTF loader;
    // Pictures are kept as their file bytes and decoded later; a buffer view's bytes were
    // checked before.
    loader.SetImageLoader(
        [](tinygltf::Image* image, const int, std::string*, std::string*, int, int,
           const unsigned char* data, int size, void*) {
            // Copies the still encoded bytes; ReadPictures later looks at their PNG header before
            // it decodes them. A negative size counts as zero, so the end pointer never lies
            // before the start.
            image->image.assign(data, data + std::max(size, 0));
            // Marks the image as undecoded, so its bytes are not taken for pixels. Returning true
            // tells tinygltf that the picture loaded and parsing may go on.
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
        // The error text can run over several lines; the first is enough for the message. Without
        // any text, a general reason takes its place.
        std::string first = err.substr(0, err.find('\n'));
        Refuse(name,
               "could not be read: " + (first.empty() ? std::string("not a glTF model") : first));
    }
    return gltf;
}

// --- Accessors ------------------------------------------------------------------------------

// The numbers of a file's accessors, each checked against the bytes it reads from, and
// counted against the limit of numbers read from all of them together.
class Accessors : Checks {
  public:
    // Create one object per model and read everything through it: the budget in `numbers_` runs
    // across calls, so a fresh object would start counting from zero again.
    Accessors(const tinygltf::Model& gltf, const std::string& name) : Checks(name), gltf_(gltf) {}

    // The accessor's elements as numbers, the type's count of components per element;
    // normalised integers read as 0..1 (or -1..1). `kinds` are the component types taken.
    std::vector<double> Numbers(int index, int type, Kinds kinds, const std::string& what);
    // The same as floats, every one finite.
    std::vector<float> Floats(int index, int type, Kinds kinds, const std::string& what);
    // The element count of an accessor already read.
    size_t Count(int index) const { return gltf_.accessors[static_cast<size_t>(index)].count; }

  private:
    // How an accessor's elements are laid out in bytes.
    struct Layout {
        int kind = 0;
        // Tells Component to scale integers into 0..1 or -1..1; it has no effect on floats.
        bool normalized = false;
        size_t components = 0;
        size_t size = 0;  // of one component
        // Components times size, so 12 for a VEC3 of floats. It is also the stride when a buffer
        // view names none.
        size_t elementBytes = 0;
    };

    // The accessor, when it is in the file and of the type and a component type taken.
    const tinygltf::Accessor& Find(int index, int type, Kinds kinds, const std::string& what,
                                   const std::string& label) const;
    // The bytes of a buffer view, checked against its buffer.
    std::span<const unsigned char> View(int view, const std::string& what) const;
    // Adds to the running total and refuses the model once it would pass kMaxNumbers. Numbers
    // calls it before allocating, so a small file that declares huge accessors fails without the
    // memory being claimed.
    void Take(size_t numbers, const std::string& what);
    // The elements of the accessor's buffer view into `out`.
    void ReadDense(const tinygltf::Accessor& a, const Layout& layout, const std::string& label,
                   std::vector<double>& out) const;
    // The few elements a sparse accessor replaces: their indices, then their values, in
    // views of their own.
    void ReadSparse(const tinygltf::Accessor& a, const Layout& layout, const std::string& label,
                    std::vector<double>& out) const;
    // Besides reading the indices, it rejects a negative offset for the values, which ReadSparse
    // counts on when it converts that offset to an unsigned type.
    std::vector<size_t> SparseIndices(const tinygltf::Accessor& a, const std::string& label) const;
    // `count` elements from `offset` into `bytes`, `stride` bytes apart; element i goes to
    // element `at(i)` of `out`.
    template <typename At>
    void ReadElements(std::span<const unsigned char> bytes, size_t offset, size_t stride,
                      size_t count, const Layout& layout, const std::string& label,
                      std::vector<double>& out, At at) const;

    const tinygltf::Model& gltf_;
    // Numbers handed out so far. It never exceeds kMaxNumbers, which keeps the subtraction in Take
    // from wrapping. An accessor that is read twice is counted twice.
    size_t numbers_ = 0;
};

// The span points into the buffers held by `gltf_` and is good for as long as that model lives
// unchanged.
std::span<const unsigned char> Accessors::View(int view, const std::string& what) const {
    RequireIndex(view, gltf_.bufferViews.size(), what + " in buffer view");
    const tinygltf::BufferView& v = gltf_.bufferViews[static_cast<size_t>(view)];
    RequireIndex(v.buffer, gltf_.buffers.size(), fmt::format("buffer view {} in buffer", view));
    const auto& data = gltf_.buffers[static_cast<size_t>(v.buffer)].data;
    // Written as two comparisons instead of a sum: once the offset is known to be within the data,
    // the subtraction cannot go below zero, and no addition can overflow. A view that ends exactly
    // at the buffer's end passes.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) {
        Fail(
            fmt::format("has buffer view {} reaching past the end of its buffer ({} + {} > {} "
                        "bytes)",
                        view, v.byteOffset, v.byteLength, data.size()));
    }
    return {data.data() + v.byteOffset, v.byteLength};
}

void Accessors::Take(size_t numbers, const std::string& what) {
    if (numbers > ModelReader::kMaxNumbers - numbers_) {
        Fail(fmt::format("has {} too large to read (more than {} numbers in all)", what,
                         ModelReader::kMaxNumbers));
    }
    numbers_ += numbers;
}

const tinygltf::Accessor& Accessors::Find(int index, int type, Kinds kinds, const std::string& what,
                                          const std::string& label) const {
    // Uses `what`, not `label`, because this message appends the accessor's number itself. The
    // later ones use `label`, which already contains it.
    RequireIndex(index, gltf_.accessors.size(), what + " in accessor");
    const tinygltf::Accessor& a = gltf_.accessors[static_cast<size_t>(index)];
    if (a.type != type) {
        Fail(fmt::format("has {} of type {}; {} is read", label, TypeName(a.type), TypeName(type)));
    }
    // The caller chooses the kinds that make sense for its data. Later code leans on this: a kind
    // found in one of the lists has a known, positive size, and Component has a case for it.
    if (std::find(kinds.begin(), kinds.end(), a.componentType) == kinds.end()) {
        Fail(fmt::format("has {} of component type {}, which is not read there", label,
                         a.componentType));
    }
    return a;
}

template <typename At>
void Accessors::ReadElements(std::span<const unsigned char> bytes, size_t offset, size_t stride,
                             size_t count, const Layout& layout, const std::string& label,
                             std::vector<double>& out, At at) const {
    // Nothing to read, and `count - 1` below would wrap round for zero.
    if (count == 0) {
        return;
    }
    const size_t available = bytes.size();
    // The last element needs its own bytes but not a full stride. Three VEC3 floats (12 bytes) at
    // a stride of 16 need 2 * 16 + 12 = 44 bytes: with 44, (44 - 12) / 16 = 2 and count - 1 = 2
    // passes; with 43 the quotient is 1 and the model is refused. Dividing avoids a product that
    // could overflow. The stride is never 0 here.
    if (offset > available || available - offset < layout.elementBytes ||
        (count - 1) > (available - offset - layout.elementBytes) / stride) {
        Fail(fmt::format("has {} reaching past the end of its buffer view", label));
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes.data() + offset + i * stride;
        // `out` must already have room for the whole accessor. For dense data `at(i)` is `i`; for
        // sparse data it is the index of the element being replaced.
        const size_t first = at(i) * layout.components;
        for (size_t c = 0; c < layout.components; ++c) {
            out[first + c] = Component(p + c * layout.size, layout.kind, layout.normalized);
        }
    }
}

void Accessors::ReadDense(const tinygltf::Accessor& a, const Layout& layout,
                          const std::string& label, std::vector<double>& out) const {
    // View also proves that `a.bufferView` is in range, so the line below can index with it
    // directly.
    const std::span<const unsigned char> bytes = View(a.bufferView, label);
    const auto& view = gltf_.bufferViews[static_cast<size_t>(a.bufferView)];
    size_t stride = layout.elementBytes;
    // A stride of 0 means the elements are packed without gaps. Otherwise it must hold a whole
    // element and be a multiple of the component size: for 12-byte VEC3 floats, 12 and 32 fit,
    // while 8 is too short and 14 is no multiple of 4.
    if (view.byteStride != 0) {
        if (view.byteStride < layout.elementBytes || view.byteStride > 252 ||
            view.byteStride % layout.size != 0) {
            Fail(fmt::format("has {} with a byte stride of {}, which does not fit its elements",
                             label, view.byteStride));
        }
        stride = view.byteStride;
    }
    ReadElements(bytes, a.byteOffset, stride, a.count, layout, label, out,
                 [](size_t i) { return i; });
}

std::vector<size_t> Accessors::SparseIndices(const tinygltf::Accessor& a,
                                             const std::string& label) const {
    const auto count = static_cast<size_t>(a.sparse.count);
    const int kind = a.sparse.indices.componentType;
    // Must come before the size is looked up: the division below needs a real component size, not
    // the value tinygltf returns for an unknown type.
    if (std::find(kUnsigned.begin(), kUnsigned.end(), kind) == kUnsigned.end()) {
        Fail(fmt::format("has {} with sparse indices of component type {}", label, kind));
    }
    if (a.sparse.indices.byteOffset < 0 || a.sparse.values.byteOffset < 0) {
        Fail(fmt::format("has {} with a negative sparse offset", label));
    }
    const std::span<const unsigned char> bytes = View(a.sparse.indices.bufferView, label);
    const auto size =
        static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(kind)));
    const auto offset = static_cast<size_t>(a.sparse.indices.byteOffset);
    // Dividing the room left by the index size avoids an overflowing product. With 10 bytes, an
    // offset of 2 and 2-byte indices, (10 - 2) / 2 = 4 indices fit and a fifth is refused.
    if (count > 0 && (offset > bytes.size() || (bytes.size() - offset) / size < count)) {
        Fail(fmt::format("has {} with sparse indices reaching past their buffer view", label));
    }
    std::vector<size_t> indices(count);
    for (size_t i = 0; i < count; ++i) {
        const double v = Component(bytes.data() + offset + i * size, kind, false);
        // These indices decide where ReadElements writes, so one equal to or beyond the element
        // count would land outside the output.
        if (v >= static_cast<double>(a.count)) {
            Fail(fmt::format("has {} with a sparse index {} beyond its {} elements", label, v,
                             a.count));
        }
        indices[i] = static_cast<size_t>(v);
    }
    return indices;
}

void Accessors::ReadSparse(const tinygltf::Accessor& a, const Layout& layout,
                           const std::string& label, std::vector<double>& out) const {
    // SparseIndices converts the count to an unsigned type and sizes a vector by it, so negative
    // and excessive counts have to be stopped here first.
    if (a.sparse.count < 0 || static_cast<size_t>(a.sparse.count) > a.count) {
        Fail(fmt::format("has {} replacing {} of its {} elements", label, a.sparse.count, a.count));
    }
    const std::vector<size_t> indices = SparseIndices(a, label);
    const std::span<const unsigned char> values = View(a.sparse.values.bufferView, label);
    // Replacement values are packed tightly, so the stride is the element size. Value number `i`
    // goes to element `indices[i]`; should an index appear twice, the later value stays.
    ReadElements(values, static_cast<size_t>(a.sparse.values.byteOffset), layout.elementBytes,
                 indices.size(), layout, label, out, [&](size_t i) { return indices[i]; });
}

std::vector<double> Accessors::Numbers(int index, int type, Kinds kinds, const std::string& what) {
    // The label adds the accessor's number for messages, for example "primitive 0 of mesh 1's
    // positions (accessor 4)".
    const std::string label = fmt::format("{} (accessor {})", what, index);
    const tinygltf::Accessor& a = Find(index, type, kinds, what, label);
    Layout layout;
    layout.kind = a.componentType;
    layout.normalized = a.normalized;
    layout.components =
        static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type)));
    layout.size = static_cast<size_t>(
        tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType)));
    layout.elementBytes = layout.components * layout.size;
    // Dividing the limit first ensures that `a.count * layout.components` cannot overflow in the
    // lines below. Take then holds the product against what is left of the budget.
    if (a.count > ModelReader::kMaxNumbers / layout.components) {
        Fail(fmt::format("has {} of {} elements, too many to read", label, a.count));
    }
    Take(a.count * layout.components, label);
    // An accessor without a buffer view reads as zeros, which a sparse one may replace.
    std::vector<double> out(a.count * layout.components, 0.0);
    if (a.bufferView >= 0) {
        ReadDense(a, layout, label, out);
    }
    // Must follow ReadDense, which would otherwise overwrite the replaced elements with the
    // original ones.
    if (a.sparse.isSparse) {
        ReadSparse(a, layout, label, out);
    }
    return out;
}

std::vector<float> Accessors::Floats(int index, int type, Kinds kinds, const std::string& what) {
    const std::vector<double> numbers = Numbers(index, type, kinds, what);
    std::vector<float> out(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        // Checked while still a double, because the narrowing below is only well defined for
        // values within float's range.
        if (!Finite({numbers[i]})) {
            Fail(fmt::format("has {} (accessor {}) holding a number that is not a finite float",
                             what, index));
        }
        out[i] = static_cast<float>(numbers[i]);
    }
    return out;
}

// --- The model ------------------------------------------------------------------------------

// The making of a Model from what tinygltf read, step by step in the order the parts
// depend on each other: the nodes and their tree first (skins, meshes and clips name
// nodes), then skins, meshes and what the drawn nodes show, materials with their
// pictures, and last the clips (a weights channel needs its mesh's morph targets).
class Reading : Checks {
  public:
    // Keeps references to the parsed file and the name, so both must outlive the object. The Model
    // is created at once and filled in place by the steps of Read.
    Reading(const tinygltf::Model& gltf, const std::string& name)
        : Checks(name), gltf_(gltf), accessors_(gltf, name), model_(std::make_shared<Model>()) {}

    // To be called once per object: the steps append to the lists of the one Model, and a second
    // run would add to them again.
    ModelPtr Read();

  private:
    void RequireFinite(size_t node, std::initializer_list<double> values) const;
    void SameCount(int accessor, size_t vertices, const std::string& where, const char* what) const;

    void ReadNode(size_t i, const tinygltf::Node& g, Model::Node& node) const;
    void ReadNodeMatrix(size_t i, const std::vector<double>& matrix, Model::Node& node) const;
    void ReadNodeParts(size_t i, const tinygltf::Node& g, Model::Node& node) const;
    void LinkParents();
    void OrderNodes();
    void KeepSceneNodes();

    Skin ReadSkin(size_t s, const tinygltf::Skin& g);
    void ReadMeshes();
    Model::ModelMesh ReadMesh(size_t mi);
    Model::Primitive ReadPrimitive(const tinygltf::Primitive& p, const std::string& where,
                                   std::optional<size_t> firstTargets);
    std::vector<int> ReadTriangles(const tinygltf::Primitive& p, const std::string& where,
                                   size_t vertices);
    void ReadUVs(const tinygltf::Primitive& p, const std::string& where, size_t vertices,
                 Mesh& mesh);
    void ReadSkinWeights(const tinygltf::Primitive& p, const std::string& where, size_t vertices,
                         Mesh& mesh);
    std::vector<Mesh::MorphTarget> ReadMorphTargets(const tinygltf::Primitive& p,
                                                    const std::string& where, size_t vertices,
                                                    std::optional<size_t> firstTargets);
    void NameTargets(const tinygltf::Mesh& g, size_t targets, Model::ModelMesh& mesh) const;
    void ReadRestWeights(size_t mi, const tinygltf::Mesh& g, Model::ModelMesh& mesh) const;
    void CheckSkinned(size_t i, const Model::Node& node) const;
    void CheckTriangles() const;

    std::vector<PicturePtr> ReadPictures() const;
    Model::Material ReadMaterial(size_t i, const std::vector<PicturePtr>& pictures) const;

    AnimationClip ReadClip(size_t ai);
    std::optional<AnimationClip::Channel> ReadChannel(const tinygltf::Animation& g, size_t ci,
                                                      const std::string& clip);
    void ReadChannelPath(const std::string& path, const std::string& where,
                         AnimationClip::Channel& c) const;
    std::vector<float> ReadKeyTimes(const tinygltf::AnimationSampler& sampler,
                                    const std::string& where);
    std::vector<float> ReadKeyValues(const tinygltf::AnimationSampler& sampler,
                                     const AnimationClip::Channel& c, const std::string& where);

    const tinygltf::Model& gltf_;
    // Shared by the reading of skins, meshes and clips, so their numbers count together against
    // one limit.
    Accessors accessors_;
    std::shared_ptr<Model> model_;
};

ModelPtr Reading::Read() {
    // Both counts are tested before the node list is sized or a mesh is read.
    RequireAtMost(gltf_.nodes.size(), ModelReader::kMaxNodes, {}, "nodes");
    RequireAtMost(gltf_.meshes.size(), ModelReader::kMaxMeshes, {}, "meshes");
    model_->nodes.resize(gltf_.nodes.size());
    for (size_t i = 0; i < gltf_.nodes.size(); ++i) {
        ReadNode(i, gltf_.nodes[i], model_->nodes[i]);
    }
    // These three depend on each other: OrderNodes starts from nodes whose parent is still unset
    // after LinkParents, and KeepSceneNodes needs the resulting order to pass membership down from
    // parent to child.
    LinkParents();
    OrderNodes();
    KeepSceneNodes();
    for (size_t s = 0; s < gltf_.skins.size(); ++s) {
        model_->skins.push_back(ReadSkin(s, gltf_.skins[s]));
    }
    ReadMeshes();
    // Needs the skins as well as the meshes. It also comes after KeepSceneNodes, so a node outside
    // the scene, whose mesh was cleared, is not examined.
    for (size_t i = 0; i < model_->nodes.size(); ++i) {
        CheckSkinned(i, model_->nodes[i]);
    }
    CheckTriangles();
    // Pictures are decoded once and handed to the materials as shared pointers, so two materials
    // may use the same one.
    const std::vector<PicturePtr> pictures = ReadPictures();
    for (size_t i = 0; i < gltf_.materials.size(); ++i) {
        model_->materials.push_back(ReadMaterial(i, pictures));
    }
    RequireAtMost(gltf_.animations.size(), ModelReader::kMaxClips, {}, "animations");
    for (size_t ai = 0; ai < gltf_.animations.size(); ++ai) {
        model_->clips.push_back(ReadClip(ai));
    }
    return model_;
}

// --- A node's numbers and a primitive's counts

void Reading::RequireFinite(size_t node, std::initializer_list<double> values) const {
    if (!Finite(values)) {
        Fail(fmt::format("has node {} with a number that is not a finite float", node));
    }
}

void Reading::SameCount(int accessor, size_t vertices, const std::string& where,
                        const char* what) const {
    // Count indexes without a check, so the accessor must have been read through Numbers or Floats
    // before this call. Equal counts are what lets the callers walk several attributes with one
    // vertex index.
    if (accessors_.Count(accessor) != vertices) {
        Fail(fmt::format("has {} with {} {} for {} vertices", where, accessors_.Count(accessor),
                         what, vertices));
    }
}

// --- Nodes and their tree

void Reading::ReadNode(size_t i, const tinygltf::Node& g, Model::Node& node) const {
    node.name = g.name;
    OptionalIndex(g.mesh, gltf_.meshes.size(), fmt::format("node {} showing mesh", i));
    OptionalIndex(g.skin, gltf_.skins.size(), fmt::format("node {} bent by skin", i));
    // Any negative number becomes -1, so later code sees a single value for none.
    node.mesh = std::max(g.mesh, -1);
    node.skin = std::max(g.skin, -1);
    // A matrix takes precedence over separate translation, rotation and scale; when one is
    // present, the parts are not looked at.
    if (!g.matrix.empty()) {
        ReadNodeMatrix(i, g.matrix, node);
    } else {
        ReadNodeParts(i, g, node);
    }
    // Both ways of giving a transform leave it in glTF's frame, and it is mirrored here once for
    // either. Scale needs no change: it runs along the axes, and a mirror applied on both sides
    // cancels out.
    node.translation = Mirror(node.translation);
    node.rotation = Mirror(node.rotation);
    for (const int child : g.children) {
        // Refusing a node as its own child catches the shortest loop; longer ones show up in
        // OrderNodes. Past this check, child indices are used without further tests.
        if (!InRange(child, gltf_.nodes.size()) || static_cast<size_t>(child) == i) {
            Fail(fmt::format("has node {} with child {}, which is not another node", i, child));
        }
    }
}

void Reading::ReadNodeMatrix(size_t i, const std::vector<double>& matrix, Model::Node& node) const {
    if (matrix.size() != 16) {
        Fail(fmt::format("has node {} with a matrix of {} numbers", i, matrix.size()));
    }
    glm::mat4 m;
    for (size_t k = 0; k < 16; ++k) {
        RequireFinite(i, {matrix[k]});
        glm::value_ptr(m)[k] = static_cast<float>(matrix[k]);  // column-major, as glTF
    }
    // Translation, rotation and scale: the columns' lengths are the scale, what is left of
    // the upper 3x3 the rotation. Shear and perspective are not kept.
    const glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                          glm::length(glm::vec3(m[2])));
    // Each column is divided by its length below, so none may be near zero. A determinant of zero
    // or less means flattened or mirrored axes, which a rotation with positive scales cannot
    // express. Columns (2,0,0), (0,3,0), (0,0,4) give scale (2,3,4) and no rotation; with (-2,0,0)
    // as the first, the determinant is -24 and the model is refused.
    if (!(scale.x > 1e-12f && scale.y > 1e-12f && scale.z > 1e-12f) ||
        glm::determinant(glm::mat3(m)) <= 0.0f) {
        Fail(fmt::format("has node {} with a matrix that is no transform", i));
    }
    const glm::mat3 turn{glm::vec3(m[0]) / scale.x, glm::vec3(m[1]) / scale.y,
                         glm::vec3(m[2]) / scale.z};
    node.translation = glm::vec3(m[3]);
    // Normalised because rounding, or shear left in the columns, can give a quaternion whose
    // length is not quite 1.
    node.rotation = glm::normalize(glm::quat_cast(turn));
    node.scale = scale;
}

void Reading::ReadNodeParts(size_t i, const tinygltf::Node& g, Model::Node& node) const {
    const auto& t = g.translation;
    const auto& r = g.rotation;
    const auto& s = g.scale;
    // Sizes are settled before any element is read. An empty list means the file leaves that part
    // out, and the node keeps the value Model::Node starts with.
    if ((!t.empty() && t.size() != 3) || (!r.empty() && r.size() != 4) ||
        (!s.empty() && s.size() != 3)) {
        Fail(fmt::format("has node {} with a transform of the wrong size", i));
    }
    if (!t.empty()) {
        RequireFinite(i, {t[0], t[1], t[2]});
        node.translation = glm::vec3(t[0], t[1], t[2]);
    }
    if (!r.empty()) {
        RequireFinite(i, {r[0], r[1], r[2], r[3]});
        // glTF stores x, y, z, w, while glm's constructor takes w first, so r[3] leads.
        const glm::quat q(static_cast<float>(r[3]), static_cast<float>(r[0]),
                          static_cast<float>(r[1]), static_cast<float>(r[2]));
        const float length = glm::length(q);
        // A quaternion close to zero has no direction to normalise and is read as no rotation.
        node.rotation = length > 1e-6f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    if (!s.empty()) {
        RequireFinite(i, {s[0], s[1], s[2]});
        node.scale = glm::vec3(s[0], s[1], s[2]);
    }
}

// Every child was checked to be another node as the nodes were read.
void Reading::LinkParents() {
    for (size_t i = 0; i < gltf_.nodes.size(); ++i) {
        for (const int child : gltf_.nodes[i].children) {
            Model::Node& c = model_->nodes[static_cast<size_t>(child)];
            // Relies on `parent` being negative until it is set here. A second parent would make
            // the tree ambiguous; a node that lists the same child twice is refused by the same
            // test.
            if (c.parent >= 0) {
                Fail(fmt::format("has node {} as the child of two nodes", child));
            }
            c.parent = static_cast<int>(i);
        }
    }
}

// Parents before children; a node never reached from a root lies on a loop.
void Reading::OrderNodes() {
    std::vector<int>& order = model_->order;
    for (size_t i = 0; i < model_->nodes.size(); ++i) {
        if (model_->nodes[i].parent < 0) {
            order.push_back(static_cast<int>(i));
        }
    }
    // With one parent each, a node is added once at the most.
    for (size_t k = 0; k < order.size(); ++k) {
        // `order` serves as its own queue: children are appended while the loop walks on, giving
        // the tree level by level. With node 0 holding 2 and node 2 holding 1, it grows from {0}
        // to {0, 2} to {0, 2, 1}.
        for (const int child : gltf_.nodes[static_cast<size_t>(order[k])].children) {
            order.push_back(child);
        }
    }
    // Nodes on a loop all have a parent, so none of them starts the walk and no root leads to
    // them. If 1 and 2 are each other's children beside a lone node 0, the order holds one of
    // three nodes.
    if (order.size() != model_->nodes.size()) {
        Fail("has nodes that are their own ancestors");
    }
}

// Only the scene's nodes are drawn: the others show no mesh.
void Reading::KeepSceneNodes() {
    // Without scenes there is nothing to choose by, and the nodes keep their meshes.
    if (gltf_.scenes.empty()) {
        return;
    }
    // The file's default scene when it names a valid one, otherwise the first.
    const size_t scene = InRange(gltf_.defaultScene, gltf_.scenes.size())
                             ? static_cast<size_t>(gltf_.defaultScene)
                             : 0;
    const size_t nodeCount = model_->nodes.size();
    std::vector<bool> inScene(nodeCount, false);
    for (const int root : gltf_.scenes[scene].nodes) {
        // The scene's root indices have not been checked before this point, and they index
        // `inScene` directly.
        RequireIndex(root, nodeCount, "a scene with node");
        inScene[static_cast<size_t>(root)] = true;
    }
    // One pass is enough because a parent comes before its children in `order`, so its mark is
    // final by the time a child asks for it.
    for (const int index : model_->order) {
        const int parent = model_->nodes[static_cast<size_t>(index)].parent;
        if (parent >= 0 && inScene[static_cast<size_t>(parent)]) {
            inScene[static_cast<size_t>(index)] = true;
        }
    }
    for (size_t i = 0; i < nodeCount; ++i) {
        if (!inScene[i]) {
            // The node itself stays, with its index and transform, since skins and clips may still
            // refer to it.
            model_->nodes[i].mesh = -1;
        }
    }
}

// --- Skins

Skin Reading::ReadSkin(size_t s, const tinygltf::Skin& g) {
    Skin skin;
    skin.name = g.name;
    RequireAtMost(g.joints.size(), ModelReader::kMaxJoints, fmt::format("skin {}", s), "joints");
    for (const int joint : g.joints) {
        RequireIndex(joint, model_->nodes.size(), fmt::format("skin {} with joint", s), "a node");
        // The order of the joints is kept: vertices name a joint by its position in this list, not
        // by its node index.
        skin.joints.push_back(joint);
    }
    // Identity matrices stand when the file gives none, which is glTF's default.
    skin.inverseBindMatrices.assign(skin.joints.size(), glm::mat4(1.0f));
    if (g.inverseBindMatrices < 0) {
        return skin;
    }
    const std::string what = fmt::format("skin {}'s inverse bind matrices", s);
    const std::vector<float> m =
        accessors_.Floats(g.inverseBindMatrices, TINYGLTF_TYPE_MAT4, kFloats, what);
    // Sixteen floats a matrix, so three joints need 48. Surplus matrices are accepted and not
    // used.
    if (m.size() / 16 < skin.joints.size()) {
        Fail(fmt::format("has {} for {} joints; it has {}", what, m.size() / 16,
                         skin.joints.size()));
    }
    for (size_t j = 0; j < skin.joints.size(); ++j) {
        // The matrices work on vertices that are mirrored on reading, so they have to be brought
        // into the same frame.
        skin.inverseBindMatrices[j] = Mirror(glm::make_mat4(m.data() + 16 * j));
    }
    return skin;
}

// --- Meshes, each primitive a Mesh

void Reading::ReadMeshes() {
    // The primitives of all meshes are summed up front, so a file over the limit is refused before
    // any geometry is read.
    size_t primitives = 0;
    for (const tinygltf::Mesh& g : gltf_.meshes) {
        primitives += g.primitives.size();
    }
    RequireAtMost(primitives, ModelReader::kMaxPrimitives, {}, "primitives");
    for (size_t mi = 0; mi < gltf_.meshes.size(); ++mi) {
        model_->meshes.push_back(ReadMesh(mi));
    }
}

Model::ModelMesh Reading::ReadMesh(size_t mi) {
    const tinygltf::Mesh& g = gltf_.meshes[mi];
    Model::ModelMesh mesh;
    mesh.name = g.name;
    // Every primitive has the morph targets of the first.
    std::optional<size_t> targets;
    for (size_t pi = 0; pi < g.primitives.size(); ++pi) {
        const tinygltf::Primitive& p = g.primitives[pi];
        // On the first round `targets` is still empty, which tells ReadMorphTargets that there is
        // nothing to compare with. After that it holds the count the remaining primitives must
        // match.
        mesh.primitives.push_back(
            ReadPrimitive(p, fmt::format("primitive {} of mesh {}", pi, mi), targets));
        targets = p.targets.size();
    }
    // Must come after the primitives, because it writes the names into their meshes, and before
    // ReadRestWeights, which takes the number of targets from the names.
    NameTargets(g, targets.value_or(0), mesh);
    ReadRestWeights(mi, g, mesh);
    return mesh;
}

// Gives the accessor index of a vertex attribute, or -1 when the primitive lacks it; callers treat
// any negative result as absent.
int Attribute(const tinygltf::Primitive& p, const char* key) {
    const auto it = p.attributes.find(key);
    return it == p.attributes.end() ? -1 : it->second;
}

Model::Primitive Reading::ReadPrimitive(const tinygltf::Primitive& p, const std::string& where,
                                        std::optional<size_t> firstTargets) {
    // Mode -1 is tinygltf's mark for an unset mode and is taken as triangles, glTF's default.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
        Fail(fmt::format("has {} drawn in mode {}; only triangles are read", where, p.mode));
    }
    const int position = Attribute(p, "POSITION");
    if (position < 0) {
        Fail(fmt::format("has {} without positions", where));
    }
    // A second set of joints would carry part of the influence on each vertex. Dropping it would
    // bend the mesh wrongly, so the primitive is refused.
    if (Attribute(p, "JOINTS_1") >= 0 || Attribute(p, "WEIGHTS_1") >= 0) {
        Fail(fmt::format("has {} with more than four joints per vertex", where));
    }
    auto mesh = std::make_shared<Mesh>();
    std::vector<glm::vec3> vertices =
        Vec3s(accessors_.Floats(position, TINYGLTF_TYPE_VEC3, kFloats, where + "'s positions"));
    const size_t n = vertices.size();
    RequireAtMost(n, ModelReader::kMaxVertices, where, "vertices");
    // Read before the normals, because MakeNormals needs the corners in their final winding.
    std::vector<int> triangles = ReadTriangles(p, where, n);
    std::vector<glm::vec3> normals;
    if (const int normal = Attribute(p, "NORMAL"); normal >= 0) {
        normals =
            Vec3s(accessors_.Floats(normal, TINYGLTF_TYPE_VEC3, kFloats, where + "'s normals"));
        // Comes after Floats, which validates the accessor that SameCount looks up.
        SameCount(normal, n, where, "normals");
    } else {
        normals = MakeNormals(vertices, triangles);
    }
    ReadUVs(p, where, n, *mesh);
    ReadSkinWeights(p, where, n, *mesh);
    std::vector<Mesh::MorphTarget> targets = ReadMorphTargets(p, where, n, firstTargets);
    // The lists are moved into the mesh once the steps that need them, MakeNormals among them, are
    // done; they are empty or unspecified afterwards.
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(std::move(triangles));
    OptionalIndex(p.material, gltf_.materials.size(), where + " with material");
    // Named once the mesh's target names are known.
    mesh->SetMorphTargets(std::move(targets));
    return {mesh, std::max(p.material, -1)};
}

// The triangles' corners, wound the engine's way round: the indices, or without them the
// vertices in order.
std::vector<int> Reading::ReadTriangles(const tinygltf::Primitive& p, const std::string& where,
                                        size_t vertices) {
    std::vector<int> triangles;
    if (p.indices >= 0) {
        const std::vector<double> indices =
            accessors_.Numbers(p.indices, TINYGLTF_TYPE_SCALAR, kUnsigned, where + "'s indices");
        triangles.reserve(indices.size());
        for (const double v : indices) {
            // Compared as doubles, before the cast to int. This check is what allows MakeNormals
            // to index the vertices directly.
            if (v >= static_cast<double>(vertices)) {
                Fail(fmt::format("has {} with vertex index {} beyond its {} vertices", where, v,
                                 vertices));
            }
            triangles.push_back(static_cast<int>(v));
        }
    } else {
        triangles.resize(vertices);
        for (size_t i = 0; i < vertices; ++i) {
            triangles[i] = static_cast<int>(i);
        }
    }
    // Guarantees that the swap below finds three corners at each step. An empty list passes here;
    // a model without any triangles is refused by CheckTriangles.
    if (triangles.size() % 3 != 0) {
        Fail(fmt::format("has {} with {} indices, which is not whole triangles", where,
                         triangles.size()));
    }
    // Mirroring turns the winding round; swapping two corners turns it back.
    for (size_t t = 0; t < triangles.size(); t += 3) {
        // The corners (0, 1, 2) become (0, 2, 1): the same triangle, seen from the same side, with
        // the opposite winding.
        std::swap(triangles[t + 1], triangles[t + 2]);
    }
    return triangles;
}

void Reading::ReadUVs(const tinygltf::Primitive& p, const std::string& where, size_t n,
                      Mesh& mesh) {
    const int uv = Attribute(p, "TEXCOORD_0");
    if (uv < 0) {
        return;
    }
    const std::vector<float> f = accessors_.Floats(uv, TINYGLTF_TYPE_VEC2, kFloatsOrUnsigned,
                                                   where + "'s texture coordinates");
    // The loop below reads two floats for each of `n` vertices, so a shorter list would be overrun
    // without this check.
    SameCount(uv, n, where, "texture coordinates");
    std::vector<glm::vec2> uvs(n);
    for (size_t i = 0; i < n; ++i) {
        // The engine's v runs up, so 0.25 from the top in the file becomes 0.75.
        uvs[i] = {f[2 * i], 1.0f - f[2 * i + 1]};  // glTF's v runs down
    }
    mesh.SetUVs(std::move(uvs));
}

void Reading::ReadSkinWeights(const tinygltf::Primitive& p, const std::string& where, size_t n,
                              Mesh& mesh) {
    const int jointsAccessor = Attribute(p, "JOINTS_0");
    const int weightsAccessor = Attribute(p, "WEIGHTS_0");
    // Either attribute is meaningless without the other, so having just one refuses the model.
    // With neither, the mesh simply stays unskinned.
    if ((jointsAccessor >= 0) != (weightsAccessor >= 0)) {
        Fail(fmt::format("has {} with joints but no weights, or weights but no joints", where));
    }
    if (jointsAccessor < 0) {
        return;
    }
    const std::vector<double> j =
        accessors_.Numbers(jointsAccessor, TINYGLTF_TYPE_VEC4, kJointKinds, where + "'s joints");
    SameCount(jointsAccessor, n, where, "joints");
    const std::vector<float> w = accessors_.Floats(weightsAccessor, TINYGLTF_TYPE_VEC4,
                                                   kFloatsOrUnsigned, where + "'s weights");
    SameCount(weightsAccessor, n, where, "weights");
    std::vector<glm::u16vec4> joints(n);
    std::vector<glm::vec4> weights(n);
    for (size_t i = 0; i < n; ++i) {
        glm::vec4 wi(w[4 * i], w[4 * i + 1], w[4 * i + 2], w[4 * i + 3]);
        // Negative weights are raised to zero before the sum is taken, so they can neither shrink
        // it nor survive the division.
        wi = glm::max(wi, glm::vec4(0.0f));
        // Weights of (0.5, 0.25, 0.05, 0) add up to 0.8 and become (0.625, 0.3125, 0.0625, 0). If
        // the sum is zero, the weights stay zero rather than being divided by it.
        const float sum = wi.x + wi.y + wi.z + wi.w;
        // Exporters round the weights; they are made to sum to 1 again.
        weights[i] = sum > 0.0f ? wi / sum : glm::vec4(0.0f);
        for (int k = 0; k < 4; ++k) {
            // Joint numbers are not compared with a skin here, because a mesh does not know which
            // skin it will be shown with; CheckSkinned does that for each node.
            joints[i][k] = static_cast<uint16_t>(j[4 * i + static_cast<size_t>(k)]);
        }
    }
    mesh.SetSkinWeights(std::move(joints), std::move(weights));
}

// The targets' position and normal offsets, named later; `firstTargets` is the count of
// the mesh's first primitive, none for the first itself.
std::vector<Mesh::MorphTarget> Reading::ReadMorphTargets(const tinygltf::Primitive& p,
                                                         const std::string& where, size_t vertices,
                                                         std::optional<size_t> firstTargets) {
    RequireAtMost(p.targets.size(), ModelReader::kMaxMorphTargets, where, "morph targets");
    // One set of target names and rest weights serves the whole mesh, so target `t` has to exist
    // in every primitive.
    if (firstTargets && p.targets.size() != *firstTargets) {
        Fail(fmt::format("has {} with {} morph targets where the mesh's first has {}", where,
                         p.targets.size(), *firstTargets));
    }
    std::vector<Mesh::MorphTarget> targets(p.targets.size());
    for (size_t t = 0; t < p.targets.size(); ++t) {
        const std::string target = fmt::format("{}'s morph target {}", where, t);
        for (const auto& [key, accessor] : p.targets[t]) {
            // Other attributes a target may carry, such as tangents, are passed over without an
            // error. A target lacking positions or normals leaves that list empty.
            if (key != "POSITION" && key != "NORMAL") {
                continue;
            }
            auto deltas = Vec3s(accessors_.Floats(accessor, TINYGLTF_TYPE_VEC3, kFloats, target));
            SameCount(accessor, vertices, where, "morph offsets");
            (key == "POSITION" ? targets[t].positions : targets[t].normals) = std::move(deltas);
        }
    }
    return targets;
}

// Exporters name the targets in the mesh's extras; a target without a name there is
// "target N".
void Reading::NameTargets(const tinygltf::Mesh& g, size_t targets, Model::ModelMesh& mesh) const {
    // An empty value to refer to when the extras hold no names. It has to be declared in this
    // scope because `names` is a reference and may be bound to it.
    const tinygltf::Value none;
    const tinygltf::Value& names =
        g.extras.IsObject() && g.extras.Has("targetNames") ? g.extras.Get("targetNames") : none;
    for (size_t t = 0; t < targets; ++t) {
        std::string targetName = fmt::format("target {}", t);
        // Names are matched by position, and the list need not be complete: with three targets and
        // the names ["smile"], the result is "smile", "target 1", "target 2".
        if (names.IsArray() && t < names.ArrayLen() && names.Get(static_cast<int>(t)).IsString()) {
            targetName = names.Get(static_cast<int>(t)).Get<std::string>();
        }
        mesh.targetNames.push_back(targetName);
    }
    for (auto& primitive : mesh.primitives) {
        // Works on a copy of the targets, names them, and sets the whole list again. Indexing
        // `mesh.targetNames` by `t` is in range because ReadMorphTargets held each primitive to
        // the same count.
        auto named = primitive.mesh->MorphTargets();
        for (size_t t = 0; t < named.size(); ++t) {
            named[t].name = mesh.targetNames[t];
        }
        primitive.mesh->SetMorphTargets(std::move(named));
    }
}

// The weights the targets rest at: 0 unless the mesh gives them.
void Reading::ReadRestWeights(size_t mi, const tinygltf::Mesh& g, Model::ModelMesh& mesh) const {
    const size_t targets = mesh.targetNames.size();
    mesh.weights.assign(targets, 0.0f);
    if (g.weights.empty()) {
        return;
    }
    // Either no weights are given or one for each target; a partial list is refused rather than
    // filled up.
    if (g.weights.size() != targets) {
        Fail(fmt::format("has mesh {} with {} weights for {} morph targets", mi, g.weights.size(),
                         targets));
    }
    for (size_t t = 0; t < targets; ++t) {
        if (!Finite({g.weights[t]})) {
            Fail(fmt::format("has mesh {} with a weight that is not a finite float", mi));
        }
        mesh.weights[t] = static_cast<float>(g.weights[t]);
    }
}

// What a drawn node shows: a skinned mesh needs a skin with its joints.
void Reading::CheckSkinned(size_t i, const Model::Node& node) const {
    // Covers nodes that never had a mesh and those KeepSceneNodes cleared. The mesh index can be
    // used below, as ReadNode checked it.
    if (node.mesh < 0) {
        return;
    }
    for (const auto& primitive : model_->meshes[static_cast<size_t>(node.mesh)].primitives) {
        const Mesh& m = *primitive.mesh;
        if (!m.Skinned()) {
            continue;
        }
        if (node.skin < 0) {
            Fail(fmt::format("has node {} showing skinned mesh {} without a skin", i, node.mesh));
        }
        // Tested for each node and not for each mesh, since two nodes may show the same mesh with
        // skins of different sizes.
        const size_t joints = model_->skins[static_cast<size_t>(node.skin)].joints.size();
        for (size_t v = 0; v < m.Joints().size(); ++v) {
            for (int k = 0; k < 4; ++k) {
                // A joint with weight 0 has no influence, so its number does not matter. With a
                // skin of 3 joints, joints (0, 1, 7, 0) and weights (0.5, 0.5, 0, 0) pass; giving
                // the 7 any weight refuses the model.
                if (m.Weights()[v][k] > 0.0f && m.Joints()[v][k] >= joints) {
                    Fail(
                        fmt::format("has node {} whose mesh names joint {} of a skin with {} "
                                    "joints",
                                    i, m.Joints()[v][k], joints));
                }
            }
        }
    }
}

void Reading::CheckTriangles() const {
    const size_t triangles = model_->TriangleCount();
    RequireAtMost(triangles, ModelReader::kMaxTriangles, {}, "triangles");
    if (triangles == 0) {
        Fail("has no triangle to draw");
    }
}

// --- Materials, with their base colour pictures

std::vector<PicturePtr> Reading::ReadPictures() const {
    // Sized to the file's images so that a texture's source index can be used on it directly.
    std::vector<PicturePtr> pictures(gltf_.images.size());
    for (size_t i = 0; i < gltf_.images.size(); ++i) {
        const std::string data(gltf_.images[i].image.begin(), gltf_.images[i].image.end());
        // Comes before the header is read, since bytes 16 to 23 hold the size only in a PNG: 8
        // bytes of signature, then 4 of length and 4 of type for the first chunk, then width and
        // height.
        if (!PictureDecoder::LooksLikePng(data)) {
            Fail(fmt::format("has image {}, which is not a PNG picture", i));
        }
        // The size in the PNG header, before a pixel is decoded.
        const uint32_t width = data.size() >= 24 ? ReadBigU32(data, 16) : 0;
        const uint32_t height = data.size() >= 24 ? ReadBigU32(data, 20) : 0;
        const uint32_t side = ModelReader::kMaxTextureSide;
        // A small file can declare an enormous picture, so the limit is applied before the decoder
        // allocates pixels for it.
        if (width > side || height > side) {
            Fail(fmt::format("has image {} of {}x{} pixels; at most {}x{} are read", i, width,
                             height, side, side));
        }
        pictures[i] = PictureDecoder::Decode(data, fmt::format("{} image {}", name_, i),
                                             PictureDecoder::Layout::Rgba);
    }
    return pictures;
}

Model::Material Reading::ReadMaterial(size_t i, const std::vector<PicturePtr>& pictures) const {
    const tinygltf::PbrMetallicRoughness& pbr = gltf_.materials[i].pbrMetallicRoughness;
    Model::Material material;
    const auto& c = pbr.baseColorFactor;
    // The size test comes first in the condition, because the list after it reads four elements.
    if (c.size() != 4 ||
        !Finite({c[0], c[1], c[2], c[3], pbr.metallicFactor, pbr.roughnessFactor})) {
        Fail(fmt::format("has material {} with a colour that is not four numbers", i));
    }
    // The factors are multipliers between 0 and 1 in glTF; finite values outside that range are
    // brought to its nearest end instead of refusing the model.
    material.baseColor = glm::clamp(glm::vec4(c[0], c[1], c[2], c[3]), 0.0f, 1.0f);
    material.metallic = std::clamp(static_cast<float>(pbr.metallicFactor), 0.0f, 1.0f);
    material.roughness = std::clamp(static_cast<float>(pbr.roughnessFactor), 0.0f, 1.0f);
    const int texture = pbr.baseColorTexture.index;
    if (texture < 0) {
        return material;
    }
    OptionalIndex(texture, gltf_.textures.size(), fmt::format("material {} with texture", i));
    const int source = gltf_.textures[static_cast<size_t>(texture)].source;
    // Also catches a texture that names no source at all, where the index is -1.
    if (!InRange(source, pictures.size())) {
        Fail(fmt::format("has texture {} without a picture in the file", texture));
    }
    material.baseColorTexture = pictures[static_cast<size_t>(source)];
    return material;
}

// --- Animation clips and their channels

AnimationClip Reading::ReadClip(size_t ai) {
    const tinygltf::Animation& g = gltf_.animations[ai];
    AnimationClip clip;
    // Nameless clips are numbered by their place in the file, counting from 0.
    clip.name = g.name.empty() ? fmt::format("Animation {}", ai) : g.name;
    for (size_t ci = 0; ci < g.channels.size(); ++ci) {
        if (auto channel = ReadChannel(g, ci, clip.name)) {
            // The last key time is the channel's greatest, because ReadKeyTimes refuses times that
            // go back, and it exists, because an empty list is refused too. Channels ending at 1.5
            // and 2.0 give a clip of 2.0.
            clip.duration = std::max(clip.duration, channel->times.back());
            clip.channels.push_back(std::move(*channel));
        }
    }
    return clip;
}

// None for a channel that animates something other than a node, which is not read.
std::optional<AnimationClip::Channel> Reading::ReadChannel(const tinygltf::Animation& g, size_t ci,
                                                           const std::string& clip) {
    const tinygltf::AnimationChannel& channel = g.channels[ci];
    const std::string where = fmt::format("channel {} of animation \"{}\"", ci, clip);
    if (channel.target_node < 0) {
        return std::nullopt;
    }
    OptionalIndex(channel.target_node, model_->nodes.size(), fmt::format("{} moving node", where));
    RequireIndex(channel.sampler, g.samplers.size(), where + " with sampler", "in the animation");
    const tinygltf::AnimationSampler& sampler = g.samplers[static_cast<size_t>(channel.sampler)];
    AnimationClip::Channel c;
    c.node = channel.target_node;
    // Needs `c.node` for the weights path, and sets the width that ReadKeyValues and the mirroring
    // loop below depend on.
    ReadChannelPath(channel.target_path, where, c);
    if (sampler.interpolation == "LINEAR") {
        c.interpolation = AnimationClip::Interpolation::Linear;
    } else if (sampler.interpolation == "STEP") {
        c.interpolation = AnimationClip::Interpolation::Step;
    } else if (sampler.interpolation == "CUBICSPLINE") {
        c.interpolation = AnimationClip::Interpolation::CubicSpline;
    } else {
        Fail(fmt::format("has {} interpolated \"{}\", which is not read", where,
                         sampler.interpolation));
    }
    c.times = ReadKeyTimes(sampler, where);
    // Comes after the times, since the expected number of values follows from the number of keys.
    c.values = ReadKeyValues(sampler, c, where);
    // Into the engine's frame: translations mirrored in z, rotations as Mirror turns them.
    for (size_t k = 0; k + c.width <= c.values.size(); k += c.width) {
        // Each step covers one group of `width` numbers. For a cubic spline the tangents are
        // groups of the same width and are mirrored like the values: two translation keys give 18
        // numbers in 6 groups, and the third number of each changes sign. Scales and morph weights
        // stay as they are.
        float* v = c.values.data() + k;
        if (c.path == AnimationClip::Path::Translation) {
            v[2] = -v[2];
        } else if (c.path == AnimationClip::Path::Rotation) {
            v[0] = -v[0];
            v[1] = -v[1];
        }
    }
    return c;
}

// What the channel moves, and so how many numbers a key holds.
void Reading::ReadChannelPath(const std::string& path, const std::string& where,
                              AnimationClip::Channel& c) const {
    if (path == "translation") {
        c.path = AnimationClip::Path::Translation;
        c.width = 3;
    } else if (path == "rotation") {
        c.path = AnimationClip::Path::Rotation;
        c.width = 4;
    } else if (path == "scale") {
        c.path = AnimationClip::Path::Scale;
        c.width = 3;
    } else if (path == "weights") {
        c.path = AnimationClip::Path::Weights;
        // The node's mesh index was checked as the nodes were read.
        const int meshIndex = gltf_.nodes[static_cast<size_t>(c.node)].mesh;
        // Takes the mesh index from the file's node, not the Model's, where KeepSceneNodes may
        // have cleared it; a weights channel on a node outside the scene is therefore still read.
        // A key holds one number for each morph target, so the meshes must have been read by now.
        c.width =
            meshIndex >= 0 ? model_->meshes[static_cast<size_t>(meshIndex)].targetNames.size() : 0;
        if (c.width == 0) {
            Fail(fmt::format("has {} moving the morph weights of node {}, which has none", where,
                             c.node));
        }
    } else {
        Fail(fmt::format("has {} moving \"{}\", which is not read", where, path));
    }
}

std::vector<float> Reading::ReadKeyTimes(const tinygltf::AnimationSampler& sampler,
                                         const std::string& where) {
    std::vector<float> times =
        accessors_.Floats(sampler.input, TINYGLTF_TYPE_SCALAR, kFloats, where + "'s key times");
    if (times.empty()) {
        Fail(fmt::format("has {} without keys", where));
    }
    for (size_t k = 0; k < times.size(); ++k) {
        // Equal neighbouring times are allowed: 0, 0.5, 0.5, 1 passes, while 0, 0.5, 0.4 is
        // refused. ReadClip depends on this order for the clip's length.
        if (times[k] < 0.0f || (k > 0 && times[k] < times[k - 1])) {
            Fail(fmt::format("has {} with key times that go back or below 0", where));
        }
    }
    return times;
}

// `width` numbers a key, three groups of them (in-tangent, value, out-tangent) for a
// cubic spline.
std::vector<float> Reading::ReadKeyValues(const tinygltf::AnimationSampler& sampler,
                                          const AnimationClip::Channel& c,
                                          const std::string& where) {
    const std::string what = where + "'s values";
    std::vector<float> values;
    // The path is asked before the width, because a mesh with four morph targets also has a width
    // of 4 and would otherwise be read as rotations. Past this branch, a width of 4 does mean a
    // rotation.
    if (c.path == AnimationClip::Path::Weights) {
        values = accessors_.Floats(sampler.output, TINYGLTF_TYPE_SCALAR, kFloatsOrUnsigned, what);
    } else if (c.width == 4) {
        values = accessors_.Floats(sampler.output, TINYGLTF_TYPE_VEC4, kFloatsOrSigned, what);
    } else {
        values = accessors_.Floats(sampler.output, TINYGLTF_TYPE_VEC3, kFloats, what);
    }
    const size_t groups = c.interpolation == AnimationClip::Interpolation::CubicSpline ? 3 : 1;
    // Five rotation keys need 5 * 1 * 4 = 20 numbers, or 5 * 3 * 4 = 60 as a cubic spline. Five
    // linear keys for two morph targets need 10.
    if (values.size() != c.times.size() * groups * c.width) {
        Fail(
            fmt::format("has {} with {} values for {} keys", where, values.size(), c.times.size()));
    }
    return values;
}

}  // namespace

// Looks at the four magic bytes and nothing more, so true does not mean the file can be read.
// Shorter input, including an empty string, gives false.
bool ModelReader::LooksLikeModel(const std::string& bytes) {
    return bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
}

// Either a complete model is returned or a PlatformError is thrown; a partly filled one never
// reaches the caller.
ModelPtr ModelReader::Read(const std::string& bytes, const std::string& name) {
    // The container first: its lengths say where the JSON and the binary data lie.
    const Chunks chunks = FindChunks(bytes, name);
    // Then what tinygltf would take on trust, from the JSON on its own.
    {
        // The block ends the life of this JSON before tinygltf parses the same chunk for itself,
        // so the two trees are not held in memory together.
        const Json json = ParseJsonChunk(bytes, chunks, name);
        JsonCheck(json, name).Run(chunks.binLength);
    }
    // Then tinygltf's reading, and the model made from it.
    const tinygltf::Model gltf = Load(bytes, name);
    // The reader refers to the local `gltf`, but the Model it returns owns what was read, so the
    // parsed file can go when this function ends.
    return Reading(gltf, name).Read();
}

}  // namespace wf
