// Model bytes as the story scene reads a character's or a story object's model. A model it
// cannot read is a PlatformError naming it; one it reads holds only what it may (meshes
// within their limits, indices and joints in range), and a frame of each clip can be
// played, bent and skinned on the CPU without a fault.
//
// An input that is not a glTF binary is taken as a model's parts, its JSON text, a NUL and
// its binary chunk's bytes, and put into a container whose lengths fit: mutations of the
// JSON then reach the reader's JSON instead of stopping at the container's lengths.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/ModelReader.h"
#include "fuzz/FuzzCheck.h"
#include "platform/ModelPose.h"
#include "platform/PlatformError.h"
#include "platform/Skinning.h"

using namespace wf;

namespace {

void PutU32(std::string& out, size_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// A glTF binary of JSON text and binary bytes, each chunk padded to four bytes.
std::string Container(std::string json, std::string bin) {
    json.append((4 - json.size() % 4) % 4, ' ');
    bin.append((4 - bin.size() % 4) % 4, '\0');
    std::string out = "glTF";
    PutU32(out, 2);
    PutU32(out, 12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size()));
    PutU32(out, json.size());
    out += "JSON" + json;
    if (!bin.empty()) {
        PutU32(out, bin.size());
        out += std::string("BIN\0", 4) + bin;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = "Models/FUZ.glb";
    std::string bytes(fuzz::AsText(data, size));
    if (!ModelReader::LooksLikeModel(bytes)) {
        const size_t nul = bytes.find('\0');
        bytes = nul == std::string::npos ? Container(bytes, {})
                                         : Container(bytes.substr(0, nul), bytes.substr(nul + 1));
    }
    ModelPtr model;
    try {
        model = ModelReader::Read(bytes, name);
    } catch (const PlatformError& e) {
        fuzz::Require(std::string(e.what()).find(name) != std::string::npos,
                      "a model error does not name the model: " + std::string(e.what()));
        return 0;
    }
    fuzz::Require(model != nullptr, "a read model is null");
    fuzz::Require(model->TriangleCount() <= ModelReader::kMaxTriangles,
                  "a read model has more triangles than the limit");
    fuzz::Require(model->order.size() == model->nodes.size(), "a node is not in the walk order");
    for (const auto& mesh : model->meshes) {
        fuzz::Require(mesh.targetNames.size() <= ModelReader::kMaxMorphTargets,
                      "a mesh has more morph targets than the limit");
        for (const auto& primitive : mesh.primitives) {
            fuzz::Require(primitive.mesh->TrianglesInRange(), "a triangle names no vertex");
        }
    }
    for (const auto& skin : model->skins) {
        fuzz::Require(skin.joints.size() <= ModelReader::kMaxJoints,
                      "a skin has more joints than the limit");
    }

    // One frame of every clip, bent as the drawn parts bend it.
    std::vector<glm::mat4> local(model->nodes.size());
    std::vector<glm::mat4> world;
    std::vector<glm::mat4> joints;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<const AnimationClip*> clips{nullptr};
    for (const auto& clip : model->clips) {
        clips.push_back(&clip);
    }
    for (const AnimationClip* clip : clips) {
        ModelPose pose = ModelPose::Rest(*model);
        if (clip != nullptr) {
            clip->Apply(clip->duration * 0.37f, pose);
        }
        for (size_t i = 0; i < local.size(); ++i) {
            local[i] = pose.LocalMatrix(i);
        }
        model->WorldMatrices(local, world);
        for (const int node : model->MeshNodes()) {
            const Model::Node& n = model->nodes[static_cast<size_t>(node)];
            joints.clear();
            if (n.skin >= 0) {
                model->skins[static_cast<size_t>(n.skin)].JointMatrices(
                    world, world[static_cast<size_t>(node)], joints);
            }
            for (const auto& primitive : model->meshes[static_cast<size_t>(n.mesh)].primitives) {
                Skinning::Apply(*primitive.mesh, joints, pose.weights[static_cast<size_t>(node)],
                                positions, normals);
                fuzz::Require(positions.size() == primitive.mesh->VertexCount(),
                              "skinning lost vertices");
            }
        }
    }
    return 0;
}
