#include "desktop/Preview.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SceneIndex.h"
#include "backends/DesktopFolders.h"
#include "render/GlRenderer.h"
#include "backends/PointerInput.h"
#include "backends/RenderImage.h"
#include "desktop/devices/SdlAudioOutput.h"
#include "backends/SimulatedAREngine.h"
#include "desktop/DeviceHost.h"
#include "platform/CameraFeed.h"
#include "platform/FramePacer.h"
#include "platform/PlatformError.h"
#include "platform/Rotation.h"
#include "platform/UiRect.h"

#if defined(__SANITIZE_ADDRESS__)
#define WF_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WF_LEAK_CHECKED 1
#endif
#endif
#if defined(WF_LEAK_CHECKED)
#include <dlfcn.h>
#include <link.h>
#endif

namespace wf::host {

namespace {

#if defined(WF_LEAK_CHECKED)
// The leak checker reports at exit, after SDL has unloaded the GL driver and the sound
// and D-Bus libraries it opened; what those keep until the end then has no library name,
// and no suppression (tests/lsan-mesa.supp) can match it. So under the checker every
// library stays mapped to the end.
void KeepLibrariesForLeakReport() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            }
            return 0;
        },
        &names);
    for (const std::string& name : names) {
        ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
#else
void KeepLibrariesForLeakReport() {}
#endif

// The window shows the phone's screen scaled down to fit a desktop.
constexpr int kWindowWidth = 405;
constexpr int kWindowHeight = 720;
// How often a position from gpsd or a track is looked at while nothing else runs.
constexpr double kDevicePollSeconds = 0.5;

class SdlSession {
  public:
    SdlSession() { ok_ = SDL_Init(SDL_INIT_VIDEO) == 0; }
    ~SdlSession() {
        KeepLibrariesForLeakReport();
        if (context_ != nullptr)
            SDL_GL_DeleteContext(context_);
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    bool Open() {
        if (!ok_)
            return false;
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow(
            "Way Fable", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
            kWindowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_ == nullptr)
            return false;
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr)
            return false;
        SDL_GL_SetSwapInterval(1);
        return true;
    }
    SDL_Window* Window() const { return window_; }

  private:
    bool ok_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// The simulated phone as the user holds it: the AR recording's camera pose, moved and
// turned by the keys and the right mouse button on top of what was recorded.
// The recording plus the keys' and mouse's moves; its camera picture is drawn from the
// moved pose, so the view follows the phone.
class HeldPhone : public XREngine, public CameraFeed {
  public:
    // The recording it is held over; given at each start of the app, before it is used.
    void Hold(SimulatedAREngine& recording) { recording_ = &recording; }

    PicturePtr CurrentPicture() const override { return recording_->PictureFrom(GetCameraPose()); }

    // Moves along the phone's own horizontal heading (x right, z forward) and up (y).
    void Move(glm::vec3 local) {
        const glm::quat heading = glm::angleAxis(glm::radians(Yaw()), glm::vec3(0, 1, 0));
        offset_ += heading * glm::vec3(local.x, 0.0f, local.z) + glm::vec3(0.0f, local.y, 0.0f);
    }
    void Turn(float yawDegrees, float pitchDegrees) {
        yaw_ += yawDegrees;
        pitch_ = std::clamp(pitch_ + pitchDegrees, -80.0f, 80.0f);
    }
    void Reset() {
        offset_ = glm::vec3(0.0f);
        yaw_ = pitch_ = 0.0f;
    }

    bool IsDisabled() const override { return recording_->IsDisabled(); }
    XRCapabilities GetCapabilities() const override { return recording_->GetCapabilities(); }
    int64_t GetActiveSurface() const override { return recording_->GetActiveSurface(); }
    XRSurface GetSurface(int64_t id) const override { return recording_->GetSurface(id); }
    std::vector<XRWorldPoint> GetWorldPoints() const override {
        return recording_->GetWorldPoints();
    }
    void SetupCamera(Camera* camera, const glm::vec3& position, const glm::quat& rotation,
                     float scale) override {
        recording_->SetupCamera(camera, position, rotation, scale);
    }
    XRPose GetCameraPose() const override {
        XRPose pose = recording_->GetCameraPose();
        const glm::quat yaw = glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0));
        const glm::quat pitch = glm::angleAxis(glm::radians(pitch_), glm::vec3(1, 0, 0));
        pose.position += offset_;
        pose.rotation = glm::normalize(yaw * pose.rotation * pitch);
        return pose;
    }
    XRLightEstimate GetLightEstimate() const override { return recording_->GetLightEstimate(); }
    void SetDetectionImages(std::map<std::string, XRDetectionImage> images) override {
        recording_->SetDetectionImages(std::move(images));
    }
    std::vector<XRDetectedImageTarget> GetDetectedTargets() const override {
        return recording_->GetDetectedTargets();
    }

  private:
    float Yaw() const { return QuatToEuler(GetCameraPose().rotation).y; }

    SimulatedAREngine* recording_ = nullptr;
    glm::vec3 offset_{0.0f};
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
};

// What each key does to the held phone: a step of 10 cm or a turn of 5 degrees.
bool PhoneKey(HeldPhone& phone, SDL_Keycode key) {
    constexpr float kStep = 0.1f;
    constexpr float kTurn = 5.0f;
    switch (key) {
        case SDLK_w:
        case SDLK_UP:
            phone.Move({0, 0, kStep});
            return true;
        case SDLK_s:
        case SDLK_DOWN:
            phone.Move({0, 0, -kStep});
            return true;
        case SDLK_a:
        case SDLK_LEFT:
            phone.Move({-kStep, 0, 0});
            return true;
        case SDLK_d:
        case SDLK_RIGHT:
            phone.Move({kStep, 0, 0});
            return true;
        case SDLK_PAGEUP:
            phone.Move({0, kStep, 0});
            return true;
        case SDLK_PAGEDOWN:
            phone.Move({0, -kStep, 0});
            return true;
        case SDLK_q:
            phone.Turn(-kTurn, 0);
            return true;
        case SDLK_e:
            phone.Turn(kTurn, 0);
            return true;
        case SDLK_r:
            phone.Turn(0, -kTurn);
            return true;
        case SDLK_f:
            phone.Turn(0, kTurn);
            return true;
        case SDLK_0:
            phone.Reset();
            return true;
        default:
            return false;
    }
}

// Saves the window's picture into the album; says where it went, or why it could not
// be saved (a full or read-only pictures folder is no reason to end the preview).
void SaveShot(const Picture& frame, const std::string& picturesRoot) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(picturesRoot) / "DCIM" / "Way Fable";
    try {
        std::error_code ec;
        for (int n = 1; n < 1000000; ++n) {
            const fs::path file = folder / ("Preview_" + std::to_string(n) + ".png");
            if (!fs::exists(file, ec)) {
                RenderImage::WritePng(frame, file.string());
                std::fprintf(stderr, "saved %s\n", file.string().c_str());
                return;
            }
        }
        throw PlatformError("no free picture name in \"" + folder.string() + "\"");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable preview: the picture could not be saved: %s\n", e.what());
    }
}

// The phone's folders as the options ask for them; false (after saying why) when they
// cannot be used.
bool ResolveFolders(const PreviewOptions& options, DeviceFolders& folders) {
    namespace fs = std::filesystem;
    if (!options.device.empty()) {
        std::error_code ec;
        fs::create_directories(options.device, ec);
        if (ec || !fs::is_directory(options.device)) {
            std::fprintf(stderr, "wayfable preview: cannot use \"%s\" as the phone's folder: %s\n",
                         options.device.c_str(), ec ? ec.message().c_str() : "it is not a folder");
            return false;
        }
        folders = {options.device + "/cache", options.device + "/preferences.json",
                   options.device + "/pictures"};
    } else {
        try {
            const DesktopFolders desktop =
                DesktopFolders::Resolve(DesktopFolders::ProcessEnvironment(), {});
            folders = {desktop.cache, desktop.preferences, desktop.pictures};
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wayfable preview: %s\n", e.what());
            return false;
        }
    }
    if (!options.cache.empty())
        folders.cache = options.cache;
    if (!options.preferences.empty())
        folders.preferences = options.preferences;
    if (!options.pictures.empty())
        folders.pictures = options.pictures;
    return true;
}

// The phone's position from gpsd or a track, as the options ask; false (after saying why)
// when neither can be used.
bool ChooseLocation(DeviceHost& host, const PreviewOptions& options) {
    try {
        if (!options.gps.empty()) {
            if (options.gps != "gpsd" && options.gps.rfind("gpsd=", 0) != 0) {
                std::fprintf(stderr, "wayfable preview: --gps takes gpsd or gpsd=HOST:PORT\n");
                return false;
            }
            host.UseGpsd(options.gps == "gpsd" ? std::string() : options.gps.substr(5));
        }
        if (!options.track.empty()) {
            host.UseTrack(options.track);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable preview: %s\n", e.what());
        return false;
    }
    return true;
}

// The window's side of a running preview: its events go to the finger and the held phone,
// its frames are paced as a phone's page paces them, and it shows the app's picture.
class PreviewWindow {
  public:
    PreviewWindow(SDL_Window* window, DeviceHost& host, GlRenderer& renderer, HeldPhone& phone,
                  const PreviewOptions& options)
        : window_(window),
          host_(host),
          engine_(host.GetEngine()),
          renderer_(renderer),
          phone_(phone),
          options_(options),
          finger_(engine_, renderer.Layout()) {
        engine_.Touches().screenSize = glm::vec2(options.screen);
        pacer_.SetPace(1.0 / 60.0);
        // Scripted frames (--frames) run one after the other, as the run asked.
        pacer_.SetAlwaysRunning(options.frames > 0);
        // A position from gpsd or a track comes without an event of the window.
        if (!options.gps.empty() || !options.track.empty()) {
            pacer_.SetLongestSleep(kDevicePollSeconds);
        }
    }

    // Runs until the window is closed or the frames asked for are done; the exit status.
    //
    // The window idles as a phone's page does: frames at the display's pace while
    // something runs, otherwise a sleep until the next thing comes due or an event comes;
    // a frame that changed nothing is not drawn.
    int Run() {
        for (int frame = 0; running_;) {
            TakeEvents();
            const double now = Now();
            if (!running_ || !pacer_.Due(now)) {
                continue;
            }
            Frame(now);
            ++frame;
            if (options_.frames > 0 && frame >= options_.frames) {
                running_ = false;
                return SaveScreenshot();
            }
        }
        return 0;
    }

  private:
    double Now() const {
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }

    // Waits for events as long as the pacer lets the window sleep, and handles them.
    void TakeEvents() {
        SDL_Event event;
        const double wait = pacer_.WaitFrom(Now());
        bool have = false;
        if (wait <= 0.0) {
            have = SDL_PollEvent(&event) != 0;
        } else if (!std::isfinite(wait)) {
            have = SDL_WaitEvent(&event) != 0;
        } else {
            const double ms = std::min(std::ceil(wait * 1000.0), 3600.0 * 1000.0);
            have = SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0;
        }
        for (; have && running_; have = SDL_PollEvent(&event) != 0) {
            Handle(event);
        }
    }

    // One frame of the app, drawn when its picture changed, shown when drawn or when the
    // window's size changed.
    void Frame(double now) {
        finger_.BeforeFrame();
        host_.ReportLocationProblems();
        engine_.Step(pacer_.StepAt(now));
        const bool drawn = host_.App().DrawFrame();
        int dw = 0;
        int dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        if (drawn || shownSize_ != glm::ivec2(dw, dh)) {
            shownSize_ = {dw, dh};
            shown_ = renderer_.Present({dw, dh});
            SDL_GL_SwapWindow(window_);
        }
        pacer_.AfterFrame(engine_, now);
    }

    // Window points (top left) to drawable pixels (bottom left), then into the frame.
    glm::vec2 ToScreen(int x, int y) const {
        int w = 0;
        int h = 0;
        int dw = 0;
        int dh = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        const glm::vec2 px(
            static_cast<float>(x) * static_cast<float>(dw) / static_cast<float>(std::max(w, 1)),
            static_cast<float>(dh) - static_cast<float>(y) * static_cast<float>(dh) /
                                         static_cast<float>(std::max(h, 1)));
        const glm::vec2 screen = engine_.Touches().screenSize;
        return (px - shown_.min) / glm::max(shown_.max - shown_.min, glm::vec2(1.0f)) * screen;
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                running_ = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT)
                    finger_.Down(0, ToScreen(event.button.x, event.button.y));
                break;
            case SDL_MOUSEMOTION:
                if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
                    finger_.Move(0, ToScreen(event.motion.x, event.motion.y));
                } else if ((event.motion.state & SDL_BUTTON_RMASK) != 0) {
                    // A drag with the right button turns the phone.
                    phone_.Turn(static_cast<float>(event.motion.xrel) * 0.3f,
                                static_cast<float>(event.motion.yrel) * 0.3f);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT)
                    finger_.Up(0, ToScreen(event.button.x, event.button.y));
                break;
            case SDL_MOUSEWHEEL: {
                int mx = 0;
                int my = 0;
                SDL_GetMouseState(&mx, &my);
                if (UiRect* list = renderer_.Layout().ScrollerAt(ToScreen(mx, my))) {
                    renderer_.Layout().ScrollBy(*list, static_cast<float>(-event.wheel.y) * 60.0f);
                }
                break;
            }
            case SDL_KEYDOWN:
                Key(event.key.keysym.sym);
                break;
            case SDL_WINDOWEVENT:
                // Shown again, uncovered or resized: the window needs its picture.
                shownSize_ = glm::ivec2(0);
                break;
            default:
                break;
        }
        // Anything the window hears may change what it shows: a frame comes at once.
        pacer_.Wake();
    }

    void Key(SDL_Keycode key) {
        if (key == SDLK_ESCAPE) {
            running_ = false;
        } else if (key == SDLK_F12 || key == SDLK_p) {
            if (PicturePtr shot = renderer_.ReadFrame()) {
                SaveShot(*shot, host_.Folders().pictures);
            } else {
                std::fprintf(stderr, "wayfable preview: there is no frame to save\n");
            }
        } else if (key == SDLK_BACKSPACE) {
            engine_.LoadScene(kStartSceneIndex);
        } else {
            PhoneKey(phone_, key);
        }
    }

    // After the frames asked for: the picture they were asked for, or the run failed.
    int SaveScreenshot() {
        if (options_.screenshot.empty()) {
            return 0;
        }
        PicturePtr shot = renderer_.ReadFrame();
        try {
            if (!shot) {
                throw PlatformError("there is no frame to save");
            }
            RenderImage::WritePng(*shot, options_.screenshot);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wayfable preview: --screenshot %s: %s\n",
                         options_.screenshot.c_str(), e.what());
            return 1;
        }
        return 0;
    }

    SDL_Window* window_;
    DeviceHost& host_;
    Engine& engine_;
    GlRenderer& renderer_;
    HeldPhone& phone_;
    const PreviewOptions& options_;
    // The mouse is one finger, always pointer 0.
    PointerInput finger_;
    FramePacer pacer_;
    UiBox shown_{{0, 0}, {kWindowWidth, kWindowHeight}};
    glm::ivec2 shownSize_{0, 0};
    bool running_ = true;
};

constexpr const char* kPreviewHelp =
    "wayfable preview: the left mouse button is a finger (tap, drag, scroll); the wheel "
    "scrolls lists.\n"
    "  phone: W/S or Up/Down forward/back, A/D or Left/Right sideways, PageUp/PageDown "
    "up/down,\n"
    "         Q/E turn left/right, R/F tilt up/down, right-button drag turns, 0 puts it "
    "back\n"
    "  P or F12 saves the screen into the gallery, Backspace goes back to the start scene, "
    "Esc quits\n";

}  // namespace

int RunPreview(const PreviewOptions& options) {
    DeviceFolders folders;
    if (!ResolveFolders(options, folders)) {
        return 2;
    }
    std::fprintf(stderr, "wayfable preview: cache %s, preferences %s, pictures %s\n",
                 folders.cache.c_str(), folders.preferences.c_str(), folders.pictures.c_str());

    SdlSession sdl;
    if (!sdl.Open()) {
        std::fprintf(stderr, "wayfable preview: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    std::unique_ptr<GlRenderer> renderer;
    try {
        renderer = std::make_unique<GlRenderer>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable preview: %s\n", e.what());
        return 1;
    }
    // Made before the host, so that they outlive the app that uses them.
    HeldPhone phone;
    SdlAudioOutput audio;
    DeviceParts parts;
    parts.arRecording = options.recording;
    parts.fill = [&phone, &audio, r = renderer.get()](AppDefinition& app,
                                                      SimulatedAREngine& recording) {
        phone.Hold(recording);
        app.arEngine = &phone;
        app.cameraFeed = &phone;
        if (audio.IsOpen()) {
            app.services.audio = &audio;
        }
        app.renderer = r;
        // Drawn by the window's loop, only when the picture changed.
        app.attachRenderer = [r](Engine& engine) { r->Attach(engine, false); };
        app.detachRenderer = [r](Engine&) { r->Detach(); };
    };

    int status = 0;
    {
        DeviceHost host(folders, DefaultContentRoot(), std::move(parts));
        // A person at the desktop lives in the computer's time, for the sun too.
        host.Clock().Set(SystemClock().Now());
        // Without gpsd or a track the simulated phone stands on Praça do Comércio, Lisbon,
        // where the sample stories are.
        host.Location().position = {38.7075f, -9.1364f};
        host.SetLogSink([](const LogEntry& e) { std::fprintf(stderr, "%s\n", e.message.c_str()); });
        // A person at the desktop follows the app's links in the desktop's browser.
        host.OpenLinksOnDesktop(true);
        if (!ChooseLocation(host, options)) {
            return 2;
        }
        if (!audio.IsOpen()) {
            std::fprintf(stderr, "wayfable preview: no sound: %s\n", audio.Problem().c_str());
        }
        PreviewWindow window(sdl.Window(), host, *renderer, phone, options);
        host.GetEngine().LoadScene(kStartSceneIndex);
        std::fputs(kPreviewHelp, stderr);
        status = window.Run();
        // Before the sound output closes and SDL unloads its sound libraries.
        KeepLibrariesForLeakReport();
    }
    return status;
}

}  // namespace wf::host
