#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "backends/ModelReader.h"
#include "backends/RenderImage.h"
#include "platform/AnimatedModel.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/CameraFeed.h"
#include "platform/Dropdown.h"
#include "platform/ImageWidget.h"
#include "platform/Light.h"
#include "platform/LineRenderer.h"
#include "platform/Material.h"
#include "platform/MeshHolder.h"
#include "platform/MeshRenderer.h"
#include "platform/Primitives.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "tests/support/GlbBuilder.h"
#include "tests/support/RenderGolden.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// A small picture of four coloured squares, as a thumbnail.
PicturePtr Checker() {
    auto p = std::make_shared<Picture>();
    p->name = "checker";
    p->width = p->height = 32;
    p->format = PixelFormat::RGB24;
    p->bytes.resize(32 * 32 * 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* px = p->Pixel(x, y);
            const bool right = x >= 16;
            const bool top = y >= 16;
            px[0] = right ? 230 : 40;
            px[1] = top ? 200 : 60;
            px[2] = right != top ? 220 : 30;
        }
    }
    return p;
}

glm::ivec3 PixelAt(const Picture& p, int x, int y) {
    const uint8_t* px = p.Pixel(x, y);
    return {px[0], px[1], px[2]};
}

int Brightness(const Picture& p, int x, int y) {
    const glm::ivec3 c = PixelAt(p, x, y);
    return c.r + c.g + c.b;
}

class RenderTest : public SceneFixture {
  protected:
    ~RenderTest() override {
        if (renderer_ != nullptr) {
            renderer_->Detach();
        }
    }
    PicturePtr Draw(GlRenderer& renderer) {
        renderer_ = &renderer;
        renderer.Attach(engine(), false);
        return engine().Capture().CaptureFrame();
    }

    // A camera two metres back and one up, looking slightly down at the origin.
    void AddCamera() {
        SceneObject& camera = MakeObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<Camera>();
        camera.SetWorldPosition({0.0f, 1.0f, -3.0f});
        camera.SetWorldEuler({15.0f, 0.0f, 0.0f});
    }
    SceneObject& AddGround() {
        SceneObject& ground = MakeObject("Ground");
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}});
        mesh->SetTriangles({0, 2, 1, 0, 3, 2});
        mesh->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
        ground.AddComponent<MeshHolder>().mesh = mesh;
        ground.AddComponent<MeshRenderer>().material =
            Material::Make("Lit", {0.8f, 0.8f, 0.8f, 1.0f});
        return ground;
    }
    Light& AddSun(glm::vec3 euler) {
        SceneObject& sun = MakeObject("Directional Light");
        sun.SetWorldEuler(euler);
        return sun.AddComponent<Light>();
    }

    GlRenderer* renderer_ = nullptr;
};

// --- Golden frames ----------------------------------------------------------------

TEST_F(RenderTest, CardWithRichTextImagesAndControlsMatchesGolden) {
    WF_REQUIRE_RENDERER(renderer);
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& card = canvas.AddChild("Card");
    UiRect& cardRect = UiRect::Row(card, 100, 320, 20);
    cardRect.background = {0.11f, 0.13f, 0.18f, 0.94f};
    cardRect.cornerRadius = 18;
    SceneObject& thumb = card.AddChild("Thumbnail");
    thumb.AddComponent<ImageWidget>().picture = Checker();
    UiRect::TopLeft(thumb, {16, 16}, {180, 180}).cornerRadius = 12;
    SceneObject& name = card.AddChild("Name");
    name.AddComponent<TextLabel>("<b>Bold</b> <i>italic</i> <color=#ffcc33>gold</color> <size=3>",
                                 true);
    UiRect& nameRect = UiRect::TopLeft(name, {212, 16}, {460, 56});
    nameRect.fontSize = 30;
    nameRect.textAlign = UiRect::TextAlign::Left;
    SceneObject& text = card.AddChild("Text");
    text.AddComponent<TextLabel>(
        "Ação, café e história: a long description that wraps onto a second line.");
    UiRect& textRect = UiRect::TopLeft(text, {212, 76}, {460, 110});
    textRect.fontSize = 24;
    textRect.textAlign = UiRect::TextAlign::TopLeft;
    SceneObject& open = card.AddChild("Open");
    open.AddComponent<Button>();
    open.AddChild("Label").AddComponent<TextLabel>("Open");
    UiRect::TopLeft(open, {440, 240}, {232, 60});
    SceneObject& off = card.AddChild("Off");
    off.AddComponent<Button>().interactable = false;
    UiRect::TopLeft(off, {212, 240}, {200, 60});
    SceneObject& dropdown = canvas.AddChild("Dropdown");
    auto& d = dropdown.AddComponent<Dropdown>();
    d.options = {"English", "Português"};
    d.SetSelectedIndex(1);
    UiRect::Row(dropdown, 460, 68, 190);
    SceneObject& bar = canvas.AddChild("Bar");
    auto& barImage = bar.AddComponent<ImageWidget>();
    barImage.color = {0.95f, 0.75f, 0.3f, 1.0f};
    barImage.SetFillAmount(0.5f);
    barImage.SetOpacity(0.5f);
    UiRect::Row(bar, 560, 30, 80);
    StepFrames(1);
    const PicturePtr frame = Draw(*renderer);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 720);
    EXPECT_EQ(frame->height, 1280);
    ExpectMatchesGolden(*frame, "card");
}

TEST_F(RenderTest, LitPrimitivesAndLinesMatchGolden) {
    WF_REQUIRE_RENDERER(renderer);
    AddCamera();
    AddGround();
    AddSun({50.0f, 30.0f, 0.0f}).colorTemperature = 5000.0f;
    auto cube = Primitives::CreateCube("Cube");
    cube->SetWorldPosition({-0.6f, 0.5f, 0.0f});
    cube->SetWorldEuler({0.0f, 30.0f, 0.0f});
    root().AddChild(cube);
    auto sphere = Primitives::CreateSphere("Sphere");
    sphere->SetWorldPosition({0.7f, 0.4f, 0.2f});
    sphere->SetLocalScale(glm::vec3(0.8f));
    root().AddChild(sphere);
    SceneObject& line = MakeObject("Line");
    auto& lr = line.AddComponent<LineRenderer>();
    lr.positions = {{-1.5f, 0.02f, -1.0f}, {1.5f, 0.02f, -1.0f}, {1.5f, 0.02f, 1.5f}};
    lr.startColor = {0.2f, 1.0f, 0.4f, 0.8f};
    lr.endColor = {1.0f, 0.2f, 0.8f, 0.8f};
    lr.startWidth = lr.endWidth = 0.05f;
    lr.material = Material::Make("Particles/Alpha Blended Premultiply");
    StepFrames(1);
    const PicturePtr frame = Draw(*renderer);
    ASSERT_TRUE(frame);
    ExpectMatchesGolden(*frame, "lit-primitives");
}

// --- What the frames show -----------------------------------------------------------

// The ground's centre, seen by the camera of AddCamera: the sun above lights it, a sun
// under the horizon leaves only the ambient light, and a warm sun tints it red.
TEST_F(RenderTest, GroundFollowsTheSunsDirectionAndTemperature) {
    WF_REQUIRE_RENDERER(renderer);
    AddCamera();
    AddGround();
    Light& sun = AddSun({90.0f, 0.0f, 0.0f});
    StepFrames(1);
    const glm::ivec2 centre(360, 500);
    const PicturePtr overhead = Draw(*renderer);
    sun.Owner().SetWorldEuler({-90.0f, 0.0f, 0.0f});
    const PicturePtr below = Draw(*renderer);
    sun.Owner().SetWorldEuler({90.0f, 0.0f, 0.0f});
    sun.colorTemperature = 2000.0f;
    const PicturePtr warm = Draw(*renderer);
    engine().Lighting().ambientIntensity = 0.0f;
    sun.intensity = 0.0f;
    const PicturePtr dark = Draw(*renderer);

    EXPECT_GT(Brightness(*overhead, centre.x, centre.y),
              Brightness(*below, centre.x, centre.y) + 150);
    EXPECT_GT(Brightness(*below, centre.x, centre.y), 60) << "ambient light still shows the ground";
    const glm::ivec3 w = PixelAt(*warm, centre.x, centre.y);
    EXPECT_GT(w.r, w.b + 60);
    EXPECT_LT(Brightness(*dark, centre.x, centre.y), 10);
}

// What is drawn at a screen point is what the camera's rays through that point meet, so
// taps land where the user sees things: small cubes drawn where WorldToScreenPoint says.
TEST_F(RenderTest, ObjectsAreDrawnWhereTheCameraProjectsThem) {
    WF_REQUIRE_RENDERER(renderer);
    AddCamera();
    Camera& camera = engine().FindObject("Main Camera")->RequireComponent<Camera>();
    for (const glm::vec3 at :
         {glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(-0.8f, 0.3f, 0.5f), glm::vec3(0.6f, 1.4f, 1.0f)}) {
        auto cube = Primitives::CreateCube("Marker");
        cube->SetWorldPosition(at);
        cube->SetLocalScale(glm::vec3(0.06f));
        cube->GetComponent<MeshRenderer>()->material =
            Material::Make("Unlit/Color", {1.0f, 0.0f, 0.0f, 1.0f});
        root().AddChild(cube);
    }
    StepFrames(1);
    const PicturePtr frame = Draw(*renderer);
    for (const glm::vec3 at :
         {glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(-0.8f, 0.3f, 0.5f), glm::vec3(0.6f, 1.4f, 1.0f)}) {
        const glm::vec3 screen = camera.WorldToScreenPoint(at);
        EXPECT_EQ(PixelAt(*frame, static_cast<int>(screen.x), static_cast<int>(screen.y)),
                  glm::ivec3(255, 0, 0))
            << at.x << "," << at.y << "," << at.z << " at " << screen.x << "," << screen.y;
    }
}

// Materials by shader: an occluder hides what is behind it and shows the backdrop, an
// unlit colour ignores the light, a transparent one blends over what is behind.
TEST_F(RenderTest, ShadersOccludeBlendAndIgnoreLight) {
    WF_REQUIRE_RENDERER(renderer);
    AddCamera();
    AddSun({90.0f, 0.0f, 0.0f}).intensity = 0.0f;
    engine().Lighting().ambientIntensity = 0.0f;
    auto make = [&](const char* name, glm::vec3 at, const char* shader, glm::vec4 color) {
        auto cube = Primitives::CreateCube(name);
        cube->SetWorldPosition(at);
        cube->SetLocalScale(glm::vec3(0.4f));
        cube->GetComponent<MeshRenderer>()->material = Material::Make(shader, color);
        root().AddChild(cube);
        return glm::ivec2(glm::vec2(
            engine().FindObject("Main Camera")->RequireComponent<Camera>().WorldToScreenPoint(at)));
    };
    StepFrames(1);
    const PicturePtr empty = Draw(*renderer);
    const glm::ivec2 hidden = make("Hidden", {-0.6f, 1.0f, 1.0f}, "Unlit/Color", {1, 0, 0, 1});
    make("Occluder", {-0.6f, 1.0f, 0.2f}, "AR/Occlusion", {1, 1, 1, 1});
    const glm::ivec2 unlit = make("Unlit", {0.6f, 1.0f, 1.0f}, "Unlit/Color", {0, 0, 1, 1});
    const glm::ivec2 lit = make("Lit", {0.0f, 0.3f, 1.0f}, "Lit", {1, 1, 1, 1});
    StepFrames(1);
    const PicturePtr frame = engine().Capture().CaptureFrame();
    EXPECT_EQ(PixelAt(*frame, hidden.x, hidden.y), PixelAt(*empty, hidden.x, hidden.y))
        << "the occluder shows the backdrop";
    EXPECT_EQ(PixelAt(*frame, unlit.x, unlit.y), glm::ivec3(0, 0, 255)) << "unlit ignores the dark";
    EXPECT_EQ(PixelAt(*frame, lit.x, lit.y), glm::ivec3(0, 0, 0))
        << "lit without light or ambient is black";

    SceneObject* glass = engine().FindObject("Unlit");
    glass->GetComponent<MeshRenderer>()->material =
        Material::Make("Unlit/Transparent", {0, 0, 1, 0.5f});
    const PicturePtr blended = engine().Capture().CaptureFrame();
    const glm::ivec3 behind = PixelAt(*empty, unlit.x, unlit.y);
    const glm::ivec3 mixed = PixelAt(*blended, unlit.x, unlit.y);
    EXPECT_NEAR(mixed.b, (behind.b + 255) / 2, 2);
    EXPECT_NEAR(mixed.r, behind.r / 2, 2);
}

// A capture draws the scene as it stands at that moment: what is hidden is not in it.
TEST_F(RenderTest, CaptureLeavesOutHiddenObjects) {
    WF_REQUIRE_RENDERER(renderer);
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& veil = canvas.AddChild("Veil");
    veil.AddComponent<ImageWidget>().color = {1.0f, 0.0f, 0.0f, 1.0f};
    UiRect::Fill(veil);
    StepFrames(1);
    const PicturePtr shown = Draw(*renderer);
    veil.Hide();
    const PicturePtr hidden = engine().Capture().CaptureFrame();
    EXPECT_EQ(PixelAt(*shown, 360, 640), glm::ivec3(255, 0, 0));
    EXPECT_NE(PixelAt(*hidden, 360, 640), glm::ivec3(255, 0, 0));
}

// A list scrolled so that one card lies wholly above what it shows, two are cut at its
// edges and the rest lie below: the cards that show are drawn whole up to the edges, and
// the frame is the frame in which the cards that do not show hold nothing.
TEST_F(RenderTest, CardsOutsideAListAreLeftOutAndThoseAtItsEdgesDrawnToThem) {
    WF_REQUIRE_RENDERER(renderer);
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& list = canvas.AddChild("List");
    UiRect& column = UiRect::Place(list, {0, 0}, {1, 1}, {0, 300}, {0, -100});  // 300 to 1180
    column.childLayout = UiRect::ChildLayout::Column;
    column.scrollable = true;
    column.spacing = 20;
    column.scroll = 450;  // shows content 450 to 1330 below the list's top, at y 1630 - c
    const auto colorOf = [](int i) {
        return glm::vec4(0.2f + 0.15f * static_cast<float>(i % 5), 0.3f, 0.6f, 1.0f);
    };
    std::vector<SceneObject*> cards;
    for (int i = 0; i < 40; ++i) {
        SceneObject& card = list.AddChild("Card" + std::to_string(i));
        UiRect& rect = UiRect::Stacked(card, 300);  // content 320 i to 320 i + 300 down
        rect.background = colorOf(i);
        rect.cornerRadius = 18;
        SceneObject& name = card.AddChild("Name");
        name.AddComponent<TextLabel>("Story " + std::to_string(i) + " of the long list");
        UiRect::TopLeft(name, {20, 10}, {600, 60}).fontSize = 36;
        SceneObject& thumb = card.AddChild("Thumbnail");
        thumb.AddComponent<ImageWidget>().picture = Checker();
        UiRect::TopLeft(thumb, {20, 110}, {180, 180});
        cards.push_back(&card);
    }
    StepFrames(1);
    const PicturePtr frame = Draw(*renderer);
    ASSERT_TRUE(frame);
    // Card 0 lies wholly above the list, card 1 (y 1310 to 1010) is cut at its top edge
    // (y 1180), card 4 (y 350 to 50) at its bottom edge (y 300), cards from 5 lie below.
    const auto near = [](glm::ivec3 a, glm::vec4 b) {
        const glm::ivec3 d = glm::abs(a - glm::ivec3(glm::round(glm::vec3(b) * 255.0f)));
        return d.x <= 1 && d.y <= 1 && d.z <= 1;
    };
    EXPECT_TRUE(near(PixelAt(*frame, 700, 1179), colorOf(1)));
    EXPECT_TRUE(near(PixelAt(*frame, 700, 300), colorOf(4)));
    EXPECT_FALSE(near(PixelAt(*frame, 700, 299), colorOf(4)));
    // Card 2's name (y 980 to 920) is drawn: some pixel of it is light.
    int lightest = 0;
    for (int x = 30; x < 400; ++x) {
        for (int y = 925; y < 975; ++y) {
            lightest = std::max(lightest, Brightness(*frame, x, y));
        }
    }
    EXPECT_GT(lightest, 600);

    for (size_t i = 0; i < cards.size(); ++i) {
        if (i == 0 || i >= 5) {
            cards[i]->DestroyChildren();
            cards[i]->RequireComponent<UiRect>().background.a = 0.0f;
        }
    }
    StepFrames(1);
    const PicturePtr hollow = Draw(*renderer);
    ASSERT_TRUE(hollow);
    EXPECT_TRUE(frame->bytes == hollow->bytes);
}

// A label's kept layout gives way when its text or its room changes, and the same text in
// the same room is drawn as it was.
TEST_F(RenderTest, ALabelIsDrawnAnewWhenItsTextOrRoomChanges) {
    WF_REQUIRE_RENDERER(renderer);
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& o = canvas.AddChild("Name");
    auto& label = o.AddComponent<TextLabel>("Lisbon by the river");
    UiRect& rect = UiRect::Row(o, 200, 120, 40);
    rect.fontSize = 48;
    StepFrames(1);
    const PicturePtr first = Draw(*renderer);
    label.text = "Porto by the sea";
    StepFrames(1);
    const PicturePtr changed = engine().Capture().CaptureFrame();
    label.text = "Lisbon by the river";
    StepFrames(1);
    const PicturePtr again = engine().Capture().CaptureFrame();
    rect.offsetMax.x -= 400;  // narrower: the text wraps or is set smaller
    StepFrames(1);
    const PicturePtr narrower = engine().Capture().CaptureFrame();
    ASSERT_TRUE(first && changed && again && narrower);
    EXPECT_FALSE(first->bytes == changed->bytes);
    EXPECT_TRUE(first->bytes == again->bytes);
    EXPECT_FALSE(first->bytes == narrower->bytes);
}

// With the renderer drawing every frame, a photo taken during the frame leaves out what
// is hidden for it, and the frame that ends the engine frame is the whole frame again:
// the interface once over the scene (not twice, not missing), and a scene object hidden
// only for the photo back in it.
TEST_F(RenderTest, AFrameWithAPhotoInItShowsEverythingOnce) {
    WF_REQUIRE_RENDERER(renderer);
    AddCamera();
    AddGround();
    AddSun({50.0f, 30.0f, 0.0f});
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& panel = canvas.AddChild("Panel");
    UiRect& rect = UiRect::Place(panel, {0, 0}, {1, 0}, {40.5f, 100.25f}, {-40.25f, 500.5f});
    rect.background = {0.1f, 0.2f, 0.6f, 0.6f};  // see-through: drawn twice it darkens
    rect.cornerRadius = 40;
    SceneObject& badge = canvas.AddChild("Badge");
    badge.AddComponent<ImageWidget>().picture = Checker();
    UiRect::TopLeft(badge, {500, 40}, {120, 120}).cornerRadius = 20;
    SceneObject& ball = MakeObject("Ball");
    ball.AddComponent<MeshHolder>().mesh = Primitives::SphereMesh();
    ball.AddComponent<MeshRenderer>().material = Material::Make("Unlit/Color", {1, 0, 0, 1});
    ball.SetWorldPosition({0.0f, 0.5f, 0.0f});
    StepFrames(1);
    renderer_ = renderer;
    renderer->Attach(engine(), true);

    struct Case {
        const char* what;
        std::vector<SceneObject*> hidden;
    };
    const Case cases[] = {
        {"the interface", {&canvas}},
        {"part of the interface", {&badge}},
        {"a scene object and the interface", {&ball, &canvas}},
    };
    // Multisampled, the scene is drawn apart from the interface, which goes onto it once
    // resolved; left to the frame's first use, the interface is drawn there.
    struct Mode {
        int samples;
        bool interfaceAtPresent;
    };
    for (const Mode mode : {Mode{0, false}, Mode{4, false}, Mode{4, true}, Mode{0, true}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << mode.samples << " samples"
                                            << (mode.interfaceAtPresent ? ", at present" : ""));
            renderer->SetSamples(mode.samples);
            renderer->SetInterfaceAtPresent(mode.interfaceAtPresent);
            for (SceneObject* o : c.hidden) {
                o->Hide();
            }
            renderer->Render(engine());
            const PicturePtr expectedPhoto = renderer->ReadFrame();
            for (SceneObject* o : c.hidden) {
                o->Show();
            }
            renderer->Render(engine());
            const PicturePtr expectedScreen = renderer->ReadFrame();

            PicturePtr photo;
            const std::vector<SceneObject*> hidden = c.hidden;
            engine().QueueInput([this, hidden, &photo] {
                for (SceneObject* o : hidden) {
                    o->Hide();
                }
                photo = engine().Capture().CaptureFrame();
                for (SceneObject* o : hidden) {
                    o->Show();
                }
            });
            StepFrames(1);
            if (!photo) {
                ADD_FAILURE() << "no photo";  // and the shared renderer is set back below
                continue;
            }
            EXPECT_EQ(RenderImage::MeanDifference(*photo, *expectedPhoto), 0.0);
            const PicturePtr screen = renderer->ReadFrame();
            EXPECT_EQ(RenderImage::MeanDifference(*screen, *expectedScreen), 0.0);
            // Read again, the frame is the same: its interface is not laid on twice.
            EXPECT_EQ(RenderImage::MeanDifference(*renderer->ReadFrame(), *expectedScreen), 0.0);
        }
    }
    renderer->SetSamples(0);
    renderer->SetInterfaceAtPresent(false);
}

// A rounded see-through panel is one even colour inside, whatever its edges' fractions:
// the renderer draws its inside and its rounded edges apart, and a seam where they overlap
// or miss a pixel shows as a line of another colour.
TEST_F(RenderTest, RoundedPanelsHaveNoSeams) {
    WF_REQUIRE_RENDERER(renderer);
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& ground = canvas.AddChild("Ground");  // a plain colour behind, not a gradient
    ground.AddComponent<ImageWidget>().color = {0.2f, 0.3f, 0.4f, 1.0f};
    UiRect::Fill(ground);
    SceneObject& panel = canvas.AddChild("Panel");
    const glm::vec2 lo(100.3f, 200.6f);
    const glm::vec2 hi(620.7f, 700.2f);
    constexpr float kRadius = 30.0f;
    UiRect& rect = UiRect::Place(panel, {0, 0}, {0, 0}, lo, hi);
    rect.background = {1.0f, 0.5f, 0.0f, 0.5f};
    rect.cornerRadius = kRadius;
    StepFrames(1);
    const PicturePtr frame = Draw(*renderer);
    const glm::ivec3 inside = PixelAt(*frame, 360, 450);
    int odd = 0;
    for (int y = static_cast<int>(lo.y) + 2; y < static_cast<int>(hi.y) - 2; ++y) {
        for (int x = static_cast<int>(lo.x) + 2; x < static_cast<int>(hi.x) - 2; ++x) {
            const bool corner = (x < lo.x + kRadius || x > hi.x - kRadius) &&
                                (y < lo.y + kRadius || y > hi.y - kRadius);
            if (!corner && PixelAt(*frame, x, y) != inside) {
                ++odd;
            }
        }
    }
    EXPECT_EQ(odd, 0);
    // Past the corner's arc the backdrop shows; on the straight edges it is covered.
    const glm::ivec3 backdrop = PixelAt(*frame, 50, 150);
    EXPECT_EQ(PixelAt(*frame, static_cast<int>(lo.x) + 2, static_cast<int>(lo.y) + 2), backdrop);
    EXPECT_NE(PixelAt(*frame, static_cast<int>(lo.x) + 2, 450), backdrop);
}

// Pictures drawn smaller than they are show the mean of what they hold (their smaller
// levels are made for them), for every pixel format and odd sizes too.
TEST_F(RenderTest, ShrunkPicturesShowTheirMeanColour) {
    WF_REQUIRE_RENDERER(renderer);
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& image = canvas.AddChild("Image");
    auto& widget = image.AddComponent<ImageWidget>();
    UiRect::TopLeft(image, {100, 100}, {16, 16});
    StepFrames(1);
    struct Case {
        PixelFormat format;
        int width, height;
    };
    for (const Case c : {Case{PixelFormat::RGBA32, 256, 256}, Case{PixelFormat::RGB24, 257, 129},
                         Case{PixelFormat::Gray8, 131, 255}}) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.format) << " " << c.width << "x" << c.height);
        // Columns of white and black one pixel wide.
        auto stripes = std::make_shared<Picture>();
        stripes->format = c.format;
        stripes->width = c.width;
        stripes->height = c.height;
        stripes->bytes.assign(stripes->RowBytes() * static_cast<size_t>(c.height), 255);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 1; x < c.width; x += 2) {
                uint8_t* px = stripes->Pixel(x, y);
                std::fill(px, px + BytesPerPixel(c.format) - (c.format == PixelFormat::RGBA32), 0);
            }
        }
        widget.picture = stripes;
        const PicturePtr frame = Draw(*renderer);
        const glm::ivec3 mean = PixelAt(*frame, 108, 1280 - 108);
        EXPECT_NEAR(mean.r, 128, 12);
        EXPECT_NEAR(mean.g, 128, 12);
        EXPECT_NEAR(mean.b, 128, 12);
    }
}

// An image without a picture shows its fallback (a story whose thumbnail is missing),
// and its own picture whenever it has one.
TEST_F(RenderTest, AnImageShowsItsFallbackWhileItHasNoPicture) {
    WF_REQUIRE_RENDERER(renderer);
    const auto solid = [](uint8_t r, uint8_t g) {
        auto p = std::make_shared<Picture>();
        p->width = p->height = 2;
        p->format = PixelFormat::RGBA32;
        p->bytes = {r, g, 0, 255, r, g, 0, 255, r, g, 0, 255, r, g, 0, 255};
        return p;
    };
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& image = canvas.AddChild("Image");
    auto& widget = image.AddComponent<ImageWidget>();
    widget.fallback = solid(200, 0);
    UiRect::TopLeft(image, {100, 100}, {64, 64});
    StepFrames(1);
    EXPECT_EQ(PixelAt(*Draw(*renderer), 132, 1280 - 132), glm::ivec3(200, 0, 0));
    widget.picture = solid(0, 200);
    EXPECT_EQ(PixelAt(*Draw(*renderer), 132, 1280 - 132), glm::ivec3(0, 200, 0));
    widget.picture = nullptr;
    EXPECT_EQ(PixelAt(*Draw(*renderer), 132, 1280 - 132), glm::ivec3(200, 0, 0));
}

// The camera feed is drawn behind the scene; without one the backdrop is plain.
TEST_F(RenderTest, CameraPictureFillsTheBackdrop) {
    WF_REQUIRE_RENDERER(renderer);
    struct Feed : CameraFeed {
        PicturePtr picture;
        PicturePtr CurrentPicture() const override { return picture; }
    } feed;
    auto red = std::make_shared<Picture>();
    red->width = 4;
    red->height = 3;
    red->format = PixelFormat::RGBA32;
    red->bytes.assign(4 * 3 * 4, 0);
    for (size_t i = 0; i < red->bytes.size(); i += 4) {
        red->bytes[i] = 200;
        red->bytes[i + 3] = 255;
    }
    feed.picture = red;
    engine().ProvideService<CameraFeed>(&feed);
    StepFrames(1);
    const PicturePtr withFeed = Draw(*renderer);
    EXPECT_EQ(PixelAt(*withFeed, 5, 5), glm::ivec3(200, 0, 0));
    EXPECT_EQ(PixelAt(*withFeed, 700, 1270), glm::ivec3(200, 0, 0));
    // A new picture each frame, the camera's textures filled again in turn: each frame
    // shows its own, of any size.
    const struct {
        glm::ivec3 color;
        int width;
    } frames[] = {{{0, 200, 0}, 4},   {{0, 0, 200}, 4},     {{200, 200, 0}, 4}, {{0, 200, 200}, 4},
                  {{200, 0, 200}, 6}, {{100, 100, 100}, 4}, {{50, 150, 250}, 4}};
    for (const auto& f : frames) {
        auto next = std::make_shared<Picture>();
        next->width = f.width;
        next->height = 3;
        next->format = PixelFormat::RGBA32;
        next->bytes.assign(static_cast<size_t>(f.width) * 3 * 4, 255);
        for (size_t i = 0; i < next->bytes.size(); i += 4) {
            for (int k = 0; k < 3; ++k) {
                next->bytes[i + static_cast<size_t>(k)] = static_cast<uint8_t>(f.color[k]);
            }
        }
        feed.picture = next;
        const PicturePtr frame = engine().Capture().CaptureFrame();
        EXPECT_EQ(PixelAt(*frame, 360, 640), f.color);
    }
    feed.picture = nullptr;
    const PicturePtr plain = engine().Capture().CaptureFrame();
    EXPECT_NE(PixelAt(*plain, 5, 5), glm::ivec3(200, 0, 0));
}

// Widgets: fill amount cuts an image from the right, opacity blends it, a hidden label
// draws nothing and a label's text draws in its colour.
TEST_F(RenderTest, ImageFillOpacityAndLabels) {
    WF_REQUIRE_RENDERER(renderer);
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& bar = canvas.AddChild("Bar");
    auto& image = bar.AddComponent<ImageWidget>();
    image.color = {0.0f, 0.0f, 1.0f, 1.0f};
    image.SetFillAmount(0.25f);
    UiRect::Place(bar, {0, 0}, {1, 0}, {0, 0}, {0, 100});
    SceneObject& half = canvas.AddChild("Half");
    auto& halfImage = half.AddComponent<ImageWidget>();
    halfImage.color = {1.0f, 1.0f, 1.0f, 1.0f};
    halfImage.SetOpacity(0.0f);
    UiRect::Place(half, {0, 1}, {1, 1}, {0, -100}, {0, 0});
    SceneObject& label = canvas.AddChild("Label");
    label.AddComponent<TextLabel>("WWWWWWWW").color = {0.0f, 1.0f, 0.0f, 1.0f};
    UiRect::Place(label, {0, 0.5f}, {1, 0.5f}, {0, -60}, {0, 60}).fontSize = 90;
    StepFrames(1);
    const PicturePtr frame = Draw(*renderer);
    EXPECT_EQ(PixelAt(*frame, 100, 50), glm::ivec3(0, 0, 255));
    EXPECT_NE(PixelAt(*frame, 400, 50), glm::ivec3(0, 0, 255));
    EXPECT_LT(Brightness(*frame, 360, 1230), 200) << "an image at opacity 0 is not drawn";
    int green = 0;
    for (int x = 0; x < 720; ++x) {
        const glm::ivec3 c = PixelAt(*frame, x, 640);
        green += c.g > 200 && c.r < 80 ? 1 : 0;
    }
    EXPECT_GT(green, 40);
    label.Hide();
    const PicturePtr without = engine().Capture().CaptureFrame();
    for (int x = 0; x < 720; ++x) {
        const glm::ivec3 c = PixelAt(*without, x, 640);
        ASSERT_FALSE(c.g > 200 && c.r < 80) << "x " << x;
    }
}

// An image turned about the screen's normal (a spinner) is drawn turned: at 45 degrees a
// square's corners are empty and its diamond tips reach past its sides.
TEST_F(RenderTest, TurnedImagesAreDrawnTurned) {
    WF_REQUIRE_RENDERER(renderer);
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& spinner = canvas.AddChild("Spinner");
    spinner.AddComponent<ImageWidget>().color = {1.0f, 0.0f, 0.0f, 1.0f};
    UiRect::Place(spinner, {0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -100}, {100, 100});
    StepFrames(1);
    const PicturePtr square = Draw(*renderer);
    spinner.SetLocalEuler({0.0f, 0.0f, 45.0f});
    const PicturePtr turned = engine().Capture().CaptureFrame();
    const glm::ivec3 red(255, 0, 0);
    EXPECT_EQ(PixelAt(*square, 360 + 95, 640 + 95), red);
    EXPECT_NE(PixelAt(*turned, 360 + 95, 640 + 95), red);
    EXPECT_NE(PixelAt(*square, 360 + 130, 640), red);
    EXPECT_EQ(PixelAt(*turned, 360 + 130, 640), red);
}

// A picture whose bytes are fewer than its size says (a truncated file) is not read past
// its end: the image shows as a plain rectangle of its colour.
TEST_F(RenderTest, TruncatedPicturesDrawAsPlainColour) {
    WF_REQUIRE_RENDERER(renderer);
    auto broken = std::make_shared<Picture>();
    broken->width = broken->height = 512;
    broken->format = PixelFormat::RGBA32;
    broken->bytes.assign(16, 0);
    SceneObject& canvas = MakeObject("Canvas");
    SceneObject& image = canvas.AddChild("Image");
    auto& widget = image.AddComponent<ImageWidget>();
    widget.picture = broken;
    widget.color = {0.0f, 1.0f, 0.0f, 1.0f};
    UiRect::Fill(image);
    StepFrames(1);
    const PicturePtr frame = Draw(*renderer);
    EXPECT_EQ(PixelAt(*frame, 360, 640), glm::ivec3(0, 255, 0));
}

// Meshes the renderer cannot draw (indices out of range, no triangles) are skipped, and
// a mesh that changes is drawn in its new shape.
TEST_F(RenderTest, BadMeshesAreSkippedAndChangedMeshesRedrawn) {
    WF_REQUIRE_RENDERER(renderer);
    AddCamera();
    SceneObject& ground = AddGround();
    AddSun({90.0f, 0.0f, 0.0f});
    StepFrames(1);
    const PicturePtr good = Draw(*renderer);
    auto mesh = ground.GetComponent<MeshHolder>()->mesh;
    mesh->SetTriangles({0, 2, 9});
    const PicturePtr bad = engine().Capture().CaptureFrame();
    EXPECT_GT(Brightness(*good, 360, 500), Brightness(*bad, 360, 500) + 100);
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    const PicturePtr again = engine().Capture().CaptureFrame();
    EXPECT_LT(RenderImage::MeanDifference(*good, *again), 0.01);
}

// A frame the driver cannot make or draw is an error, not a black picture; the renderer
// draws again once the frame can be made.
// --- Models ---------------------------------------------------------------------------

// How two frames differ: the mean difference per channel, and the share of pixels that
// differ by more than a few levels in some channel.
struct FrameDifference {
    double mean = 0.0;
    double differing = 0.0;
};
FrameDifference Compare(const Picture& a, const Picture& b) {
    FrameDifference d;
    size_t pixels = 0, differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const glm::ivec3 delta = glm::abs(PixelAt(a, x, y) - PixelAt(b, x, y));
            d.mean += delta.r + delta.g + delta.b;
            differing += glm::max(delta.r, glm::max(delta.g, delta.b)) > 12 ? 1 : 0;
            ++pixels;
        }
    }
    d.mean /= 3.0 * static_cast<double>(pixels);
    d.differing = static_cast<double>(differing) / static_cast<double>(pixels);
    return d;
}

ModelPtr ShippedModel(const std::string& name) {
    const std::string path = std::string(WF_SOURCE_DIR) + "/content/Models/" + name;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ModelReader::Read(bytes, name);
}

// A shipped character in the middle of talking with its mouth open, bent on the GPU by its
// joints and mouth target, draws as the CPU's bending of the same pose does; the pose
// itself moves the picture far more than the two ways differ.
TEST_F(RenderTest, AModelBentOnTheGpuDrawsAsTheCpuBendsIt) {
    WF_REQUIRE_RENDERER(renderer);
    const ModelPtr model = ShippedModel("LIS.glb");
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->HasMorphTarget("MouthOpen"));
    AddCamera();
    AddSun({50.0f, 30.0f, 0.0f});
    SceneObject& character = MakeObject("LIS");
    AnimatedModel& animated = AnimatedModel::Build(character, model);
    ASSERT_TRUE(animated.BentByRenderer());
    StepFrames(1);
    const PicturePtr rest = Draw(*renderer);

    animated.Play("Talking");
    animated.SetMorphWeight("MouthOpen", 1.0f);
    StepSeconds(0.6);
    // Time stands still from here: both frames show one pose.
    engine().SetTimeScale(0.0f);
    StepFrames(1);
    const PicturePtr gpu = Draw(*renderer);
    animated.bendOnCpu = true;
    StepFrames(1);
    const PicturePtr cpu = Draw(*renderer);
    ASSERT_TRUE(rest && gpu && cpu);

    const FrameDifference ways = Compare(*gpu, *cpu);
    const FrameDifference poses = Compare(*rest, *gpu);
    EXPECT_LT(ways.mean, 0.3);
    EXPECT_LT(ways.differing, 0.002);
    EXPECT_GT(poses.differing, 20 * ways.differing + 0.002);
}

// Two instances of one character in one frame, one talking and one at rest, are each bent
// on the GPU by their own joints and weights, as the CPU bends them: the draws of one
// instance do not leave the other's pose behind in the program.
TEST_F(RenderTest, TwoInstancesOfAModelAreEachBentByTheirOwnPose) {
    WF_REQUIRE_RENDERER(renderer);
    const ModelPtr model = ShippedModel("LIS.glb");
    ASSERT_TRUE(model);
    AddCamera();
    AddSun({50.0f, 30.0f, 0.0f});
    SceneObject& left = MakeObject("Left");
    left.SetWorldPosition({-0.6f, 0.0f, 0.0f});
    SceneObject& right = MakeObject("Right");
    right.SetWorldPosition({0.6f, 0.0f, 0.0f});
    AnimatedModel& talking = AnimatedModel::Build(left, model);
    AnimatedModel& resting = AnimatedModel::Build(right, model);
    ASSERT_TRUE(talking.BentByRenderer() && resting.BentByRenderer());
    talking.Play("Talking");
    talking.SetMorphWeight("MouthOpen", 1.0f);
    StepSeconds(0.6);
    engine().SetTimeScale(0.0f);
    StepFrames(1);
    const PicturePtr gpu = Draw(*renderer);
    talking.bendOnCpu = resting.bendOnCpu = true;
    StepFrames(1);
    const PicturePtr cpu = Draw(*renderer);
    ASSERT_TRUE(gpu && cpu);

    const FrameDifference ways = Compare(*gpu, *cpu);
    EXPECT_LT(ways.mean, 0.3);
    EXPECT_LT(ways.differing, 0.002);
}

// A model (a quad 1 m wide and tall, facing the camera) stands on a soft shadow: under a
// sun straight above, the backdrop just in front of its foot is darkened, most near the
// middle; a sun behind the camera casts it back, behind the quad; far off, nothing changes.
TEST_F(RenderTest, AModelStandsOnItsShadow) {
    WF_REQUIRE_RENDERER(renderer);
    AddCamera();
    Camera& camera = engine().FindObject("Main Camera")->RequireComponent<Camera>();
    Light& sun = AddSun({90.0f, 0.0f, 0.0f});
    SceneObject& character = MakeObject("Character");
    AnimatedModel::Build(character, ModelReader::Read(GlbBuilder::Character().Build(), "C.glb"));
    StepFrames(1);
    auto at = [&](const Picture& frame, glm::vec3 world) {
        const glm::vec3 screen = camera.WorldToScreenPoint(world);
        return Brightness(frame, static_cast<int>(screen.x), static_cast<int>(screen.y));
    };
    const glm::vec3 front(0.0f, 0.0f, -0.1f), edge(0.0f, 0.0f, -0.3f), far(1.3f, 0.0f, -0.1f);
    const PicturePtr overhead = Draw(*renderer);
    sun.Owner().SetWorldEuler({45.0f, 0.0f, 0.0f});
    const PicturePtr behind = Draw(*renderer);
    character.Hide();
    const PicturePtr none = Draw(*renderer);
    ASSERT_TRUE(overhead && behind && none);

    EXPECT_LT(at(*overhead, front), at(*none, front) * 7 / 10);
    EXPECT_LT(at(*overhead, front), at(*overhead, edge));
    EXPECT_LT(at(*overhead, edge), at(*none, edge));
    EXPECT_GT(at(*behind, front), at(*overhead, front) + 20);
    EXPECT_NEAR(at(*overhead, far), at(*none, far), 3);
}

// A material's texture is read through the mesh's coordinates and tinted by its colour:
// the four squares of the checker each show on a quarter of the cube's face, and the bare
// shading leaves the texture out.
TEST_F(RenderTest, ATexturedMaterialShowsItsPictureOnTheMesh) {
    WF_REQUIRE_RENDERER(renderer);
    AddCamera();
    Camera& camera = engine().FindObject("Main Camera")->RequireComponent<Camera>();
    auto cube = Primitives::CreateCube("Cube");
    cube->SetWorldPosition({0.0f, 1.0f, 0.0f});
    auto material = Material::Make("Unlit/Color");
    material->texture = Checker();
    cube->GetComponent<MeshRenderer>()->material = material;
    root().AddChild(cube);
    StepFrames(1);
    const PicturePtr frame = Draw(*renderer);
    renderer->SetBareShading(true);
    const PicturePtr bare = Draw(*renderer);
    renderer->SetBareShading(false);
    ASSERT_TRUE(frame && bare);

    const glm::ivec3 squares[] = {{40, 60, 30}, {230, 60, 220}, {40, 200, 220}, {230, 200, 30}};
    std::vector<int> seen;
    for (const glm::vec2 at : {glm::vec2(-0.25f, -0.25f), glm::vec2(0.25f, -0.25f),
                               glm::vec2(-0.25f, 0.25f), glm::vec2(0.25f, 0.25f)}) {
        const glm::vec3 screen = camera.WorldToScreenPoint({at.x, 1.0f + at.y, -0.5f});
        const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
        const glm::ivec3 c = PixelAt(*frame, x, y);
        int match = -1;
        for (int k = 0; k < 4; ++k) {
            const glm::ivec3 d = glm::abs(c - squares[k]);
            match = glm::max(d.r, glm::max(d.g, d.b)) <= 8 ? k : match;
        }
        EXPECT_GE(match, 0) << c.r << "," << c.g << "," << c.b << " at " << x << "," << y;
        seen.push_back(match);
        EXPECT_EQ(PixelAt(*bare, x, y), glm::ivec3(255, 255, 255)) << "bare: the colour alone";
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), 4) << "each square once";
}

TEST_F(RenderTest, AFrameThatCannotBeDrawnIsAnError) {
    WF_REQUIRE_RENDERER(renderer);
    AddCamera();
    StepFrames(1);
    const PicturePtr good = Draw(*renderer);
    engine().Touches().screenSize = {1000000.0f, 8.0f};  // past any driver's largest buffer
    try {
        engine().Capture().CaptureFrame();
        ADD_FAILURE() << "a frame past the driver's limits was drawn";
    } catch (const PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("The renderer could not make a 1000000x8 frame"),
                  std::string::npos)
            << e.what();
    }
    engine().Touches().screenSize = {static_cast<float>(good->width),
                                     static_cast<float>(good->height)};
    const PicturePtr again = engine().Capture().CaptureFrame();
    EXPECT_LT(RenderImage::MeanDifference(*good, *again), 0.01);
}

TEST(RenderImageTest, PngRoundTripKeepsPixelsAndRowOrder) {
    TempDir temp;
    Picture p;
    p.width = 3;
    p.height = 2;
    p.format = PixelFormat::RGBA32;
    p.bytes = {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255,
               10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
    const std::string path = temp.File("p.png");
    RenderImage::WritePng(p, path);
    const Picture back = RenderImage::ReadPng(path);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.bytes, p.bytes);
    EXPECT_EQ(RenderImage::MeanDifference(p, back), 0.0);
    Picture other = p;
    other.width = 2;
    EXPECT_EQ(RenderImage::MeanDifference(p, other), -1.0);
    EXPECT_THROW(RenderImage::ReadPng(temp.File("missing.png")), PlatformError);
}

}  // namespace
}  // namespace wf::test
