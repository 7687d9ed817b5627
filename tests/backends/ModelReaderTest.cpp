/*
 * Builds small binary glTF models in memory with GlbBuilder, passes their bytes to ModelReader and
 * checks either the model that comes back or the message it is refused with. The reading tests
 * start from the builder's Character or Object, in places change its JSON and binary data, and
 * compare nodes, meshes, skins, clips and materials with values worked out by hand in the engine's
 * mirrored frame. The refusal test is a table of broken models, run through a helper that turns
 * the thrown PlatformError into text. The edits name nodes, accessors and animations by index, so
 * they depend on the order in which the builder lays them out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "backends/ModelReader.h"
#include "backends/PngWriter.h"
#include "platform/PlatformError.h"
#include "tests/support/GlbBuilder.h"

namespace wf {
namespace {

using test::GlbBuilder;
using Json = GlbBuilder::Json;

// Catches only PlatformError, so an exception of another type escapes and fails the test that
// called. The name given here, M.glb, is the one the refusal test expects at the start of the
// message.
std::string Refusal(const std::string& bytes) {
    try {
        ModelReader::Read(bytes, "M.glb");
    } catch (const PlatformError& e) {
        return e.what();
    }
    // A model that was read gives a text that cannot start with the expected prefix, so a broken
    // model let through fails the check rather than passing unseen.
    return "(read)";
}

TEST(ModelReaderTest, ReadsASkinnedMorphingCharacterWithItsClips) {
    const ModelPtr model = ModelReader::Read(GlbBuilder::Character().Build(), "C.glb");
    ASSERT_EQ(model->nodes.size(), 4u);
    EXPECT_EQ(model->nodes[2].name, "Head");
    EXPECT_EQ(model->nodes[2].parent, 1);
    // Node 2 hangs under node 1, so 1 has to come before 2 here. Node 3 stands between them, which
    // shows that the order is not simply that of the indices.
    EXPECT_EQ(model->order, (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(model->MeshNodes(), std::vector<int>{3});
    ASSERT_EQ(model->meshes.size(), 1u);
    const Mesh& mesh = *model->meshes[0].primitives[0].mesh;
    EXPECT_EQ(mesh.VertexCount(), 4u);
    // Wound the engine's way: the file's counter-clockwise corners turned round.
    EXPECT_EQ(mesh.Triangles(), (std::vector<int>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(mesh.Normals()[0], glm::vec3(0, 0, -1));  // the file's +z front faces -z
    ASSERT_TRUE(mesh.Skinned());
    // The joint number is a place in the skin's own list, not a node index: slot 1 of the joints
    // {1, 2} is node 2, the head. The weights below give that slot the whole of vertex 2.
    EXPECT_EQ(mesh.Joints()[2], glm::u16vec4(1, 0, 0, 0));
    EXPECT_EQ(mesh.Weights()[2], glm::vec4(1, 0, 0, 0));
    ASSERT_EQ(mesh.MorphTargets().size(), 1u);
    EXPECT_EQ(mesh.MorphTargets()[0].name, "MouthOpen");
    EXPECT_EQ(mesh.MorphTargets()[0].positions[3], glm::vec3(0, 0.2f, 0));
    EXPECT_TRUE(model->HasMorphTarget("MouthOpen"));
    ASSERT_EQ(model->skins.size(), 1u);
    EXPECT_EQ(model->skins[0].joints, (std::vector<int>{1, 2}));
    // glm matrices are indexed by column, so [1][3] is the translation column of the second
    // joint's matrix. It moves down by 1, which undoes a joint bound at height 1.
    EXPECT_EQ(model->skins[0].inverseBindMatrices[1][3], glm::vec4(0, -1, 0, 1));
    ASSERT_NE(model->FindClip("Talking"), nullptr);
    EXPECT_EQ(model->FindClip("Talking")->duration, 2.0f);
    EXPECT_EQ(model->FindClip("Idle")->duration, 1.0f);
    // A name that no clip has gives null, not an exception.
    EXPECT_EQ(model->FindClip("Walk"), nullptr);
    EXPECT_EQ(model->TriangleCount(), 2u);
    EXPECT_EQ(model->materials[0].baseColor, glm::vec4(0.8f, 0.6f, 0.2f, 1.0f));
}

// The file's right-handed frame is mirrored in z: a point turned by a node's rotation in
// the file lands, mirrored, where the mirrored point turned by the read rotation lands.
TEST(ModelReaderTest, MirrorsPositionsAndTurnsInZ) {
    GlbBuilder b = GlbBuilder::Object();
    // The axis has three different parts, none of them zero, so a wrong sign or a swap in any of
    // them moves the turned point.
    const glm::quat turn = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    // glTF stores a quaternion as x, y, z, w. The parts are written by name because glm's
    // constructor takes w first.
    b.json["nodes"][0]["rotation"] = {turn.x, turn.y, turn.z, turn.w};
    b.json["nodes"][0]["translation"] = {1, 2, 3};
    const ModelPtr model = ModelReader::Read(b.Build(), "O.glb");
    const Model::Node& node = model->nodes[0];
    EXPECT_EQ(node.translation, glm::vec3(1, 2, -3));
    const glm::vec3 p(0.3f, -0.4f, 0.5f);
    const glm::vec3 inFile = turn * p;
    // Points are compared, not quaternions, because q and -q are the same rotation and the reader
    // may return either.
    const glm::vec3 read = node.rotation * glm::vec3(p.x, p.y, -p.z);
    EXPECT_NEAR(glm::distance(read, glm::vec3(inFile.x, inFile.y, -inFile.z)), 0.0f, 1e-5f);
    EXPECT_EQ(model->meshes[0].primitives[0].mesh->Vertices()[2], glm::vec3(0, 0.4f, -0.1f));
    // Without normals in the file, they are made, facing the way the triangle faces.
    const auto& normals = model->meshes[0].primitives[0].mesh->Normals();
    ASSERT_EQ(normals.size(), 3u);
    EXPECT_LT(normals[0].z, 0.0f);
    EXPECT_TRUE(model->clips.empty());
    EXPECT_TRUE(model->skins.empty());
}

TEST(ModelReaderTest, ASparseMorphTargetAndANodeMatrixRead) {
    GlbBuilder b = GlbBuilder::Character();
    // The mouth target as exporters write it when few vertices move: zeros, with the
    // moved vertices (2 and 3) listed.
    const int indices = b.View(std::string("\x02\x00\x03\x00", 4));
    // Two moved vertices of three 4-byte floats each make the 24 bytes.
    std::string values(24, '\0');
    const float lift[] = {0, 0.2f, 0, 0, 0.3f, 0};
    std::memcpy(values.data(), lift, sizeof lift);
    const int valueView = b.View(values);
    // The accessor has no bufferView of its own, so its 4 elements start as zeros and the sparse
    // part replaces two of them.
    b.json["accessors"].push_back(
        {{"componentType", 5126},
         {"count", 4},
         {"type", "VEC3"},
         {"sparse",
          {{"count", 2},
           {"indices", {{"bufferView", indices}, {"componentType", 5123}}},
           {"values", {{"bufferView", valueView}}}}}});
    // The new accessor is the last in the list, so its index is the size less one. This holds only
    // while nothing else is added between the two statements.
    b.json["meshes"][0]["primitives"][0]["targets"][0]["POSITION"] = b.json["accessors"].size() - 1;
    // glTF lets a node have either a matrix or separate translation, rotation and scale, so the
    // translation goes before the matrix is set.
    b.json["nodes"][2].erase("translation");
    // The matrix is stored by columns: the last four numbers hold the translation (0, 1, 5), and
    // the 2s on the diagonal are the scale. Read and mirrored, the translation becomes (0, 1, -5),
    // while the scale keeps its sign.
    b.json["nodes"][2]["matrix"] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 1, 5, 1};
    const ModelPtr model = ModelReader::Read(b.Build(), "C.glb");
    const auto& target = model->meshes[0].primitives[0].mesh->MorphTargets()[0];
    // Vertex 0 is not in the sparse list and stays zero. Vertex 3 is the second one listed and
    // takes the second triple, with 0.3 in y.
    EXPECT_EQ(target.positions[0], glm::vec3(0.0f));
    EXPECT_EQ(target.positions[3], glm::vec3(0, 0.3f, 0));
    EXPECT_EQ(model->nodes[2].translation, glm::vec3(0, 1, -5));
    EXPECT_NEAR(glm::distance(model->nodes[2].scale, glm::vec3(2.0f)), 0.0f, 1e-6f);
}

TEST(ModelReaderTest, ABaseColourPictureIsDecoded) {
    GlbBuilder b = GlbBuilder::Object();
    Picture picture;
    picture.width = 2;
    picture.height = 2;
    picture.format = PixelFormat::RGBA32;
    // 2 x 2 pixels of 4 bytes are 16 bytes.
    picture.bytes.assign(16, 200);
    const int view = b.View(PngWriter::Encode(picture));
    // The picture is reached through a chain of indices: primitive to material 0, material to
    // texture 0, texture to image 0, image to the buffer view with the PNG bytes. A break in any
    // link would leave the material without its texture.
    b.json["images"] = Json::array({{{"bufferView", view}, {"mimeType", "image/png"}}});
    b.json["textures"] = Json::array({{{"source", 0}}});
    b.json["materials"] =
        Json::array({{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}});
    b.json["meshes"][0]["primitives"][0]["material"] = 0;
    const ModelPtr model = ModelReader::Read(b.Build(), "O.glb");
    ASSERT_NE(model->materials[0].baseColorTexture, nullptr);
    EXPECT_EQ(model->materials[0].baseColorTexture->width, 2);
}

// A PNG's signature and header alone: enough to tell its size.
std::string PngHeader(uint32_t width, uint32_t height) {
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. The 16 bytes are the 8-byte signature, the 4-byte chunk length of 13 and the chunk's
    // name.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const uint32_t v : {width, height}) {
        // PNG numbers have their highest byte first: 2048 is written as 00 00 08 00.
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    }
    // Depth 8, colour type 6 and three zeros complete the header's 13 bytes: 4 + 4 + 5. No
    // checksum or pixels follow, so the size has to be judged before any decoding.
    return png + std::string("\x08\x06\0\0\0", 5);
}

TEST(ModelReaderTest, RefusesDamagedAndOversizedModelsNamingTheFile) {
    const std::string good = GlbBuilder::Character().Build();
    using Edit = std::function<void(GlbBuilder&)>;
    // Each edit gets a fresh character, so one case's damage never carries over into another.
    auto edited = [](const Edit& edit) {
        GlbBuilder b = GlbBuilder::Character();
        edit(b);
        return b.Build();
    };
    // The message is a part of the expected text, not the whole. Limits such as 5000 triangles are
    // spelled out in it, so a changed constant in ModelReader needs its text changed here too.
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"not a model", "PK\3\4 not a model", "is not a glTF binary (.glb) model"},
        {"cut short", good.substr(0, good.size() - 8), "declares"},
        {"header only", good.substr(0, 14), "is cut short: 14 bytes"},
        {"too large", "glTF" + std::string(ModelReader::kMaxFileBytes, ' '),
         "is 4194308 bytes; at most 4194304 are read"},
        {"version 1", std::string(good).replace(4, 1, "\1"), "is glTF version 1"},
        {"accessor past its view",
         edited([](GlbBuilder& b) { b.json["accessors"][0]["count"] = 40; }),
         "positions (accessor 0) reaching past the end of its buffer view"},
        {"accessor offset past its view",
         edited([](GlbBuilder& b) { b.json["accessors"][1]["byteOffset"] = 4000000000u; }),
         "normals (accessor 1) reaching past the end of its buffer view"},
        {"view past its buffer",
         edited([](GlbBuilder& b) { b.json["bufferViews"][0]["byteLength"] = 100000; }),
         "reaching past the end of its buffer"},
        {"accessor of the wrong type",
         edited([](GlbBuilder& b) { b.json["accessors"][0]["type"] = "VEC2"; }),
         "positions (accessor 0) of type VEC2; VEC3 is read"},
        {"missing accessor",
         edited([](GlbBuilder& b) { b.json["meshes"][0]["primitives"][0]["indices"] = 99; }),
         "could not be read"},
        {"index beyond the vertices",
         edited([](GlbBuilder& b) {
             // The builder's call returns the index of the accessor it adds, which takes the place
             // of the old one. Vertices 0 and 1 exist; only 9 is out of range.
             b.json["meshes"][0]["primitives"][0]["indices"] = b.Shorts({0, 1, 9});
         }),
         "vertex index 9 beyond its 4 vertices"},
        {"too many triangles",
         edited([](GlbBuilder& b) {
             // 3 x 5001 = 15003 indices, each naming the existing vertex 0, so only the count is
             // wrong.
             b.json["meshes"][0]["primitives"][0]["indices"] =
                 b.Shorts(std::vector<uint16_t>(3 * (ModelReader::kMaxTriangles + 1), 0));
         }),
         "has 5001 triangles; at most 5000 are read"},
        {"too many joints",
         edited([](GlbBuilder& b) {
             Json joints = Json::array();
             // The character has nodes 0 to 3, so the 65 added ones are 4 to 68. Each joint names
             // a real node, which leaves the number of joints as the only fault.
             for (int i = 0; i < 65; ++i) {
                 b.json["nodes"].push_back({{"name", "J"}});
                 joints.push_back(4 + i);
             }
             b.json["skins"][0]["joints"] = joints;
         }),
         "skin 0 with 65 joints; at most 64 are read"},
        {"a joint the skin lacks",
         edited([](GlbBuilder& b) {
             // Four joint numbers belong to each vertex; the 5 is the first of vertex 2.
             b.json["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] =
                 b.Bytes({0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
         }),
         "names joint 5 of a skin with 2 joints"},
        {"too many morph targets",
         edited([](GlbBuilder& b) {
             auto& targets = b.json["meshes"][0]["primitives"][0]["targets"];
             // The character already has one target, and 8 copies make 9.
             for (int i = 0; i < 8; ++i) {
                 targets.push_back(targets[0]);
             }
         }),
         "9 morph targets; at most 8 are read"},
        {"a picture too large",
         edited([](GlbBuilder& b) {
             // A side of 16 is within the limit, so the width alone must be enough for a refusal.
             b.json["images"] = Json::array({{{"bufferView", b.View(PngHeader(2048, 16))}}});
         }),
         "image 0 of 2048x16 pixels; at most 1024x1024 are read"},
        {"a picture that is no PNG",
         edited([](GlbBuilder& b) {
             b.json["images"] = Json::array({{{"bufferView", b.View("\xFF\xD8\xFF\xE0 jpeg")}}});
         }),
         "image 0, which is not a PNG picture"},
        {"a picture in another file",
         edited([](GlbBuilder& b) { b.json["images"] = Json::array({{{"uri", "../x.png"}}}); }),
         "image 0 outside its binary chunk"},
        {"a picture past its buffer",
         edited([](GlbBuilder& b) {
             // The view is only declared, with no bytes added for it, and is reached through an
             // image rather than an accessor.
             b.json["bufferViews"].push_back(
                 {{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 1000000}});
             b.json["images"] =
                 Json::array({{{"bufferView", b.json["bufferViews"].size() - 1}}});
         }),
         "image 0 reaching past the end of its buffer"},
        {"deep extras",
         edited([](GlbBuilder& b) {
             Json deep = 1;
             for (int i = 0; i < 100; ++i) {
                 deep = Json::array({deep});
             }
             b.json["extras"] = deep;
         }),
         "nested deeper than"},
        {"a node in two places",
         edited([](GlbBuilder& b) { b.json["nodes"][3]["children"] = {2}; }),
         "node 2 as the child of two nodes"},
        {"a loop of nodes",
         edited([](GlbBuilder& b) {
             // The two new nodes are 4 and 5, each the child of the other. Each has just one
             // parent, so the check for a child of two nodes cannot find this loop.
             b.json["nodes"].push_back({{"children", {5}}});
             b.json["nodes"].push_back({{"children", {4}}});
         }),
         "nodes that are their own ancestors"},
        {"a number that is not finite",
         edited([](GlbBuilder& b) {
             // JSON has no way to write NaN, so it goes into the binary data.
             b.json["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = b.Floats(
                 {NAN, 0, 0, 0.5f, 0, 0, -0.5f, 1, 0, 0.5f, 1, 0}, "VEC3");
         }),
         "holding a number that is not a finite float"},
        {"key times going back",
         edited([](GlbBuilder& b) {
             // There are still three keys; only their order is wrong, as 1 follows 2.
             b.json["animations"][1]["samplers"][0]["input"] = b.Floats({0, 2, 1}, "SCALAR");
         }),
         "key times that go back"},
        {"too few key values",
         edited([](GlbBuilder& b) {
             // The three numbers make a single VEC3 for three keys, so the 3 values in the message
             // are single numbers, not vectors.
             b.json["animations"][1]["samplers"][0]["output"] = b.Floats({0, 1, 0}, "VEC3");
         }),
         "with 3 values for 3 keys"},
        {"a sparse index beyond the elements",
         edited([](GlbBuilder& b) {
             // One view serves as both indices and values; its first two bytes, low byte first,
             // read as index 9.
             const int view = b.View(std::string("\x09\x00\x00\x00", 4));
             b.json["accessors"][5]["sparse"] = {
                 {"count", 1},
                 {"indices", {{"bufferView", view}, {"componentType", 5123}}},
                 {"values", {{"bufferView", view}}}};
         }),
         "sparse index 9 beyond its 4 elements"},
        {"a needed extension",
         edited([](GlbBuilder& b) {
             b.json["extensionsRequired"] = {"KHR_draco_mesh_compression"};
         }),
         "needs the extension \"KHR_draco_mesh_compression\""},
        {"lines", edited([](GlbBuilder& b) { b.json["meshes"][0]["primitives"][0]["mode"] = 1; }),
         "drawn in mode 1; only triangles are read"},
        {"a stride narrower than its elements",
         edited([](GlbBuilder& b) { b.json["bufferViews"][0]["byteStride"] = 8; }),
         "positions (accessor 0) with a byte stride of 8, which does not fit its elements"},
        {"zeros by the million",
         edited([](GlbBuilder& b) {
             // Within the limit on its own, beyond it with the positions read before.
             b.json["accessors"][1].erase("bufferView");
             // 4194304 / 3 rounds down to 1398101 elements, or 4194303 numbers, one below the
             // limit. The 12 numbers of the four positions take the sum past it.
             b.json["accessors"][1]["count"] = ModelReader::kMaxNumbers / 3;
         }),
         "normals (accessor 1) too large to read (more than 4194304 numbers in all)"},
        {"a joint that is no node",
         edited([](GlbBuilder& b) { b.json["skins"][0]["joints"][0] = 99; }),
         "has skin 0 with joint 99, which is not a node"},
        {"a child that is the node itself",
         edited([](GlbBuilder& b) { b.json["nodes"][3]["children"] = {3}; }),
         "has node 3 with child 3, which is not another node"},
        {"a sampler the animation lacks",
         edited([](GlbBuilder& b) { b.json["animations"][0]["channels"][0]["sampler"] = 5; }),
         "with sampler 5, which is not in the animation"},
    };
    for (const auto& c : cases) {
        const std::string message = Refusal(c.bytes);
        // Searching backwards from position 0 can only match at the very start, so this checks the
        // prefix.
        EXPECT_EQ(message.rfind("Model \"M.glb\" ", 0), 0u) << c.name << ": " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
}

}  // namespace
}  // namespace wf
