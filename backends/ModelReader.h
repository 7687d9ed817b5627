#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Model.h"

namespace wf {

// Reads glTF 2.0 binary models (.glb) into the engine's Model. The files come from the
// content and may be damaged or hostile, so every count is limited before anything of
// its size is made, and every accessor is checked against the bytes it reads from: a
// refused model is a PlatformError that names the file and says what is wrong, as
// "Model "Models/LIS.glb" has 6012 triangles; at most 5000 are read".
//
// tinygltf parses the container and the JSON; it loads no images and opens no files (a
// .glb keeps its buffer in its binary chunk and its pictures in buffer views). Base colour
// textures are PNG pictures decoded by PictureDecoder.
//
// Coordinates come out in the engine's frame: glTF's right-handed frame mirrored in z
// (positions, normals, morph offsets, node transforms, inverse bind matrices and animation
// keys alike), with triangles wound the engine's way round, so that a model's front (+Z in
// the file) faces -z, toward a camera behind it. Texture coordinates have v running up.
//
// Thread safety: Read touches nothing but its arguments; the loading worker calls it.
class ModelReader {
  public:
    static constexpr size_t kMaxFileBytes = 4u * 1024u * 1024u;
    static constexpr size_t kMaxTriangles = 5000;
    static constexpr size_t kMaxJoints = 64;
    static constexpr size_t kMaxMorphTargets = 8;
    static constexpr uint32_t kMaxTextureSide = 1024;
    // Far beyond what a model of kMaxTriangles needs, far below what would exhaust memory.
    static constexpr size_t kMaxNodes = 512;
    static constexpr size_t kMaxMeshes = 256;
    static constexpr size_t kMaxPrimitives = 1024;  // of all meshes together
    static constexpr size_t kMaxVertices = 65536;
    static constexpr size_t kMaxClips = 64;
    // Numbers read from all accessors together (an accessor without a buffer view reads as
    // zeros, which a few bytes of JSON could otherwise ask for by the million).
    static constexpr size_t kMaxNumbers = 4u * 1024u * 1024u;

    // Whether the bytes start like a glTF binary.
    static bool LooksLikeModel(const std::string& bytes);
    // Reads a model; throws PlatformError naming `name` when it is refused.
    static ModelPtr Read(const std::string& bytes, const std::string& name);
};

}  // namespace wf
