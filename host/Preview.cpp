/*
 * Runs the app live in a desktop window, with the mouse as a finger and the keys moving a
 * simulated phone. RunPreview picks the folders, opens the window, builds the host and puts its
 * own AR, camera and sound services into the engine before the start scene loads. Each turn of its
 * loop drains the window events into Finger and HeldPhone, hands the engine one touch state, steps
 * it and presents the picture. The box returned by Present maps the next mouse positions back to
 * phone pixels. Construction order matters throughout, because these objects hold references to
 * one another.
 */
#include "host/Preview.h"

#include <SDL.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>

#include "backends/DesktopFolders.h"
#include "backends/GlRenderer.h"
#include "backends/RenderImage.h"
#include "backends/SdlAudioOutput.h"
#include "backends/SimulatedAREngine.h"
#include "host/DeviceHost.h"
#include "platform/Button.h"
#include "platform/CameraFeed.h"
#include "platform/Dropdown.h"
#include "platform/Rotation.h"
#include "platform/UiRect.h"
#include "scenes/SceneIndex.h"

namespace wf::host {

namespace {

// The window shows the phone's screen scaled down to fit a desktop.
constexpr int kWindowWidth = 405;
// With the width of 405 this gives a 9:16 portrait shape (405 / 720 = 0.5625).
constexpr int kWindowHeight = 720;
// A press that moves less than this (screen pixels) is a tap, not a drag.
constexpr float kTapSlop = 12.0f;

// Owns SDL, the window and the GL context for the length of a run. It has to outlive whatever
// draws with the context, so RunPreview declares it before the host and the renderer.
class SdlSession {
  public:
    SdlSession() { ok_ = SDL_Init(SDL_INIT_VIDEO) == 0; }
    ~SdlSession() {
        // The context goes before its window, and both before SDL_Quit. The null checks cover an
        // Open that stopped half way.
        if (context_ != nullptr)
            SDL_GL_DeleteContext(context_);
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    bool Open() {
        if (!ok_)
            return false;
        // The hint and the attributes are read when the window and context are created, so they
        // must be set before that. On X11 the hint selects EGL, to go with the OpenGL ES 3.0
        // context asked for below.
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
        // Asks for buffer swaps that wait for the display's refresh. The main loop has no sleep of
        // its own, so this is what paces it.
        SDL_GL_SetSwapInterval(1);
        return true;
    }
    SDL_Window* Window() const { return window_; }

  private:
    bool ok_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// The mouse as a finger: a press on a control presses it when released over it, a press
// on a dropdown opens its entries, a drag in a scrolling list scrolls it, and any other
// press, drag and release goes to the engine's touches (placing and moving objects).
class Finger {
  public:
    Finger(Engine& engine, GlRenderer& renderer) : engine_(engine), renderer_(renderer) {}

    // Decides once, at the press, who owns the gesture: a dropdown entry, a dropdown, a button, a
    // scrolling list or the engine's touches. Move and Up only follow the fields set here. The
    // tests run from the topmost thing down, so a press on a control never reaches the scene as a
    // touch.
    void Down(glm::vec2 p) {
        UiLayout& layout = renderer_.Layout();
        // Tested before the open list is closed below, since its entries can only be hit while it
        // is open.
        const UiLayout::Hit hit = layout.HitTest(p);
        start_ = last_ = p;
        moved_ = false;
        control_ = nullptr;
        scroller_ = nullptr;
        touching_ = false;
        if (hit.kind == UiLayout::HitKind::DropdownEntry) {
            const int entry = hit.entry;
            Ref<Dropdown> dropdown(hit.object->GetComponent<Dropdown>());
            // The pick is queued for the engine instead of run inside event handling. The lambda
            // holds a handle and a copy of the index, and checks the handle because the dropdown
            // may be gone by the time it runs.
            engine_.QueueInput([dropdown, entry] {
                if (dropdown)
                    dropdown->Pick(entry);
            });
            layout.CloseDropdown();
            return;
        }
        // Must be read before CloseDropdown, which wipes the answer.
        const bool wasOpen = layout.OpenedDropdown() != nullptr;
        layout.CloseDropdown();
        if (hit.kind == UiLayout::HitKind::Dropdown) {
            layout.OpenDropdown(*hit.object->GetComponent<Dropdown>());
            return;
        }
        if (wasOpen) {
            return;  // a press beside an open list only closes it
        }
        // Looked up before the button case returns, so that a drag beginning on a button inside a
        // list can still scroll the list.
        if (UiRect* scroller = layout.ScrollerAt(p)) {
            scroller_ = Ref<UiRect>(*scroller);
        }
        if (hit.kind == UiLayout::HitKind::Button) {
            control_ = Ref<SceneObject>(*hit.object);
            return;
        }
        if (hit.kind == UiLayout::HitKind::Blocked || scroller_) {
            return;
        }
        touching_ = true;
        SendTouch(p, {0, 0}, TouchPhase::Began);
    }

    void Move(glm::vec2 p) {
        // Measured from where the press began, not from the last position, and never unset until
        // the next press. Going from (100, 100) to (110, 110) is about 14.1 pixels and counts as a
        // drag, even if the finger then returns to its start.
        if (glm::length(p - start_) > kTapSlop) {
            moved_ = true;
        }
        // Once the list scrolls, the button under the press is forgotten, so the release cannot
        // press it. Only the latest step is scrolled: after three moves of 5 pixels the distance
        // is 15, over the limit of 12, and the list moves by 5.
        if (scroller_ && moved_) {
            control_ = nullptr;
            renderer_.Layout().ScrollBy(*scroller_, p.y - last_.y);
        } else if (touching_) {
            // Touches have no such threshold; even the smallest move is passed on.
            SendTouch(p, p - last_, TouchPhase::Moved);
        }
        last_ = p;
    }

    void Up(glm::vec2 p) {
        if (control_ && !moved_) {
            // The release is tested again, so sliding off a button cancels the press. The button
            // must be the very object that was pressed, not just another button.
            const UiLayout::Hit hit = renderer_.Layout().HitTest(p);
            if (hit.kind == UiLayout::HitKind::Button && hit.object == control_.Get()) {
                Ref<Button> button(control_->GetComponent<Button>());
                engine_.QueueInput([button] {
                    if (button)
                        button->Press();
                });
            }
        }
        if (touching_) {
            SendTouch(p, p - last_, TouchPhase::Ended);
        }
        control_ = nullptr;
        scroller_ = nullptr;
        touching_ = false;
    }

    // Called before each frame: each frame takes the next touch state, so that a quick
    // click (press and release between two frames) still shows as a touch that began; a
    // finger held still reports itself stationary, and an ended touch is gone after.
    void BeforeFrame() {
        // One queued state per frame, oldest first. A click made between two frames queues Began
        // and Ended, which the engine sees in two successive frames.
        if (!pending_.empty()) {
            engine_.Touches().SetTouches({pending_.front()});
            pending_.pop_front();
            return;
        }
        if (touching_) {
            Touch t;
            t.position = last_;
            t.phase = TouchPhase::Stationary;
            engine_.Touches().SetTouches({t});
        } else {
            engine_.Touches().Clear();
        }
    }

  private:
    // Only a move directly behind another waiting move is merged. Began and Ended always get
    // entries of their own, so the engine misses neither end of a touch.
    void SendTouch(glm::vec2 p, glm::vec2 delta, TouchPhase phase) {
        // Moves between two frames add up into one.
        if (phase == TouchPhase::Moved && !pending_.empty() &&
            pending_.back().phase == TouchPhase::Moved) {
            // Position is replaced while the delta accumulates: waiting deltas of (3, 0) and (2,
            // 1) leave one move of (5, 1) at the newest position.
            pending_.back().position = p;
            pending_.back().deltaPosition += delta;
            return;
        }
        Touch t;
        t.position = p;
        t.deltaPosition = delta;
        t.phase = phase;
        pending_.push_back(t);
    }

    Engine& engine_;
    GlRenderer& renderer_;
    glm::vec2 start_{0.0f};
    glm::vec2 last_{0.0f};
    bool moved_ = false;
    bool touching_ = false;
    // Handles, not pointers: the scene may change while the button is down.
    Ref<SceneObject> control_;
    Ref<UiRect> scroller_;
    std::deque<Touch> pending_;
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
        // Uses the heading alone, without pitch, so walking forward while looking down does not
        // sink the phone. At a yaw of 90 degrees a forward step of 0.1 adds 0.1 to world x and
        // nothing to z.
        const glm::quat heading = glm::angleAxis(glm::radians(Yaw()), glm::vec3(0, 1, 0));
        offset_ += heading * glm::vec3(local.x, 0.0f, local.z) + glm::vec3(0.0f, local.y, 0.0f);
    }
    void Turn(float yawDegrees, float pitchDegrees) {
        yaw_ += yawDegrees;
        // Stops the added pitch short of straight up or down: 78 plus 5 gives 80. The recorded
        // pitch is not part of this limit and comes on top.
        pitch_ = std::clamp(pitch_ + pitchDegrees, -80.0f, 80.0f);
    }
    // Drops only the user's own moves, so the phone returns to wherever the recording is now, not
    // to where it started.
    void Reset() {
        offset_ = glm::vec3(0.0f);
        yaw_ = pitch_ = 0.0f;
    }

    // Apart from the pose, the XREngine calls go straight to the recording, so surfaces and
    // targets stay fixed in the world while the phone moves among them.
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
        // Yaw multiplies from the left and turns about the world's vertical; pitch multiplies from
        // the right and tilts about the phone's own side axis. Swapping them would roll the
        // horizon when turning a tilted phone. Normalizing removes rounding error from the
        // products.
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
            // A positive turn about x swings the forward axis (z) downwards, so tilting up takes
            // the negative step.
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

// Writes to the first free number, so an existing picture is not replaced. Gaps are filled: with
// Preview_1 and Preview_3 in the folder the next shot becomes Preview_2. The folder is created
// when absent.
std::string SaveShot(const Picture& frame, const std::string& picturesRoot) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(picturesRoot) / "DCIM" / "Way Fable";
    fs::create_directories(folder);
    for (int n = 1;; ++n) {
        const fs::path file = folder / ("Preview_" + std::to_string(n) + ".png");
        if (!fs::exists(file)) {
            RenderImage::WritePng(frame, file.string());
            return file.string();
        }
    }
}

}  // namespace

// Returns 0 after a normal run, 1 when the window or renderer cannot be set up, and 2 when the
// folders, the GPS source or the track cannot be used.
int RunPreview(const PreviewOptions& options) {
    namespace fs = std::filesystem;
    DeviceFolders folders;
    // A device folder holds all three stores together; without one they come from the desktop's
    // own folders.
    if (!options.device.empty()) {
        fs::create_directories(options.device);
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
    // Applied after either branch, so a single folder given by option wins over both the device
    // folder and the desktop's.
    if (!options.cache.empty())
        folders.cache = options.cache;
    if (!options.preferences.empty())
        folders.preferences = options.preferences;
    if (!options.pictures.empty())
        folders.pictures = options.pictures;
    std::fprintf(stderr, "wayfable preview: cache %s, preferences %s, pictures %s\n",
                 folders.cache.c_str(), folders.preferences.c_str(), folders.pictures.c_str());

    // Declared outside the block below, so the GL context is still there when the host and the
    // renderer are destroyed at its end.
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
        if (!options.recording.empty()) {
            host.UseARRecording(options.recording);
        }
        if (!options.gps.empty()) {
            // Finding "gpsd=" at position 0 is a prefix test. The bare word passes an empty string
            // on to UseGpsd; otherwise substr(5) cuts off the five characters of "gpsd=" and
            // leaves HOST:PORT.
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
        // Keeps a reference to the host's AR engine, so the recording must be chosen before this
        // point: UseARRecording replaces that object.
        HeldPhone phone(host.AR());
        engine.ProvideService<XREngine>(&phone);
        engine.ProvideService<CameraFeed>(&phone);
        engine.Touches().screenSize = glm::vec2(options.screen);
        SdlAudioOutput audio;
        // Sound is optional: without an audio device the preview reports the problem and runs on.
        if (audio.IsOpen()) {
            engine.GetServices().audio = &audio;
        } else {
            std::fprintf(stderr, "wayfable preview: no sound: %s\n", audio.Problem().c_str());
        }

        std::unique_ptr<GlRenderer> renderer;
        try {
            // Made only now because it needs the context opened above; the pointer lets a failing
            // constructor be caught while the renderer stays in scope for the loop.
            renderer = std::make_unique<GlRenderer>();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wayfable preview: %s\n", e.what());
            return 1;
        }
        renderer->Attach(engine, true);
        Finger finger(engine, *renderer);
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

        // Where the phone's picture lies in the window, in drawable pixels. It starts as the whole
        // window and is replaced after each Present.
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
            // With a 405 by 720 window filled by the picture and a 1000 by 2000 screen, a click at
            // (81, 144) becomes pixel (81, 576), then the fraction (0.2, 0.8), then (200, 1600).
            // The lower limit of 1 keeps an empty box from dividing by zero.
            const glm::vec2 screen = engine.Touches().screenSize;
            return (px - shown.min) / glm::max(shown.max - shown.min, glm::vec2(1.0f)) * screen;
        };

        Uint64 last = SDL_GetPerformanceCounter();
        bool running = true;
        for (int frame = 0; running; ++frame) {
            SDL_Event event;
            // Drains every waiting event before the frame, so input does not lag behind the
            // picture.
            while (SDL_PollEvent(&event)) {
                switch (event.type) {
                    case SDL_QUIT:
                        running = false;
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                        if (event.button.button == SDL_BUTTON_LEFT)
                            finger.Down(toScreen(event.button.x, event.button.y));
                        break;
                    case SDL_MOUSEMOTION:
                        // The left button wins when both are held. A right drag turns 0.3 degrees
                        // per unit of mouse travel, so 100 units make 30 degrees.
                        if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
                            finger.Move(toScreen(event.motion.x, event.motion.y));
                        } else if ((event.motion.state & SDL_BUTTON_RMASK) != 0) {
                            // A drag with the right button turns the phone.
                            phone.Turn(static_cast<float>(event.motion.xrel) * 0.3f,
                                       static_cast<float>(event.motion.yrel) * 0.3f);
                        }
                        break;
                    case SDL_MOUSEBUTTONUP:
                        if (event.button.button == SDL_BUTTON_LEFT)
                            finger.Up(toScreen(event.button.x, event.button.y));
                        break;
                    case SDL_MOUSEWHEEL: {
                        int mx = 0;
                        int my = 0;
                        SDL_GetMouseState(&mx, &my);
                        // The wheel acts on the list under the pointer, with no press needed. Its
                        // sign is flipped to match Finger: one notch up scrolls by -60, the same
                        // as dragging the list 60 pixels down, as y grows upwards.
                        if (UiRect* list = renderer->Layout().ScrollerAt(toScreen(mx, my))) {
                            renderer->Layout().ScrollBy(*list,
                                                        static_cast<float>(-event.wheel.y) * 60.0f);
                        }
                        break;
                    }
                    case SDL_KEYDOWN:
                        if (event.key.keysym.sym == SDLK_ESCAPE) {
                            running = false;
                        } else if (event.key.keysym.sym == SDLK_F12 ||
                                   event.key.keysym.sym == SDLK_p) {
                            // ReadFrame may give no picture; then nothing is saved or reported.
                            if (PicturePtr shot = renderer->ReadFrame()) {
                                std::fprintf(stderr, "saved %s\n",
                                             SaveShot(*shot, host.Folders().pictures).c_str());
                            }
                        } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
                            engine.LoadScene(kStartSceneIndex);
                        } else {
                            // Key repeats arrive as further key-down events, so holding a key
                            // keeps the phone moving.
                            PhoneKey(phone, event.key.keysym.sym);
                        }
                        break;
                    default:
                        break;
                }
            }
            const Uint64 now = SDL_GetPerformanceCounter();
            // Caps the step at a tenth of a second: after a stall of 2 seconds the app advances by
            // 0.1 and does not leap ahead.
            const double dt = std::min(0.1, static_cast<double>(now - last) /
                                                static_cast<double>(SDL_GetPerformanceFrequency()));
            last = now;
            // Must come before Step, which is where the engine sees this frame's touch.
            finger.BeforeFrame();
            host.ReportLocationProblems();
            // Two equal counter readings would give a step of zero, so a sixtieth of a second
            // stands in.
            engine.Step(dt > 0.0 ? dt : 1.0 / 60.0);
            int dw = 0;
            int dh = 0;
            SDL_GL_GetDrawableSize(sdl.Window(), &dw, &dh);
            shown = renderer->Present({dw, dh});
            SDL_GL_SwapWindow(sdl.Window());
            // The count starts at 0, so a limit of 3 stops after frame 2 has been shown. A limit
            // of 0 runs until the user quits, and the screenshot option has effect only with a
            // limit.
            if (options.frames > 0 && frame + 1 >= options.frames) {
                if (!options.screenshot.empty()) {
                    if (PicturePtr shot = renderer->ReadFrame()) {
                        RenderImage::WritePng(*shot, options.screenshot);
                    }
                }
                running = false;
            }
        }
        // The renderer, the sound output and the held phone are destroyed before the host and its
        // engine. The engine is therefore unhooked from them here and given back the host's own AR
        // engine, or it would shut down holding pointers to dead objects.
        renderer->Detach();
        engine.GetServices().audio = nullptr;
        engine.ProvideService<XREngine>(&host.AR());
        engine.ProvideService<CameraFeed>(&host.AR());
    }
    return status;
}

}  // namespace wf::host
