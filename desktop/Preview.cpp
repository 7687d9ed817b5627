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
    explicit HeldPhone(SimulatedAREngine& recording) : recording_(recording) {}

    PicturePtr CurrentPicture() const override { return recording_.PictureFrom(GetCameraPose()); }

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

    bool IsDisabled() const override { return recording_.IsDisabled(); }
    XRCapabilities GetCapabilities() const override { return recording_.GetCapabilities(); }
    int64_t GetActiveSurface() const override { return recording_.GetActiveSurface(); }
    XRSurface GetSurface(int64_t id) const override { return recording_.GetSurface(id); }
    std::vector<XRWorldPoint> GetWorldPoints() const override {
        return recording_.GetWorldPoints();
    }
    void SetupCamera(Camera* camera, const glm::vec3& position, const glm::quat& rotation,
                     float scale) override {
        recording_.SetupCamera(camera, position, rotation, scale);
    }
    XRPose GetCameraPose() const override {
        XRPose pose = recording_.GetCameraPose();
        const glm::quat yaw = glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0));
        const glm::quat pitch = glm::angleAxis(glm::radians(pitch_), glm::vec3(1, 0, 0));
        pose.position += offset_;
        pose.rotation = glm::normalize(yaw * pose.rotation * pitch);
        return pose;
    }
    XRLightEstimate GetLightEstimate() const override { return recording_.GetLightEstimate(); }
    void SetDetectionImages(std::map<std::string, XRDetectionImage> images) override {
        recording_.SetDetectionImages(std::move(images));
    }
    std::vector<XRDetectedImageTarget> GetDetectedTargets() const override {
        return recording_.GetDetectedTargets();
    }

  private:
    float Yaw() const { return QuatToEuler(GetCameraPose().rotation).y; }

    SimulatedAREngine& recording_;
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

}  // namespace

int RunPreview(const PreviewOptions& options) {
    namespace fs = std::filesystem;
    DeviceFolders folders;
    if (!options.device.empty()) {
        std::error_code ec;
        fs::create_directories(options.device, ec);
        if (ec || !fs::is_directory(options.device)) {
            std::fprintf(stderr, "wayfable preview: cannot use \"%s\" as the phone's folder: %s\n",
                         options.device.c_str(), ec ? ec.message().c_str() : "it is not a folder");
            return 2;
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
            return 2;
        }
    }
    if (!options.cache.empty())
        folders.cache = options.cache;
    if (!options.preferences.empty())
        folders.preferences = options.preferences;
    if (!options.pictures.empty())
        folders.pictures = options.pictures;
    std::fprintf(stderr, "wayfable preview: cache %s, preferences %s, pictures %s\n",
                 folders.cache.c_str(), folders.preferences.c_str(), folders.pictures.c_str());

    SdlSession sdl;
    if (!sdl.Open()) {
        std::fprintf(stderr, "wayfable preview: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        DeviceHost host(folders, DefaultContentRoot());
        // A person at the desktop lives in the computer's time, for the sun too.
        host.Clock().Set(SystemClock().Now());
        // Without gpsd or a track the simulated phone stands on Praça do Comércio, Lisbon,
        // where the sample stories are.
        host.Location().position = {38.7075f, -9.1364f};
        host.SetLogSink([](const LogEntry& e) { std::fprintf(stderr, "%s\n", e.message.c_str()); });
        // A person at the desktop follows the app's links in the desktop's browser.
        host.OpenLinksOnDesktop(true);
        if (!options.recording.empty()) {
            host.UseARRecording(options.recording);
        }
        if (!options.gps.empty()) {
            if (options.gps != "gpsd" && options.gps.rfind("gpsd=", 0) != 0) {
                std::fprintf(stderr, "wayfable preview: --gps takes gpsd or gpsd=HOST:PORT\n");
                return 2;
            }
            try {
                host.UseGpsd(options.gps == "gpsd" ? std::string() : options.gps.substr(5));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "wayfable preview: %s\n", e.what());
                return 2;
            }
        }
        if (!options.track.empty()) {
            try {
                host.UseTrack(options.track);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "wayfable preview: %s\n", e.what());
                return 2;
            }
        }
        Engine& engine = host.GetEngine();
        HeldPhone phone(host.AR());
        engine.ProvideService<XREngine>(&phone);
        engine.ProvideService<CameraFeed>(&phone);
        engine.Touches().screenSize = glm::vec2(options.screen);
        SdlAudioOutput audio;
        if (audio.IsOpen()) {
            engine.GetServices().audio = &audio;
        } else {
            std::fprintf(stderr, "wayfable preview: no sound: %s\n", audio.Problem().c_str());
        }

        std::unique_ptr<GlRenderer> renderer;
        try {
            renderer = std::make_unique<GlRenderer>();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wayfable preview: %s\n", e.what());
            return 1;
        }
        // Drawn by the loop below, only when the picture changed.
        renderer->Attach(engine, false);
        // The mouse is one finger, always pointer 0.
        PointerInput finger(engine, renderer->Layout());
        engine.LoadScene(kStartSceneIndex);
        std::fputs(
            "wayfable preview: the left mouse button is a finger (tap, drag, scroll); the wheel "
            "scrolls lists.\n"
            "  phone: W/S or Up/Down forward/back, A/D or Left/Right sideways, PageUp/PageDown "
            "up/down,\n"
            "         Q/E turn left/right, R/F tilt up/down, right-button drag turns, 0 puts it "
            "back\n"
            "  P or F12 saves the screen into the gallery, Backspace goes back to the start scene, "
            "Esc quits\n",
            stderr);

        UiBox shown{{0, 0}, {kWindowWidth, kWindowHeight}};
        auto toScreen = [&](int x, int y) {
            int w = 0;
            int h = 0;
            int dw = 0;
            int dh = 0;
            SDL_GetWindowSize(sdl.Window(), &w, &h);
            SDL_GL_GetDrawableSize(sdl.Window(), &dw, &dh);
            // Window points (top left) to drawable pixels (bottom left), then into the frame.
            const glm::vec2 px(
                static_cast<float>(x) * static_cast<float>(dw) / static_cast<float>(std::max(w, 1)),
                static_cast<float>(dh) - static_cast<float>(y) * static_cast<float>(dh) /
                                             static_cast<float>(std::max(h, 1)));
            const glm::vec2 screen = engine.Touches().screenSize;
            return (px - shown.min) / glm::max(shown.max - shown.min, glm::vec2(1.0f)) * screen;
        };

        // The window idles as a phone's page does: frames at the display's pace while
        // something runs, otherwise a sleep until the next thing comes due or an event
        // comes; a frame that changed nothing is not drawn.
        FramePacer pacer;
        pacer.SetPace(1.0 / 60.0);
        // Scripted frames (--frames) run one after the other, as the run asked.
        pacer.SetAlwaysRunning(options.frames > 0);
        // A position from gpsd or a track comes without an event of the window.
        if (!options.gps.empty() || !options.track.empty()) {
            pacer.SetLongestSleep(kDevicePollSeconds);
        }
        const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
        const auto clock = [ticks] {
            return static_cast<double>(SDL_GetPerformanceCounter()) / ticks;
        };
        uint64_t drawnVersion = 0;
        bool drawnOnce = false;
        glm::ivec2 shownSize{0, 0};
        bool running = true;
        auto handle = [&](const SDL_Event& event) {
            switch (event.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (event.button.button == SDL_BUTTON_LEFT)
                        finger.Down(0, toScreen(event.button.x, event.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
                        finger.Move(0, toScreen(event.motion.x, event.motion.y));
                    } else if ((event.motion.state & SDL_BUTTON_RMASK) != 0) {
                        // A drag with the right button turns the phone.
                        phone.Turn(static_cast<float>(event.motion.xrel) * 0.3f,
                                   static_cast<float>(event.motion.yrel) * 0.3f);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (event.button.button == SDL_BUTTON_LEFT)
                        finger.Up(0, toScreen(event.button.x, event.button.y));
                    break;
                case SDL_MOUSEWHEEL: {
                    int mx = 0;
                    int my = 0;
                    SDL_GetMouseState(&mx, &my);
                    if (UiRect* list = renderer->Layout().ScrollerAt(toScreen(mx, my))) {
                        renderer->Layout().ScrollBy(*list,
                                                    static_cast<float>(-event.wheel.y) * 60.0f);
                    }
                    break;
                }
                case SDL_KEYDOWN:
                    if (event.key.keysym.sym == SDLK_ESCAPE) {
                        running = false;
                    } else if (event.key.keysym.sym == SDLK_F12 || event.key.keysym.sym == SDLK_p) {
                        if (PicturePtr shot = renderer->ReadFrame()) {
                            SaveShot(*shot, host.Folders().pictures);
                        } else {
                            std::fprintf(stderr, "wayfable preview: there is no frame to save\n");
                        }
                    } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
                        engine.LoadScene(kStartSceneIndex);
                    } else {
                        PhoneKey(phone, event.key.keysym.sym);
                    }
                    break;
                case SDL_WINDOWEVENT:
                    // Shown again, uncovered or resized: the window needs its picture.
                    shownSize = glm::ivec2(0);
                    break;
                default:
                    break;
            }
            // Anything the window hears may change what it shows: a frame comes at once.
            pacer.Wake();
        };

        for (int frame = 0; running;) {
            SDL_Event event;
            const double wait = pacer.WaitFrom(clock());
            bool have = false;
            if (wait <= 0.0) {
                have = SDL_PollEvent(&event) != 0;
            } else if (!std::isfinite(wait)) {
                have = SDL_WaitEvent(&event) != 0;
            } else {
                const double ms = std::min(std::ceil(wait * 1000.0), 3600.0 * 1000.0);
                have = SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0;
            }
            for (; have && running; have = SDL_PollEvent(&event) != 0) {
                handle(event);
            }
            const double now = clock();
            if (!running || !pacer.Due(now)) {
                continue;
            }
            finger.BeforeFrame();
            host.ReportLocationProblems();
            engine.Step(pacer.StepAt(now));
            const bool draw = engine.PictureVersion() != drawnVersion || !drawnOnce;
            if (draw) {
                engine.Guard([&] { renderer->Render(engine); });
                drawnVersion = engine.PictureVersion();
                drawnOnce = true;
            }
            int dw = 0;
            int dh = 0;
            SDL_GL_GetDrawableSize(sdl.Window(), &dw, &dh);
            if (draw || shownSize != glm::ivec2(dw, dh)) {
                shownSize = {dw, dh};
                shown = renderer->Present({dw, dh});
                SDL_GL_SwapWindow(sdl.Window());
            }
            pacer.AfterFrame(engine, now);
            ++frame;
            if (options.frames > 0 && frame >= options.frames) {
                if (!options.screenshot.empty()) {
                    // The frames were asked for to get this picture: without it the run
                    // failed.
                    PicturePtr shot = renderer->ReadFrame();
                    try {
                        if (!shot) {
                            throw PlatformError("there is no frame to save");
                        }
                        RenderImage::WritePng(*shot, options.screenshot);
                    } catch (const std::exception& e) {
                        std::fprintf(stderr, "wayfable preview: --screenshot %s: %s\n",
                                     options.screenshot.c_str(), e.what());
                        status = 1;
                    }
                }
                running = false;
            }
        }
        // Before the sound output closes and SDL unloads its sound libraries.
        KeepLibrariesForLeakReport();
        renderer->Detach();
        engine.GetServices().audio = nullptr;
        engine.ProvideService<XREngine>(&host.AR());
        engine.ProvideService<CameraFeed>(&host.AR());
    }
    return status;
}

}  // namespace wf::host
