#include "web/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "app/SceneIndex.h"
#include "ar/XREngine.h"
#include "backends/ContentResources.h"
#include "backends/DiskFileSystem.h"
#include "backends/FilePreferences.h"
#include "backends/PointerInput.h"
#include "backends/SimulatedAREngine.h"
#include "backends/SimulatedClock.h"
#include "catalogue/ScreenAddress.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/CameraFeed.h"
#include "platform/Dropdown.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "render/GlRenderer.h"
#include "scenes/AppStart.h"
#include "scenes/SceneReport.h"
#include "web/WebAccessibility.h"
#include "web/WebPhone.h"
#include "web/devices/WebAddressBar.h"
#include "web/devices/WebAudioOutput.h"
#include "web/devices/WebCamera.h"
#include "web/devices/WebCompass.h"
#include "web/devices/WebContentFetch.h"
#include "web/devices/WebGallery.h"
#include "web/devices/WebLinkOpener.h"
#include "web/devices/WebLocale.h"
#include "web/devices/WebLocation.h"
#include "web/devices/WebOrientationEngine.h"
#include "web/devices/WebScreen.h"
#include "web/devices/WebStorage.h"
#include "web/devices/WebXREngine.h"

extern "C" {
// web/js/host.js
void wf_js_host_first_frame();
void wf_js_host_notice(const char* kind, const char* text);
void wf_js_host_metrics(float* out);
}

namespace wf {

namespace {

// Where the app keeps what outlives a visit: the browser's storage is mounted here.
constexpr const char* kDevice = WebStorage::kRoot;
constexpr const char* kContent = "/content";
// Also the length of the first step in Start and of an XR frame that has no earlier one to measure
// from.
constexpr double kManualFrame = 1.0 / 30.0;

// The camera picture behind the scene: the phone's camera while it gives pictures, else
// the simulated engine's drawn room (a refused camera still shows where the ground is).
class CameraPicture : public CameraFeed {
  public:
    // Keeps references only; both sources are members of Parts declared before the picture, so
    // they outlive it.
    CameraPicture(WebCamera& camera, SimulatedAREngine& simulated)
        : camera_(camera), simulated_(simulated) {}
    // The choice is made anew on each call, so nobody has to announce a change. The camera gives
    // null unless it is granted, and also between the grant and its first copied frame; the drawn
    // room fills both gaps.
    PicturePtr CurrentPicture() const override {
        if (PicturePtr picture = camera_.CurrentPicture()) {
            return picture;
        }
        return simulated_.CurrentPicture();
    }

  private:
    WebCamera& camera_;
    SimulatedAREngine& simulated_;
};

// Converts a box from engine pixels, with y growing upwards, to CSS pixels from the canvas's top
// left. With a 1080x1920 screen on a 360x640 canvas the scale is 1/3, so a box from (90, 1500) to
// (390, 1800) becomes x 30, y 40, w 100, h 100.
Json ControlRecord(SceneObject& object, const UiBox& box, const char* kind, std::string text,
                   glm::vec2 screen, glm::vec2 css) {
    Json v = Json::object();
    v["path"] = object.Path();
    v["kind"] = kind;
    v["text"] = std::move(text);
    const glm::vec2 scale = css / screen;
    v["x"] = box.min.x * scale.x;
    // The box's upper edge is its max.y, so the distance from the top is measured from there:
    // (1920 - 1800) / 3 = 40.
    v["y"] = (screen.y - box.max.y) * scale.y;
    v["w"] = box.Width() * scale.x;
    v["h"] = box.Height() * scale.y;
    return v;
}

// The layout's unit and safe area from the page: the canvas's pixels per CSS pixel and
// the safe area's insets.
void FollowPage(UiLayout& layout, Engine& engine) {
    float metrics[5] = {};
    wf_js_host_metrics(metrics);
    if (layout.SetCssUnit(metrics[0], {metrics[1], metrics[2], metrics[3], metrics[4]})) {
        engine.MarkPictureChanged();
    }
}

std::string LabelOf(SceneObject& object) {
    if (auto* label = object.GetComponent<TextLabel>()) {
        return label->Text();
    }
    for (const auto& child : object.Children()) {
        if (auto* label = child->GetComponent<TextLabel>();
            label != nullptr && child->ShownSelf()) {
            return label->Text();
        }
    }
    return {};
}

}  // namespace

struct WebApp::Parts {
    // First: it observes the writes of everything after it.
    WebStorage storage;
    std::unique_ptr<DiskFileSystem> files;
    std::unique_ptr<FilePreferences> prefs;
    ContentResources resources{kContent};
    SystemClock systemClock;
    SimulatedClock fixedClock;
    WebLocation location;
    WebCompass compass;
    WebCamera camera;
    WebScreen screen;
    WebLinkOpener links;
    WebContentFetch contentFetch;
    WebAddressBar addressBar;
    WebAudioOutput audio;
    WebLocale locale;
    std::unique_ptr<WebGallery> gallery;
    SimulatedAREngine simulatedAR;
    // The browser's AR, when it has immersive-ar (or the page asks for it).
    std::unique_ptr<WebXREngine> webXR;
    // The phone's orientation over its camera picture, where the browser may give it.
    std::unique_ptr<WebOrientationEngine> orientation;
    double lastXRFrame = -1.0;
    std::unique_ptr<CameraPicture> picture;
    std::unique_ptr<GlRenderer> renderer;
    // Filled by the start's first step, handed to StartApp by a later one.
    AppDefinition definition;
    std::unique_ptr<AppStart> app;
    Engine* engine = nullptr;  // the app's
    std::unique_ptr<WebAccessibility> a11y;
    std::unique_ptr<PointerInput> pointers;
    std::unique_ptr<WebPhone> phone;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    // The canvas size last shown.
    glm::ivec2 shownSize{0, 0};
};

WebApp::WebApp(WebOptions options)
    : options_(std::move(options)), parts_(std::make_unique<Parts>()) {}

WebApp::~WebApp() {
    parts_->pointers.reset();
    parts_->phone.reset();
    parts_->app.reset();  // takes the renderer off the engine before the engine goes
    parts_->engine = nullptr;
    parts_->renderer.reset();
    if (parts_->context != 0) {
        emscripten_webgl_destroy_context(parts_->context);
    }
}

// Valid only once Start has made the engine; before that the pointer is null.
Engine& WebApp::GetEngine() {
    return *parts_->engine;
}

bool WebApp::OpenCanvas() {
    Parts& p = *parts_;
    // The page (loader.js) has made the canvas's context already, with these attributes (it
    // keeps its own copy of them): this takes that one over.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // RGBA, as the renderer's frame, so that the frame is resolved straight into the canvas
    // (the frame is opaque: the page behind never shows).
    attributes.alpha = EM_TRUE;
    attributes.depth = EM_FALSE;  // the renderer draws into its own framebuffers
    attributes.antialias = EM_FALSE;
    // Not kept after each frame is shown (keeping it costs the browser a copy of the frame
    // each time): a frame that changed nothing is not drawn, and the canvas shows the last
    // one until the next draw, which covers the whole of it.
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    p.context = emscripten_webgl_create_context("#canvas", &attributes);
    if (p.context <= 0) {
        wf_js_host_notice("webgl", "");
        std::fprintf(stderr, "[error] This browser gives no WebGL2 context to the canvas\n");
        return false;
    }
    emscripten_webgl_make_context_current(p.context);
    // Lets the browser build the renderer's programs on threads of its own while it
    // compiles the others (the renderer asks their status only once all are started).
    emscripten_webgl_enable_extension(p.context, "KHR_parallel_shader_compile");
    return true;
}

Services WebApp::DeviceServices() {
    Parts& p = *parts_;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(std::string(kDevice) + "/cache", ec);
    fs::create_directories(std::string(kDevice) + "/pictures", ec);
    p.files = std::make_unique<DiskFileSystem>(std::string(kDevice) + "/cache");
    p.prefs = std::make_unique<FilePreferences>(std::string(kDevice) + "/preferences.json");
    p.gallery = std::make_unique<WebGallery>(std::string(kDevice) + "/pictures");

    Services services;
    services.files = p.files.get();
    services.preferences = p.prefs.get();
    services.resources = &p.resources;
    services.location = &p.location;
    services.compass = &p.compass;
    services.links = &p.links;
    services.permissions = &p.camera;
    services.screen = &p.screen;
    services.gallery = p.gallery.get();
    services.audio = &p.audio;
    services.locale = &p.locale;
    if (!options_.clock.empty()) {
        LocalDateTime when;
        if (ParseIsoDateTime(options_.clock, when)) {
            p.fixedClock.Set(when);
            services.clock = &p.fixedClock;
        } else {
            std::fprintf(stderr, "[warning] clock=%s is not a time; the phone's clock is used\n",
                         options_.clock.c_str());
        }
    }
    if (services.clock == nullptr) {
        services.clock = &p.systemClock;
    }
    return services;
}

bool WebApp::Start() {
    Parts& p = *parts_;
    if (!OpenCanvas()) {
        return false;
    }
    AppDefinition& app = p.definition;
    app.services = DeviceServices();
    app.logSink = [](const LogEntry& e) {
        const char* level = e.level == LogLevel::Error     ? "error"
                            : e.level == LogLevel::Warning ? "warning"
                                                           : "info";
        std::printf("[%s] %s\n", level, e.message.c_str());
    };
    app.preferencesProblem = p.prefs->Problem();
    app.contentRoot = kContent;

    MakeAREngines();
    app.arEngine = PreferredAREngine();
    app.attachAR.push_back([&p](Engine& engine) { p.simulatedAR.AttachReplay(engine); });
    if (p.webXR) {
        app.attachAR.push_back([&p](Engine& engine) { p.webXR->Attach(engine); });
    }
    if (p.orientation) {
        app.attachAR.push_back([&p](Engine& engine) { p.orientation->Attach(engine); });
    }
    p.picture = std::make_unique<CameraPicture>(p.camera, p.simulatedAR);
    app.cameraFeed = p.picture.get();
    app.contentFetch = &p.contentFetch;
    app.addressBar = &p.addressBar;
    return true;
}

bool WebApp::MakeRenderer() {
    Parts& p = *parts_;
    try {
        emscripten_webgl_make_context_current(p.context);
        // Its programs are checked in a later step: the browser builds them meanwhile.
        p.renderer = std::make_unique<GlRenderer>(nullptr, GlRenderer::ProgramCheck::Later);
        p.renderer->SetInterfaceAtPresent(true);  // onto the canvas, over the scene
    } catch (const std::exception& e) {
        wf_js_host_notice("webgl", e.what());
        std::fprintf(stderr, "[error] %s\n", e.what());
        return false;
    }
    return true;
}

bool WebApp::FinishRenderer() {
    try {
        emscripten_webgl_make_context_current(parts_->context);
        parts_->renderer->FinishPrograms();
    } catch (const std::exception& e) {
        wf_js_host_notice("webgl", e.what());
        std::fprintf(stderr, "[error] %s\n", e.what());
        return false;
    }
    return true;
}

bool WebApp::Ready() const {
    return parts_->pointers != nullptr;  // the last of what StartEngine makes
}

void WebApp::StartEngine() {
    Parts& p = *parts_;
    AppDefinition& app = p.definition;
    GlRenderer* renderer = p.renderer.get();
    app.renderer = renderer;
    // Drawn through the start's DrawFrame: by Present when the picture changed, and by
    // every XR frame.
    app.attachRenderer = [renderer](Engine& engine) { renderer->Attach(engine, false); };
    app.detachRenderer = [renderer](Engine&) { renderer->Detach(); };

    p.app = StartApp(std::move(app));
    p.engine = &p.app->GetEngine();
    Engine& engine = *p.engine;
    p.a11y = std::make_unique<WebAccessibility>(engine);
    StartPhone();
    p.pointers = std::make_unique<PointerInput>(engine, p.renderer->Layout());

    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    engine.Touches().screenSize = options_.screen.x > 0
                                      ? glm::vec2(options_.screen)
                                      : glm::vec2(std::max(width, 1), std::max(height, 1));
    engine.LoadScene(kStartSceneIndex);
}

bool WebApp::ContinueStart() {
    // The start scene is drawn at once, without waiting for a touch.
    switch (startStep_) {
        case StartStep::Renderer:
            startStep_ = MakeRenderer() ? StartStep::App : StartStep::Failed;
            break;
        case StartStep::App:
            StartEngine();
            startStep_ = StartStep::Scene;
            break;
        case StartStep::Scene:
            parts_->engine->BuildAskedScene();
            startStep_ = StartStep::Programs;
            break;
        case StartStep::Programs:
            startStep_ = FinishRenderer() ? StartStep::FirstFrame : StartStep::Failed;
            break;
        case StartStep::FirstFrame:
            StepEngine(kManualFrame);
            startStep_ = StartStep::Draw;
            break;
        case StartStep::Draw:
            startStep_ = DrawChanged() ? StartStep::Show : StartStep::Done;
            break;
        case StartStep::Show:
            Show();
            startStep_ = StartStep::Mirror;
            break;
        case StartStep::Mirror:
            MirrorShown();
            startStep_ = StartStep::Done;
            break;
        case StartStep::Done:
        case StartStep::Failed:
            break;
    }
    return startStep_ != StartStep::Done && startStep_ != StartStep::Failed;
}

void WebApp::MakeAREngines() {
    Parts& p = *parts_;
    p.simulatedAR.LoadBuiltIn();
    if (options_.ar == "webxr" || (options_.ar == "auto" && WebXREngine::BrowserSupportsAR())) {
        p.webXR = std::make_unique<WebXREngine>();
        // While a session runs the browser draws its camera picture behind the frame.
        p.webXR->SetSessionHandler([this](bool running) {
            Parts& q = *parts_;
            q.renderer->SetTransparentBackdrop(running);
            q.engine->MarkPictureChanged();  // the backdrop comes and goes
            Wake();
            q.lastXRFrame = -1.0;
            q.phone->ARSession(running);
            if (running) {
                q.camera.Stop();  // the session owns the phone's camera now
            } else if (Camera* camera = Camera::Main(*q.engine)) {
                camera->SetDeviceProjection(std::nullopt);
            }
        });
        // Each XR frame is one engine frame, drawn into the session's layer.
        p.webXR->SetFrameHandler([this](const WebXREngine::Frame& f) { XRFrame(f); });
    }
    if (options_.ar == "orientation" || options_.ar == "auto") {
        p.orientation = std::make_unique<WebOrientationEngine>(p.camera);
    }
}

void WebApp::XRFrame(const WebXREngine::Frame& f) {
    Parts& p = *parts_;
    p.engine->Touches().screenSize =
        glm::vec2(std::max(f.viewport.z, 1), std::max(f.viewport.w, 1));
    FollowPage(p.renderer->Layout(), *p.engine);
    double seconds = kManualFrame;
    if (!options_.manualSteps && p.lastXRFrame >= 0.0) {
        seconds = std::clamp((f.time - p.lastXRFrame) / 1000.0, 0.001, 0.1);
    }
    p.lastXRFrame = f.time;
    // The view's own projection, so that what is drawn and where taps land match the
    // camera picture the browser composites.
    if (Camera* camera = Camera::Main(*p.engine)) {
        camera->SetDeviceProjection(f.projection);
    }
    p.pointers->BeforeFrame();
    p.engine->Step(seconds);
    p.phone->AfterFrame();
    p.storage.SyncIfDirty();
    emscripten_webgl_make_context_current(p.context);
    // Every XR frame is drawn: the session's layer is new each frame.
    p.app->DrawFrame(true);
    p.renderer->PresentInto(f.framebuffer, f.viewport);
}

void WebApp::GoTo(const std::string& address) {
    Engine& engine = *parts_->engine;
    // As a touch would: in the next frame's input, on the screen that frame shows.
    engine.QueueInput([&engine, address] {
        if (auto* screen = engine.FindFirst<ScreenAddress>()) {
            screen->GoTo(address);
        }
    });
}

// The one place the story's AR engine is chosen, before every engine frame: the browser's
// WebXR where it offers immersive AR, else the phone's orientation over its camera
// picture, else the simulated engine's drawn room. While the story scene runs the engine
// changes only when the one in use has failed (the browser refused AR; the orientation or
// the camera was refused or never came), never to a better one in the middle of a story.
XREngine* WebApp::PreferredAREngine() {
    Parts& p = *parts_;
    if (p.webXR && p.webXR->GetState() != WebXREngine::State::Failed) {
        return p.webXR.get();
    }
    if (p.orientation && WebOrientationEngine::BrowserMayTrack() && !p.camera.IsRefused()) {
        return p.orientation.get();
    }
    return &p.simulatedAR;
}

void WebApp::ChooseAREngine() {
    Parts& p = *parts_;
    Engine& engine = *p.engine;
    XREngine* chosen = PreferredAREngine();
    XREngine* current = engine.FindService<XREngine>();
    if (chosen == current) {
        return;
    }
    const bool inStory = engine.CurrentSceneIndex() == kStorySceneIndex;
    if (inStory && current == &p.simulatedAR) {
        return;  // the drawn room never fails
    }
    if (inStory) {
        const char* what = current == p.webXR.get() ? "AR could not start in this browser"
                                                    : "The phone's orientation is not available";
        engine.GetLog().Warning(std::string(what) +
                                (chosen == &p.simulatedAR
                                     ? "; the story is shown over a drawn room"
                                     : "; the story turns with the phone over the camera picture"));
    }
    // A fallback on purpose: the engine in use has failed, or a better one came before
    // the story began.
    engine.ReplaceService<XREngine>(chosen);
    if (inStory) {
        // The scene's AR components keep the engine they started with: the scene starts
        // again, so that its camera is set up with the new one where the scene puts it.
        engine.LoadScene(engine.CurrentSceneIndex());
    }
}

void WebApp::StepEngine(double seconds) {
    Parts& p = *parts_;
    ChooseAREngine();
    if (options_.screen.x <= 0) {
        int width = 0;
        int height = 0;
        emscripten_get_canvas_element_size("#canvas", &width, &height);
        if (width > 0 && height > 0) {
            p.engine->Touches().screenSize = glm::vec2(width, height);
        }
    }
    FollowPage(p.renderer->Layout(), *p.engine);
    p.pointers->BeforeFrame();
    p.engine->Step(seconds);
    p.phone->AfterFrame();
    p.storage.SyncIfDirty();
}

void WebApp::StartPhone() {
    Parts& p = *parts_;
    p.phone = std::make_unique<WebPhone>(*p.engine,
                                         WebPhone::Devices{p.camera, p.compass, p.screen, p.audio},
                                         [this](double seconds) { StepFor(seconds); });
}

void WebApp::StepFor(double seconds) {
    Parts& p = *parts_;
    if (p.webXR && p.webXR->SessionRunning()) {
        return;  // the session's frames drive the app
    }
    // Frames of catching up are not drawn: the next shown frame is.
    for (double left = seconds; left > 1e-6; left -= WebPhone::kCatchUpStep) {
        StepEngine(std::min(left, WebPhone::kCatchUpStep));
    }
}

void WebApp::PageShown(bool shown) {
    parts_->phone->PageShown(shown);
    // The phone caught up with the time the page was away; the loop does not again.
    pacer_.Restart();
}

void WebApp::BackgroundTick() {
    parts_->phone->BackgroundTick();
}

void WebApp::MediaAction(int action) {
    if (action >= 0 && action <= static_cast<int>(WebPhone::Action::SeekBackward)) {
        parts_->phone->MediaAction(static_cast<WebPhone::Action>(action));
    }
}

void WebApp::Present() {
    if (DrawChanged()) {
        Show();
        MirrorShown();
    }
}

bool WebApp::DrawChanged() {
    Parts& p = *parts_;
    emscripten_webgl_make_context_current(p.context);
    // A frame that changed nothing is not drawn, nor shown again: the canvas keeps it.
    const bool draw = p.app->DrawFrame();
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (!draw && p.shownSize == glm::ivec2(width, height)) {
        return false;
    }
    p.shownSize = {width, height};
    return true;
}

void WebApp::Show() {
    Parts& p = *parts_;
    emscripten_webgl_make_context_current(p.context);
    p.renderer->Present(p.shownSize);
}

void WebApp::MirrorShown() {
    parts_->a11y->Mirror(parts_->renderer->Layout());
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        wf_js_host_first_frame();
    }
}

void WebApp::AnimationFrame(double now) {
    Parts& p = *parts_;
    if (p.webXR && p.webXR->SessionRunning()) {
        return;  // the session's frames drive the app
    }
    if (!options_.manualSteps) {
        // Up to the whole sleep after an idle frame, so that what waited comes due on time;
        // a running page in the background gets no frames, and coming back is no jump.
        StepEngine(pacer_.StepAt(now / 1000.0));
    }
    Present();
    pacer_.AfterFrame(*p.engine, now / 1000.0);
}

double WebApp::WaitFrom(double now) const {
    if (options_.manualSteps || (parts_->webXR && parts_->webXR->SessionRunning())) {
        return std::numeric_limits<double>::infinity();
    }
    return pacer_.WaitFrom(now / 1000.0) * 1000.0;
}

bool WebApp::FollowsCamera() const {
    return parts_->engine->GetTime().timeScale > 0.0f;
}

// Frames before the last are stepped but not rendered. A count of zero or less only presents.
void WebApp::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        StepEngine(kManualFrame);
    }
    Present();
}

// The inverse of the conversion in ControlRecord: CSS pixels from the top left to engine pixels
// from the bottom left. On a 400x800 canvas with a 1080x1920 screen, (100, 200) becomes (270,
// 1440). The minimum of 1 avoids dividing by a canvas with no size.
glm::vec2 WebApp::ToScreen(double cssX, double cssY) const {
    double cssWidth = 1.0;
    double cssHeight = 1.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const glm::vec2 screen = parts_->engine->Touches().screenSize;
    const float x = static_cast<float>(cssX / std::max(cssWidth, 1.0)) * screen.x;
    const float y = static_cast<float>(1.0 - cssY / std::max(cssHeight, 1.0)) * screen.y;
    return {x, y};
}

// Kinds are 0 down, 1 move and 2 up; any other number cancels the pointer, and its position is
// then ignored.
void WebApp::Pointer(int kind, int pointer, double x, double y) {
    PointerInput& input = *parts_->pointers;
    const glm::vec2 at = ToScreen(x, y);
    switch (kind) {
        case 0:
            input.Down(pointer, at);
            break;
        case 1:
            input.Move(pointer, at);
            break;
        case 2:
            input.Up(pointer, at);
            break;
        default:
            input.Cancel(pointer);
            break;
    }
}

std::string WebApp::Controls() {
    Parts& p = *parts_;
    double cssWidth = 1.0;
    double cssHeight = 1.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const glm::vec2 css(static_cast<float>(cssWidth), static_cast<float>(cssHeight));
    UiLayout& layout = p.renderer->Layout();
    const glm::vec2 screen = layout.ScreenSize();
    Json list = Json::array();
    for (const UiLayout::Node& node : layout.Nodes()) {
        SceneObject& object = *node.object;
        const UiBox shown = node.box.Intersect(node.clip);
        if (shown.Empty()) {
            continue;
        }
        Json record;
        if (object.GetComponent<Button>() != nullptr) {
            record = ControlRecord(object, shown, "button", LabelOf(object), screen, css);
        } else if (auto* dropdown = object.GetComponent<Dropdown>()) {
            record =
                ControlRecord(object, shown, "dropdown", dropdown->SelectedText(), screen, css);
        } else {
            continue;
        }
        // Partly scrolled out of its list, or partly off the screen.
        if (shown.min != node.box.min || shown.max != node.box.max) {
            record["cut"] = true;
        }
        list.push_back(std::move(record));
    }
    if (Dropdown* open = layout.OpenedDropdown()) {
        const auto entries = layout.DropdownEntries();
        for (size_t i = 0; i < entries.size() && i < open->options.size(); ++i) {
            Json entry =
                ControlRecord(open->Owner(), entries[i], "entry", open->options[i], screen, css);
            entry["index"] = i;
            list.push_back(entry);
        }
    }
    return list.dump();
}

std::string WebApp::Dump(const std::string& request) {
    // "what ARGUMENT", the argument in double quotes when it has spaces, as in run scripts.
    const size_t space = request.find(' ');
    const std::string what = request.substr(0, space);
    std::string argument = space == std::string::npos ? "" : request.substr(space + 1);
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
        argument = argument.substr(1, argument.size() - 2);
    }
    Json error = Json::object();
    try {
        std::optional<Json> v = DumpScene(what, argument);
        if (!v) {
            v = DumpPage(what, argument);
        }
        if (v) {
            return v->dump();
        }
        error["error"] = "no dump \"" + request + "\"";
    } catch (const std::exception& e) {
        error["error"] = e.what();
    }
    return error.dump();
}

std::optional<Json> WebApp::DumpScene(const std::string& what, const std::string& argument) {
    Engine& engine = *parts_->engine;
    auto object = [&]() -> SceneObject& {
        SceneObject* found = engine.FindObject(argument);
        if (found == nullptr) {
            throw PlatformError("there is no object \"" + argument + "\"");
        }
        return *found;
    };
    if (what == "scene") {
        return engine.CurrentSceneName();
    }
    if (what == "cards") {
        return report::Cards(object());
    }
    if (what == "transform") {
        return report::Transform(object());
    }
    if (what == "shown") {
        return object().ShownInHierarchy();
    }
    if (what == "text") {
        auto* label = object().GetComponent<TextLabel>();
        return label != nullptr ? Json(label->Text()) : Json();
    }
    using Report = Json (*)(Engine&);
    static const std::pair<const char*, Report> kReports[] = {
        {"loading", report::Loading},     {"story", report::Story},
        {"ground", report::Ground},       {"lighting", report::Lighting},
        {"subtitles", report::Subtitles}, {"audio", report::Audio},
    };
    for (const auto& [name, make] : kReports) {
        if (what == name) {
            return make(engine);
        }
    }
    return std::nullopt;
}

std::optional<Json> WebApp::DumpPage(const std::string& what, const std::string& argument) {
    Parts& p = *parts_;
    Json v = Json::object();
    if (what == "texts") {
        return TextsOnScreen();
    }
    if (what == "frames") {
        // The frames drawn so far, and whether the page runs frames at the display's
        // pace now (it rests otherwise).
        v["drawn"] = p.app->FramesDrawn();
        v["running"] = pacer_.Running();
    } else if (what == "storage") {
        // Whether what the app wrote is still being copied to the browser's storage
        // (a reload before the copy ends loses the last writes).
        v["dirty"] = p.storage.Dirty();
        v["syncing"] = p.storage.Syncing();
    } else if (what == "gallery") {
        // A page keeps no album: each picture is offered to the user and removed, so
        // this lists the pictures saved during this visit.
        v = Json::array();
        for (const std::string& path : p.gallery->SavedFiles()) {
            v.push_back(std::filesystem::path(path).filename().string());
        }
    } else if (what == "sound") {
        v["audible"] = p.audio.Audible();
        v["playing"] = Json(p.audio.PlayingClips());
    } else if (what == "file") {
        if (argument.empty() || argument.find('/') != std::string::npos || argument == "." ||
            argument == "..") {
            throw PlatformError("\"" + argument + "\" is not a file of the cache folder");
        }
        return p.files->ReadText(p.files->CachePath() + "/" + argument);
    } else if (what == "pref") {
        return p.prefs->GetString(argument);
    } else {
        return std::nullopt;
    }
    return v;
}

Json WebApp::TextsOnScreen() const {
    // The texts on screen with their size in CSS pixels, as the renderer draws them.
    const UiLayout& layout = parts_->renderer->Layout();
    double cssWidth = 1.0;
    double cssHeight = 1.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const float perPixel = static_cast<float>(cssHeight) / layout.ScreenSize().y;
    Json v = Json::array();
    for (const UiLayout::Node& node : layout.Nodes()) {
        const auto* label = node.object->GetComponent<TextLabel>();
        if (label == nullptr || !label->IsActive() || label->Text().empty() ||
            node.box.Intersect(node.clip).Empty() || !node.object->ShownInHierarchy()) {
            continue;
        }
        Json t = Json::object();
        t["path"] = node.object->Path();
        t["text"] = label->Text();
        t["size"] =
            layout.FontPixels(node.rect != nullptr ? node.rect->fontSize : 30.0f) * perPixel;
        v.push_back(t);
    }
    return v;
}

}  // namespace wf
