#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "app/LanguageCode.h"
#include "ar/DragAlongSurface.h"
#include "ar/MeshVisualizer.h"
#include "ar/PlaceObject.h"
#include "ar/Relocate.h"
#include "ar/SurfaceVisualizer.h"
#include "ar/WorldPointsRenderer.h"
#include "ar/XRCameraController.h"
#include "ar/XRImageDetectionController.h"
#include "ar/XRImageDetectionTargetController.h"
#include "ar/XRLightController.h"
#include "ar/XRSession.h"
#include "ar/XRSurfaceController.h"
#include "platform/BoxCollider.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Layers.h"
#include "platform/Light.h"
#include "platform/Material.h"
#include "platform/MeshCollider.h"
#include "platform/MeshHolder.h"
#include "platform/MeshRenderer.h"
#include "platform/Preferences.h"
#include "platform/TextLabel.h"
#include "scenes/SceneInstantiator.h"
#include "scenes/SceneParts.h"
#include "scenes/StoryMenu.h"
#include "scenes/UiText.h"

namespace wf {

namespace {

// The picture the story scene looks for: a printed card 20 cm wide. Made in code so the
// scene needs no resource; the AR recordings name it "StoryPicture".
PicturePtr StoryPicture() {
    auto picture = std::make_shared<Picture>();
    picture->name = "StoryPicture";
    picture->width = 64;
    picture->height = 48;
    picture->format = PixelFormat::RGB24;
    picture->bytes.resize(picture->RowBytes() * static_cast<size_t>(picture->height));
    for (int y = 0; y < picture->height; ++y) {
        for (int x = 0; x < picture->width; ++x) {
            uint8_t* p = picture->Pixel(x, y);
            const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            p[0] = dark ? 40 : 230;
            p[1] = dark ? 60 : 200;
            p[2] = dark ? 120 : 90;
        }
    }
    return picture;
}

const UiText kBringHere{
    {"Bring it here", "Trazer para aqui", "Traer aquí", "Amener ici", "Porta qui"}};
const UiText kFaceMe{{"Turn to face me", "Virar para mim", "Girar hacia mí", "Tourner vers moi",
                      "Gira verso di me"}};
const UiText kDiagnostics{
    {"Diagnostics", "Diagnóstico", "Diagnóstico", "Diagnostic", "Diagnostica"}};

// The ground: hidden until the AR engine finds ground below the phone, then shaped like it
// so that taps and drags meet it. A light tint shows the traveller where it was found.
NodeDescription Ground() {
    return {.name = "Ground",
            .layer = Layers::kSurface,
            .components = {
                With<MeshHolder>(), With<MeshRenderer>([](MeshRenderer& r) {
                    r.material = Material::Make("Unlit/Transparent", {0.55f, 0.80f, 1.0f, 0.22f});
                }),
                With<MeshCollider>(), With<XRSurfaceController>([](XRSurfaceController& s) {
                    s.deformToSurface = true;
                    s.groundOnly = true;
                    s.displayImmediately = false;
                    s.lockToFirstSurface = true;
                }),
                With<MeshVisualizer>([](MeshVisualizer& v) { v.SetEnabled(false); })}};
}

// How far a marker may stand from the ground's height and still count as on it (the
// ground is a plane; a marker in the air stands a metre or so off it).
constexpr float kOnTheGround = 0.02f;

// The marker's ring: 1 wide across, its hole 0.7 wide, flat in the ground's plane and
// facing up (its triangles wind clockwise seen from above, as see-through meshes are
// drawn from the front only).
MeshPtr MarkerRing() {
    static const MeshPtr ring = [] {
        constexpr int kSegments = 40;
        constexpr float kOuter = 0.5f;
        constexpr float kInner = 0.35f;
        std::vector<glm::vec3> vertices;
        std::vector<int> triangles;
        for (int s = 0; s < kSegments; ++s) {
            const float angle =
                glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(kSegments);
            const glm::vec3 direction(std::cos(angle), 0.0f, std::sin(angle));
            vertices.push_back(direction * kOuter);
            vertices.push_back(direction * kInner);
            const int outer = 2 * s;
            const int next = 2 * ((s + 1) % kSegments);
            triangles.insert(triangles.end(), {outer, outer + 1, next, outer + 1, next + 1, next});
        }
        auto mesh = std::make_shared<Mesh>();
        const size_t count = vertices.size();
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::vector<glm::vec3>(count, glm::vec3(0.0f, 1.0f, 0.0f)));
        mesh->SetUVsFromXZ();
        mesh->SetTriangles(std::move(triangles));
        return mesh;
    }();
    return ring;
}

// Taps put markers on the ground: a light, see-through ring lying flat where the finger
// met it, so that it reads as a spot on the ground and not as a thing beside the
// character. A tap that meets no ground leaves its marker in the air before the camera,
// where a flat ring means nothing: that one is hidden. Markers stay out of the rays of
// taps and drags, so that a tap on the story object (which also places a marker, on the
// ground behind it) still drags it.
NodeDescription Placement() {
    return {.name = "Placement",
            .components = {With<PlaceObject>([](PlaceObject& place) {
                place.objectTemplate = [] {
                    auto marker = SceneObject::Make("Placed Object");
                    marker->SetLayer(Layers::kIgnoreRays);
                    marker->AddComponent<MeshHolder>().mesh = MarkerRing();
                    marker->AddComponent<MeshRenderer>().material =
                        Material::Make("Unlit/Transparent", {1.0f, 1.0f, 1.0f, 0.75f});
                    return marker;
                };
                place.objectScale = 0.2f;
                // Just above the ground, so the ground's tint does not cover it.
                place.heightAdjustment = 0.005f;
            })},
            .bindings = {Link<PlaceObject, SceneObject>("Ground", [](PlaceObject& place,
                                                                     SceneObject& ground) {
                place.onPlaced.Add(place, [groundRef = Ref<SceneObject>(ground)](PlaceObject* p) {
                    SceneObject* marker = p->LastPlaced();
                    if (marker == nullptr) {
                        return;
                    }
                    const float aboveGround =
                        marker->WorldPosition().y - groundRef->WorldPosition().y;
                    if (!groundRef->ShownSelf() ||
                        std::abs(aboveGround - p->heightAdjustment) > kOnTheGround) {
                        marker->Hide();
                    }
                });
            })}};
}

// The story object stands 2.5 m ahead, where a phone held up and tilted a little to the
// ground looks, so the character stands whole between the scene's texts and its bar, in
// portrait and in landscape; once the ground is found it is set down on it.
NodeDescription StoryObject() {
    return {.name = "Story Object",
            .components =
                {[](SceneObject& o) {
                     o.SetWorldPosition({0.0f, -XRSurfaceController::GROUND_DISTANCE_GUESS, 2.5f});
                 },
                 With<BoxCollider>([](BoxCollider& box) {
                     box.center = {0.0f, 0.5f, 0.0f};
                     box.size = {0.6f, 1.0f, 0.6f};
                 }),
                 With<DragAlongSurface>()},
            .bindings = {Link<SceneObject, XRSurfaceController>(
                "Ground", [](SceneObject& story, XRSurfaceController& surface) {
                    surface.onSurfaceAttach.Add([storyRef = Ref<SceneObject>(story),
                                                 groundRef = Ref<SceneObject>(surface.Owner())] {
                        glm::vec3 p = storyRef->WorldPosition();
                        p.y = groundRef->WorldPosition().y;
                        storyRef->SetWorldPosition(p);
                    });
                })}};
}

// The diagnostics button switches the visualisers and their labels on and off together.
NodeBinding SwitchesDiagnostics() {
    return Link<Button, SceneObject>("", [](Button& b, SceneObject& root) {
        const Ref<SceneObject> labels = SceneInstantiator::Require(root, "Canvas/Diagnostics");
        const Ref<MeshVisualizer> mesh =
            SceneInstantiator::Require(root, "Ground").RequireComponent<MeshVisualizer>();
        const Ref<SurfaceVisualizer> surfaces =
            SceneInstantiator::Require(root, "Surface Visualizer")
                .RequireComponent<SurfaceVisualizer>();
        const Ref<WorldPointsRenderer> points = SceneInstantiator::Require(root, "World Points")
                                                    .RequireComponent<WorldPointsRenderer>();
        b.onPress.Add([=] {
            const bool on = !labels->ShownSelf();
            labels->SetShown(on);
            mesh->SetEnabled(on);
            surfaces->SetEnabled(on);
            points->SetEnabled(on);
        });
    });
}

NodeDescription Menu(const std::string& language) {
    const auto relocate = [](void (Relocate::*step)()) {
        return Link<Button, Relocate>("Relocation",
                                      [step](Button& b, Relocate& r) { b.onPress.Add(r, step); });
    };
    return {
        .name = "Menu",
        .existing = true,
        .children = {
            StoryMenu::Item("RelocateButton", kBringHere, language,
                            {relocate(&Relocate::MoveObject)}),
            StoryMenu::Item("RotateButton", kFaceMe, language, {relocate(&Relocate::RotateObject)}),
            StoryMenu::Item("DiagnosticsButton", kDiagnostics, language, {SwitchesDiagnostics()})}};
}

// The picture's detection and the anchor that follows it, and the diagnostic visualisers
// (off until the diagnostics button turns them on).
std::vector<NodeDescription> ImageTargetsAndVisualisers() {
    const PicturePtr picture = StoryPicture();
    return {
        {.name = "Image Targets",
         .components = {With<XRImageDetectionController>([picture](XRImageDetectionController& c) {
             c.detectionTextures.push_back({picture, 0.2f});
         })},
         .bindings = {Bind("Canvas/Diagnostics/ImageStatus",
                           &XRImageDetectionController::statusText)}},
        {.name = "Story Picture Anchor",
         .components = {With<XRImageDetectionTargetController>(
             [picture](XRImageDetectionTargetController& anchor) {
                 anchor.targetTexture = picture;
                 anchor.onImageTargetDetected.Add(anchor,
                                                  &XRImageDetectionTargetController::MoveToTarget);
             })},
         .bindings = {Bind("Image Targets", &XRImageDetectionTargetController::controller)}},
        {.name = "Surface Visualizer",
         .layer = Layers::kIgnoreRays,  // its surfaces must not catch taps
         .components = {With<SurfaceVisualizer>([](SurfaceVisualizer& v) {
             v.horizontalSurfaceMaterial_ =
                 Material::Make("Unlit/Transparent", {0.0f, 0.6f, 1.0f, 0.3f});
             v.verticalSurfaceMaterial_ =
                 Material::Make("Unlit/Transparent", {1.0f, 0.5f, 0.0f, 0.3f});
             v.SetEnabled(false);
         })},
         .bindings = {Bind("Canvas/Diagnostics/SurfaceStatus", &SurfaceVisualizer::statusText_)}},
        {.name = "World Points",
         .components = {
             With<WorldPointsRenderer>([](WorldPointsRenderer& p) { p.SetEnabled(false); })}}};
}

}  // namespace

// The AR part of the story scene, as it stands under the root:
//   "AR Session"          XRSession: the AR engine (the host's service unless set)
//   "Main Camera"         Camera, XRCameraController
//   "Directional Light"   Light, XRLightController (the sun turns the same light)
//   "Ground"              XRSurfaceController (ground only, shaped to the surface), mesh
//                         holder and renderer, mesh collider on the "Surface" layer,
//                         MeshVisualizer (off)
//   "Placement"           PlaceObject: taps put ring markers on the ground
//   "Story Object"        DragAlongSurface; where the story's content stands
//   "Relocation"          Relocate, bound to "Canvas/Menu/RelocateButton" and
//                         "Canvas/Menu/RotateButton"
//   "Canvas/Diagnostics"  the visualisers' labels, shown with "Canvas/Menu/DiagnosticsButton"
//   "Image Targets"       XRImageDetectionController with the picture "StoryPicture"
//   "Story Picture Anchor" follows the picture when it is seen
//   "Surface Visualizer", "World Points"  diagnostic visualisers (off)
void AddAugmentedReality(Engine& engine, SceneObject& root) {
    const std::string language = CurrentLanguage(engine);
    StoryMenu::Of(SceneInstantiator::Require(root, "Canvas"));
    std::vector<NodeDescription> nodes{
        {.name = "AR Session", .existing = true, .components = {With<XRSession>()}},
        {.name = "Main Camera",
         .existing = true,
         .components = {[](SceneObject& o) {
                            if (o.GetComponent<Camera>() == nullptr) {
                                o.AddComponent<Camera>();
                            }
                        },
                        With<XRCameraController>([](XRCameraController& c) {
                            c.scale = XRCameraController::METERS_SCALE;
                        })}},
        {.name = "Directional Light",
         .existing = true,
         .components = {[](SceneObject& o) {
                            if (o.GetComponent<Light>() == nullptr) {
                                o.AddComponent<Light>().type = Light::Type::Directional;
                            }
                            o.SetLocalEuler({50.0f, -30.0f, 0.0f});
                        },
                        With<XRLightController>()}},
        Ground(),
        Placement(),
        StoryObject(),
        {.name = "Relocation",
         .components = {With<Relocate>()},
         .bindings = {Bind("Main Camera", &Relocate::cameraObject),
                      Bind("Ground", &Relocate::aRSurface),
                      Bind("Story Object", &Relocate::arObject)}},
        {.name = "Canvas",
         .existing = true,
         .children = {
             Menu(language),
             {.name = "Diagnostics",
              .layer = Layers::kUI,
              .hidden = true,
              .children = {{.name = "ImageStatus", .components = {With<TextLabel>()}},
                           {.name = "SurfaceStatus", .components = {With<TextLabel>()}}}}}}};
    for (NodeDescription& node : ImageTargetsAndVisualisers()) {
        nodes.push_back(std::move(node));
    }
    SceneInstantiator::Instantiate(root, nodes);
}

}  // namespace wf
