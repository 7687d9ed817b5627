#include <memory>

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
#include "platform/Primitives.h"
#include "platform/TextLabel.h"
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

SceneObject& Require(SceneObject& root, std::string_view path) {
    SceneObject* object = root.FindPath(path);
    if (object == nullptr) {
        throw PlatformError("The story scene has no \"" + std::string(path) + "\"");
    }
    return *object;
}

const UiText kBringHere{
    {"Bring it here", "Trazer para aqui", "Traer aquí", "Amener ici", "Porta qui"}};
const UiText kFaceMe{{"Turn to face me", "Virar para mim", "Girar hacia mí", "Tourner vers moi",
                      "Gira verso di me"}};
const UiText kDiagnostics{
    {"Diagnostics", "Diagnóstico", "Diagnóstico", "Diagnostic", "Diagnostica"}};

std::string CurrentLanguage(Engine& engine) {
    Preferences* prefs = engine.GetServices().preferences;
    return prefs != nullptr ? prefs->GetString(kLanguagePreference) : std::string();
}

}  // namespace

// The AR part of the story scene:
//   "AR Session"          XRSession: the AR engine (the host's service unless set)
//   "Main Camera"         Camera, XRCameraController
//   "Directional Light"   Light, XRLightController (the sun turns the same light)
//   "Ground"              XRSurfaceController (ground only, shaped to the surface), mesh
//                         holder and renderer, mesh collider on the "Surface" layer,
//                         MeshVisualizer (off)
//   "Placement"           PlaceObject: taps put small markers on the ground
//   "Story Object"        DragAlongSurface; where the story's content stands
//   "Relocation"          Relocate, bound to "Canvas/Menu/RelocateButton" and
//                         "Canvas/Menu/RotateButton"
//   "Image Targets"       XRImageDetectionController with the picture "StoryPicture"
//   "Story Picture Anchor" follows the picture when it is seen
//   "Surface Visualizer", "World Points"  diagnostic visualisers (off)
//   "Canvas/Menu/DiagnosticsButton" switches the visualisers and "Canvas/Diagnostics" on
//                         and off
void AddAugmentedReality(Engine& engine, SceneObject& root) {
    SceneObject& session = Require(root, "AR Session");
    session.AddComponent<XRSession>();

    SceneObject& cameraObject = Require(root, "Main Camera");
    if (cameraObject.GetComponent<Camera>() == nullptr) {
        cameraObject.AddComponent<Camera>();
    }
    cameraObject.AddComponent<XRCameraController>().scale = XRCameraController::METERS_SCALE;

    SceneObject& lightObject = Require(root, "Directional Light");
    if (lightObject.GetComponent<Light>() == nullptr) {
        lightObject.AddComponent<Light>().type = Light::Type::Directional;
    }
    lightObject.SetLocalEuler({50.0f, -30.0f, 0.0f});
    lightObject.AddComponent<XRLightController>();

    // The ground: hidden until the AR engine finds ground below the phone, then shaped
    // like it so that taps and drags meet it.
    SceneObject& ground = root.AddChild("Ground");
    ground.SetLayer(Layers::kSurface);
    ground.AddComponent<MeshHolder>();
    // A light tint shows the traveller where the ground was found.
    ground.AddComponent<MeshRenderer>().material =
        Material::Make("Unlit/Transparent", {0.55f, 0.80f, 1.0f, 0.22f});
    ground.AddComponent<MeshCollider>();
    auto& surface = ground.AddComponent<XRSurfaceController>();
    surface.deformToSurface = true;
    surface.groundOnly = true;
    surface.displayImmediately = false;
    surface.lockToFirstSurface = true;
    auto& meshVisualizer = ground.AddComponent<MeshVisualizer>();
    meshVisualizer.SetEnabled(false);

    auto& place = root.AddChild("Placement").AddComponent<PlaceObject>();
    // Markers stay out of the rays of taps and drags, so that a tap on the story object
    // (which also places a marker, in front of it when no ground is behind) still drags it.
    place.objectTemplate = [] {
        auto marker = Primitives::CreateCube("Placed Object");
        marker->SetLayer(Layers::kIgnoreRays);
        return marker;
    };
    place.objectScale = 0.1f;
    place.heightAdjustment = 0.05f;  // the cube's half height: it stands on the ground

    // The story object stands 1.5 m ahead; once the ground is found it is set down on it.
    SceneObject& story = root.AddChild("Story Object");
    story.SetWorldPosition({0.0f, -XRSurfaceController::GROUND_DISTANCE_GUESS, 1.5f});
    auto& box = story.AddComponent<BoxCollider>();
    box.center = {0.0f, 0.5f, 0.0f};
    box.size = {0.6f, 1.0f, 0.6f};
    story.AddComponent<DragAlongSurface>();
    const Ref<SceneObject> storyRef = story;
    const Ref<SceneObject> groundRef = ground;
    surface.onSurfaceAttach.Add([storyRef, groundRef] {
        glm::vec3 p = storyRef->WorldPosition();
        p.y = groundRef->WorldPosition().y;
        storyRef->SetWorldPosition(p);
    });

    SceneObject& canvas = Require(root, "Canvas");
    const std::string language = CurrentLanguage(engine);
    auto& relocate = root.AddChild("Relocation").AddComponent<Relocate>();
    relocate.cameraObject = cameraObject;
    relocate.aRSurface = ground;
    relocate.arObject = story;
    StoryMenu::AddItem(canvas, "RelocateButton", kBringHere, language)
        .onPress.Add(relocate, &Relocate::MoveObject);
    StoryMenu::AddItem(canvas, "RotateButton", kFaceMe, language)
        .onPress.Add(relocate, &Relocate::RotateObject);

    // Diagnostics: the visualisers and their labels, off until the button turns them on.
    SceneObject& diagnostics = canvas.AddChild("Diagnostics");
    diagnostics.SetLayer(Layers::kUI);
    diagnostics.Hide();
    auto& imageStatus = diagnostics.AddChild("ImageStatus").AddComponent<TextLabel>();
    auto& surfaceStatus = diagnostics.AddChild("SurfaceStatus").AddComponent<TextLabel>();

    const PicturePtr picture = StoryPicture();
    auto& images = root.AddChild("Image Targets").AddComponent<XRImageDetectionController>();
    images.detectionTextures.push_back({picture, 0.2f});
    images.statusText = imageStatus;
    auto& anchor =
        root.AddChild("Story Picture Anchor").AddComponent<XRImageDetectionTargetController>();
    anchor.controller = images;
    anchor.targetTexture = picture;
    anchor.onImageTargetDetected.Add(anchor, &XRImageDetectionTargetController::MoveToTarget);

    SceneObject& surfacesObject = root.AddChild("Surface Visualizer");
    surfacesObject.SetLayer(Layers::kIgnoreRays);  // its surfaces must not catch taps
    auto& surfaces = surfacesObject.AddComponent<SurfaceVisualizer>();
    surfaces.horizontalSurfaceMaterial_ =
        Material::Make("Unlit/Transparent", {0.0f, 0.6f, 1.0f, 0.3f});
    surfaces.verticalSurfaceMaterial_ =
        Material::Make("Unlit/Transparent", {1.0f, 0.5f, 0.0f, 0.3f});
    surfaces.statusText_ = surfaceStatus;
    surfaces.SetEnabled(false);
    auto& points = root.AddChild("World Points").AddComponent<WorldPointsRenderer>();
    points.SetEnabled(false);

    const Ref<MeshVisualizer> meshRef = meshVisualizer;
    const Ref<SurfaceVisualizer> surfacesRef = surfaces;
    const Ref<WorldPointsRenderer> pointsRef = points;
    const Ref<SceneObject> diagnosticsRef = diagnostics;
    StoryMenu::AddItem(canvas, "DiagnosticsButton", kDiagnostics, language).onPress.Add([=] {
        const bool on = !diagnosticsRef->ShownSelf();
        diagnosticsRef->SetShown(on);
        meshRef->SetEnabled(on);
        surfacesRef->SetEnabled(on);
        pointsRef->SetEnabled(on);
    });
}

}  // namespace wf
