// The renderer's draw lists and GPU handles, without a GL context: what the builders take
// from a small engine scene, in what order, and what they leave out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/ModelReader.h"
#include "platform/AnimatedModel.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Dropdown.h"
#include "platform/ImageWidget.h"
#include "platform/Light.h"
#include "platform/LineRenderer.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/MeshHolder.h"
#include "platform/MeshRenderer.h"
#include "platform/Picture.h"
#include "platform/Primitives.h"
#include "platform/TextLabel.h"
#include "platform/UiLayout.h"
#include "platform/UiRect.h"
#include "render/GpuHandle.h"
#include "render/InterfaceListBuilder.h"
#include "render/MeshStore.h"
#include "render/SceneListBuilder.h"
#include "render/TextureStore.h"
#include "tests/support/GlbBuilder.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

std::shared_ptr<Picture> SolidPicture(int width, int height) {
    auto p = std::make_shared<Picture>();
    p->width = width;
    p->height = height;
    p->format = PixelFormat::RGBA32;
    p->bytes.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 200);
    return p;
}

std::shared_ptr<Mesh> Triangle() {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 1, 2});
    return mesh;
}

class DrawListTest : public SceneFixture {
  protected:
    // A camera three metres back and one up, looking along z.
    Camera& AddCamera() {
        SceneObject& camera = MakeObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.SetWorldPosition({0.0f, 1.0f, -3.0f});
        return camera.AddComponent<Camera>();
    }
    SceneObject& AddCube(SceneObject& parent, const std::string& name, glm::vec3 at,
                         const char* shader) {
        auto cube = Primitives::CreateCube(name);
        cube->SetWorldPosition(at);
        cube->GetComponent<MeshRenderer>()->material = Material::Make(shader);
        return parent.AddChild(cube);
    }
    std::vector<std::string> Names(const std::vector<const SceneObject*>& objects) {
        std::vector<std::string> names;
        for (const SceneObject* o : objects) {
            names.push_back(o->Name());
        }
        return names;
    }
    std::vector<std::string> ItemNames() {
        std::vector<const SceneObject*> objects;
        for (const SceneDrawItem& item : scene_.items) {
            objects.push_back(item.object);
        }
        return Names(objects);
    }

    MeshStore meshes_;
    TextureStore textures_;
    SceneDrawList scene_;
};

// Occluders go first (they only fill the depth), then opaque items in the scene's order,
// then blended ones far to near; what is hidden, switched off or part of the interface is
// left out, and the list still names the shown objects in the scene's order.
TEST_F(DrawListTest, SceneItemsAreOrderedOccludersOpaqueThenBlendedFarToNear) {
    AddCamera();
    AddCube(root(), "NearGlass", {0, 1, 0}, "Unlit/Transparent");
    AddCube(root(), "Solid", {0, 1, 1}, "Lit");
    AddCube(root(), "Occluder", {0, 1, 2}, "AR/Occlusion");
    AddCube(root(), "FarGlass", {0, 1, 4}, "Particles/Alpha Blended Premultiply");
    AddCube(root(), "Hidden", {0, 1, 1}, "Lit").Hide();
    AddCube(*root().FindChild("Hidden"), "UnderHidden", {0, 1, 1}, "Lit");
    AddCube(root(), "Off", {0, 1, 1}, "Lit").GetComponent<MeshRenderer>()->SetEnabled(false);
    SceneObject& canvas = MakeObject("Canvas");
    AddCube(canvas, "InCanvas", {0, 1, 1}, "Lit");
    AddCube(root(), "Unlit", {0, 1, 1}, "Unlit/Color");
    auto& line = MakeObject("Line").AddComponent<LineRenderer>();
    line.positions = {{0, 0, 6}, {1, 0, 6}, {1, 0, 7}};
    line.material = Material::Make("Particles/Alpha Blended Premultiply");
    StepFrames(1);

    SceneListBuilder::Build(engine(), meshes_, textures_, scene_);
    ASSERT_NE(scene_.camera, nullptr);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Occluder", "Solid", "Unlit", "Line",
                                                     "FarGlass", "NearGlass"}));
    EXPECT_EQ(Names(scene_.shown), (std::vector<std::string>{"NearGlass", "Solid", "Occluder",
                                                             "FarGlass", "Unlit", "Line"}));
    const std::vector<SceneShading> shading = {
        SceneShading::Occlusion,     SceneShading::Lit,           SceneShading::Unlit,
        SceneShading::Premultiplied, SceneShading::Premultiplied, SceneShading::Transparent};
    for (size_t i = 0; i < scene_.items.size(); ++i) {
        EXPECT_EQ(scene_.items[i].shading, shading[i]) << scene_.items[i].object->Name();
    }
    // The cubes share one mesh, so one handle; the line has none and two segments of
    // ribbon, two triangles each.
    const SceneDrawItem& lineItem = scene_.items[3];
    EXPECT_FALSE(lineItem.mesh.Valid());
    EXPECT_EQ(lineItem.lineCount, 12u);
    EXPECT_EQ(scene_.lineVertices.size(), 12u * SceneDrawList::kLineFloats);
    EXPECT_EQ(scene_.items[0].mesh, scene_.items[1].mesh);
    EXPECT_TRUE(scene_.items[0].mesh.Valid());
    EXPECT_EQ(meshes_.Size(), 1u);
    EXPECT_TRUE(scene_.items[0].joints.empty()) << "a rigid mesh has no joints";

    // Built again, the list holds the same, not twice as much.
    SceneListBuilder::Build(engine(), meshes_, textures_, scene_);
    EXPECT_EQ(scene_.items.size(), 6u);
    EXPECT_EQ(scene_.lineVertices.size(), 12u * SceneDrawList::kLineFloats);
}

// A model's part is drawn from the model's mesh as read, moved by its node and bent by
// the model's joints and morph weights of the frame; the mesh is the same from frame to
// frame (its vertices go to the GPU once), and the part casts a shadow, as a rigid cube
// does not.
TEST_F(DrawListTest, AModelsPartsCarryTheirJointsAndCastAShadow) {
    AddCamera();
    AddCube(root(), "Solid", {0, 1, 1}, "Lit");
    SceneObject& character = MakeObject("LIS");
    character.SetWorldPosition({1.0f, 0.0f, 2.0f});
    const ModelPtr model = ModelReader::Read(GlbBuilder::Character().Build(), "C.glb");
    AnimatedModel& animated = AnimatedModel::Build(character, model);
    animated.Play("Talking");
    animated.SetMorphWeight("MouthOpen", 0.5f);
    StepFrames(1);
    SceneListBuilder::Build(engine(), meshes_, textures_, scene_);
    ASSERT_EQ(ItemNames(), (std::vector<std::string>{"Solid", "Model Part 0"}));
    const MeshPtr& mesh = animated.parts[0].holder->mesh;
    const uint64_t version = mesh->Version();
    const MeshHandle handle = scene_.items[1].mesh;
    StepFrames(10);
    SceneListBuilder::Build(engine(), meshes_, textures_, scene_);

    const SceneDrawItem& part = scene_.items[1];
    EXPECT_FALSE(scene_.items[0].castsShadow);
    EXPECT_TRUE(part.castsShadow);
    EXPECT_EQ(part.mesh, handle);
    EXPECT_EQ(mesh, model->meshes[0].primitives[0].mesh);
    EXPECT_EQ(mesh->Version(), version) << "the model's mesh is not rewritten as it moves";
    ASSERT_EQ(part.joints.size(), 2u);
    EXPECT_EQ(part.joints.data(), animated.JointMatrices(0).data());
    // Talking has lifted the head joint off its rest.
    EXPECT_GT(part.joints[1][3].y, 0.1f);
    ASSERT_EQ(part.morphWeights.size(), 1u);
    EXPECT_FLOAT_EQ(part.morphWeights[0], 0.5f);
    EXPECT_EQ(glm::vec3(part.model[3]), glm::vec3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(scene_.shadows.size(), 1u);

    // Bent on the CPU, the part draws its own mesh with no joints, and still casts one.
    animated.bendOnCpu = true;
    StepFrames(1);
    SceneListBuilder::Build(engine(), meshes_, textures_, scene_);
    EXPECT_TRUE(scene_.items[1].joints.empty());
    EXPECT_NE(scene_.items[1].mesh, handle);
    EXPECT_TRUE(scene_.items[1].castsShadow);
    EXPECT_EQ(scene_.shadows.size(), 1u);
}

// The shadow of a model (1 m wide, 1 m tall, standing at (1, 0, 2)): cast away from a sun
// that is up, as long as the sun's height makes it; round under the model when the sun is
// straight above, down, or dark.
TEST_F(DrawListTest, AModelsShadowFollowsTheSun) {
    AddCamera();
    SceneObject& character = MakeObject("LIS");
    character.SetWorldPosition({1.0f, 0.0f, 2.0f});
    AnimatedModel::Build(character, ModelReader::Read(GlbBuilder::Character().Build(), "C.glb"));
    SceneObject& sunObject = MakeObject("Directional Light");
    Light& sun = sunObject.AddComponent<Light>();
    const float radius = 0.4f;  // of the model's widest side
    struct Case {
        const char* name;
        glm::vec3 euler;
        float intensity;
        glm::vec3 center;
        glm::vec3 along;
        float length;
        float strength;
    };
    const float sunny = SceneListBuilder::kSunShadowStrength;
    const float overcast = SceneListBuilder::kAmbientShadowStrength;
    const Case cases[] = {
        {"straight above", {90, 0, 0}, 1, {1, 0, 2}, {1, 0, 0}, radius, sunny},
        // 45° up, shining towards +z: a shadow 1 m long behind the model.
        {"45 degrees up", {45, 0, 0}, 1, {1, 0, 2.5f}, {0, 0, 1}, radius + 0.5f, sunny},
        // Low in the west, shining east: the cast is cut at four widths.
        {"low", {10, 90, 0}, 1, {1 + 2 * radius, 0, 2}, {1, 0, 0}, 3 * radius, sunny},
        {"below the horizon", {-30, 0, 0}, 1, {1, 0, 2}, {1, 0, 0}, radius, overcast},
        {"dark", {45, 0, 0}, 0, {1, 0, 2}, {1, 0, 0}, radius, overcast},
    };
    for (const Case& c : cases) {
        sunObject.SetWorldEuler(c.euler);
        sun.intensity = c.intensity;
        StepFrames(1);
        SceneListBuilder::Build(engine(), meshes_, textures_, scene_);
        ASSERT_EQ(scene_.shadows.size(), 1u) << c.name;
        const SceneShadow& s = scene_.shadows[0];
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(s.center[k], c.center[k], 1e-4f) << c.name << " centre " << k;
            EXPECT_NEAR(s.along[k], c.along[k], 1e-4f) << c.name << " along " << k;
        }
        EXPECT_NEAR(s.length, c.length, 1e-4f) << c.name;
        EXPECT_NEAR(s.width, radius, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(s.strength, c.strength) << c.name;
    }

    // A hidden model casts none.
    character.Hide();
    SceneListBuilder::Build(engine(), meshes_, textures_, scene_);
    EXPECT_TRUE(scene_.shadows.empty());
}

// Without a main camera that shows, the scene draws nothing.
TEST_F(DrawListTest, WithoutAShownCameraTheSceneIsEmpty) {
    AddCube(root(), "Solid", {0, 1, 1}, "Lit");
    for (const char* setup : {"none", "hidden", "under the interface"}) {
        const std::string which = setup;
        if (which == "hidden") {
            AddCamera().Owner().Hide();
        } else if (which == "under the interface") {
            engine().FindObject("Main Camera")->Destroy();
            SceneObject& canvas = MakeObject("Canvas");
            canvas.AddChild("Cam").SetTag("MainCamera");
            canvas.FindChild("Cam")->AddComponent<Camera>();
        }
        StepFrames(1);
        SceneListBuilder::Build(engine(), meshes_, textures_, scene_);
        EXPECT_EQ(scene_.camera, nullptr) << which;
        EXPECT_TRUE(scene_.items.empty()) << which;
        EXPECT_TRUE(scene_.shown.empty()) << which;
    }
}

// A mesh that cannot be drawn gets no handle; a mesh's handle stays while it lives and
// goes stale once it is gone, and a mesh made later never answers to it.
TEST_F(DrawListTest, MeshHandlesRefuseBadMeshesAndGoStaleWithTheirMesh) {
    auto outOfRange = Triangle();
    outOfRange->SetTriangles({0, 1, 7});
    for (const auto& bad : {std::shared_ptr<Mesh>(), std::make_shared<Mesh>(), outOfRange}) {
        EXPECT_FALSE(meshes_.Acquire(bad).Valid());
    }
    auto mesh = Triangle();
    const MeshHandle handle = meshes_.Acquire(mesh);
    ASSERT_TRUE(handle.Valid());
    EXPECT_EQ(meshes_.Acquire(mesh), handle);
    meshes_.Collect();
    EXPECT_EQ(meshes_.Size(), 1u) << "a live mesh keeps its copy";

    mesh.reset();
    meshes_.Collect();
    EXPECT_EQ(meshes_.Size(), 0u);
    EXPECT_EQ(meshes_.Prepare(handle), nullptr);
    const MeshHandle later = meshes_.Acquire(Triangle());
    EXPECT_NE(later, handle);
    EXPECT_EQ(meshes_.Prepare(handle), nullptr);
}

// Pictures: one handle a picture, none for a truncated one; the camera's copy is replaced
// by each new picture, and the old handle goes stale.
TEST_F(DrawListTest, TextureHandlesFollowTheirPictures) {
    auto truncated = SolidPicture(4, 4);
    truncated->bytes.resize(10);
    EXPECT_FALSE(textures_.Acquire(truncated).Valid());
    EXPECT_FALSE(textures_.Acquire(nullptr).Valid());
    auto picture = SolidPicture(4, 4);
    const TextureHandle handle = textures_.Acquire(picture);
    EXPECT_TRUE(handle.Valid());
    EXPECT_EQ(textures_.Acquire(picture), handle);

    auto first = SolidPicture(8, 8);
    const TextureHandle camera = textures_.AcquireCamera(first);
    EXPECT_EQ(textures_.AcquireCamera(first), camera);
    const TextureHandle next = textures_.AcquireCamera(SolidPicture(8, 8));
    EXPECT_NE(next, camera);
    EXPECT_EQ(textures_.Prepare(camera), 0u);
    EXPECT_EQ(textures_.Size(), 2u);

    picture.reset();
    textures_.Collect();
    EXPECT_EQ(textures_.Size(), 1u) << "the camera's copy stays until a new picture comes";
    EXPECT_EQ(textures_.Prepare(handle), 0u);
}

TEST(GpuHandlePoolTest, AReusedSlotDoesNotAnswerToAnOldHandle) {
    GpuHandlePool<MeshTag, int> pool;
    const MeshHandle a = pool.Add(1);
    pool.Remove(a);
    const MeshHandle b = pool.Add(2);
    EXPECT_EQ(b.slot, a.slot);
    EXPECT_EQ(pool.Get(a), nullptr);
    ASSERT_NE(pool.Get(b), nullptr);
    EXPECT_EQ(*pool.Get(b), 2);
    pool.Remove(a);  // stale: ignored
    EXPECT_EQ(pool.Size(), 1u);
    EXPECT_EQ(pool.Get(MeshHandle{}), nullptr);
}

class InterfaceListTest : public DrawListTest {
  protected:
    InterfaceListTest() : canvas_(MakeObject("Canvas")) {}
    void Build() {
        StepFrames(1);
        layout_.Compute(engine(), {720, 1280});
        InterfaceListBuilder::Build(layout_, textures_, list_);
    }
    // "name:quad" or "name:text=…" a list item.
    std::vector<std::string> Items() {
        std::vector<std::string> out;
        for (const InterfaceDrawItem& item : list_.items) {
            std::string s = item.object != nullptr ? item.object->Name() : "(entry)";
            s += item.kind == InterfaceDrawItem::Kind::Quad ? ":quad"
                                                            : ":text=" + std::string(item.text);
            out.push_back(s);
        }
        return out;
    }

    SceneObject& canvas_;
    UiLayout layout_;
    InterfaceDrawList list_;
};

// Each element adds its panel, its image or control, then its text, in the layout's order;
// what is empty, clear or wholly off the screen adds nothing; a turned image keeps its turn.
TEST_F(InterfaceListTest, ItemsFollowTheLayoutAndLeaveOutWhatCannotShow) {
    SceneObject& panel = canvas_.AddChild("Panel");
    UiRect& rect = UiRect::TopLeft(panel, {20, 20}, {680, 400});
    rect.background = {0.1f, 0.1f, 0.1f, 1.0f};
    rect.cornerRadius = 16;
    SceneObject& title = panel.AddChild("Title");
    UiRect::Row(title, 10, 60).textAlign = UiRect::TextAlign::Left;
    title.AddComponent<TextLabel>("Hello");
    SceneObject& picture = panel.AddChild("Picture");
    UiRect::Row(picture, 100, 100);
    picture.AddComponent<ImageWidget>().picture = SolidPicture(4, 4);
    SceneObject& unfilled = panel.AddChild("Unfilled");
    UiRect::Row(unfilled, 200, 50);
    unfilled.AddComponent<ImageWidget>().fillAmount = 0.0f;
    SceneObject& clear = panel.AddChild("Clear");
    UiRect::Row(clear, 250, 50);
    clear.AddComponent<ImageWidget>().color.a = 0.0f;
    canvas_.AddChild("Empty label").AddComponent<TextLabel>("");
    SceneObject& below = canvas_.AddChild("Below");
    UiRect::TopLeft(below, {0, 1400}, {100, 100});
    below.AddComponent<ImageWidget>();
    below.AddComponent<TextLabel>("Not shaped");
    SceneObject& turned = canvas_.AddChild("Turned");
    UiRect::TopLeft(turned, {-50, 100}, {100, 100});  // half off the screen's left edge
    turned.AddComponent<ImageWidget>();
    turned.SetLocalEuler({0, 0, 45});
    SceneObject& choice = canvas_.AddChild("Choice");
    UiRect::TopLeft(choice, {20, 500}, {400, 80});
    Dropdown& dropdown = choice.AddComponent<Dropdown>();
    dropdown.options = {"First", "Second"};
    dropdown.SetSelectedIndex(1);
    Build();

    EXPECT_EQ(Items(), (std::vector<std::string>{
                           "Panel:quad", "Title:text=Hello", "Picture:quad", "Turned:quad",
                           "Choice:quad", "Choice:text=Second", "Choice:text=\xE2\x96\xBE"}));
    const auto find = [&](const std::string& name) -> const InterfaceDrawItem& {
        for (const InterfaceDrawItem& item : list_.items) {
            if (item.object->Name() == name) {
                return item;
            }
        }
        ADD_FAILURE() << name << " is not in the list";
        return list_.items.front();
    };
    const InterfaceDrawItem& titleItem = list_.items[1];
    EXPECT_EQ(titleItem.align, InterfaceDrawItem::Align::Left);
    EXPECT_GT(titleItem.fontPixels, 0.0f);
    EXPECT_EQ(titleItem.box.min, layout_.Find(&title)->box.min);
    EXPECT_GT(find("Panel").radius, 0.0f);
    EXPECT_TRUE(find("Picture").texture.Valid());
    EXPECT_FLOAT_EQ(find("Turned").angleDegrees, 45.0f);
}

// Texts and images inside a clipping list carry the list's clip, and the open dropdown's
// entries come last, over everything, clipped by the screen alone.
TEST_F(InterfaceListTest, ClipsComeFromTheLayoutAndOpenEntriesComeLast) {
    SceneObject& list = canvas_.AddChild("List");
    UiRect& column = UiRect::Place(list, {0, 0}, {1, 1}, {0, 300}, {0, -100});
    column.childLayout = UiRect::ChildLayout::Column;
    column.scrollable = true;
    column.scroll = 150;
    for (int i = 0; i < 3; ++i) {
        SceneObject& card = list.AddChild("Card" + std::to_string(i));
        UiRect::Stacked(card, 300);
        card.AddComponent<TextLabel>("Card " + std::to_string(i));
    }
    SceneObject& choice = canvas_.AddChild("Choice");
    UiRect::TopLeft(choice, {20, 20}, {400, 80});
    Dropdown& dropdown = choice.AddComponent<Dropdown>();
    dropdown.options = {"A", "B"};
    Build();
    layout_.OpenDropdown(dropdown);
    InterfaceListBuilder::Build(layout_, textures_, list_);

    // The column clips its cards to its own box; the first card is scrolled half out of it.
    const UiLayout::Node& listNode = *layout_.Find(&list);
    const UiBox listClip = listNode.box.Intersect(listNode.clip);
    int cards = 0;
    for (const InterfaceDrawItem& item : list_.items) {
        if (item.object != nullptr && item.object->Name().rfind("Card", 0) == 0) {
            ++cards;
            EXPECT_EQ(item.clip.min, listClip.min) << item.object->Name();
            EXPECT_EQ(item.clip.max, listClip.max) << item.object->Name();
        }
    }
    EXPECT_EQ(cards, 3);
    EXPECT_GT(layout_.Find(list.FindChild("Card0"))->box.max.y, listClip.max.y);
    const std::vector<std::string> items = Items();
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(items.end() - 4, items.end()),
              (std::vector<std::string>{"(entry):quad", "(entry):text=A", "(entry):quad",
                                        "(entry):text=B"}));
    const InterfaceDrawItem& entry = list_.items.back();
    EXPECT_EQ(entry.clip.min, glm::vec2(0.0f));
    EXPECT_EQ(entry.clip.max, glm::vec2(720.0f, 1280.0f));
}

}  // namespace
}  // namespace wf::test
