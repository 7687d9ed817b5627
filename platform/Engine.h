#pragma once

#include <any>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/FrameDue.h"
#include "platform/FrameSystemId.h"
#include "platform/LightingSettings.h"
#include "platform/Log.h"
#include "platform/Picture.h"
#include "platform/PlatformError.h"
#include "platform/SceneObject.h"
#include "platform/SequenceScheduler.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/TouchInput.h"
#include "platform/UiScreen.h"

namespace wf {

class Engine;

// Whether this build can start threads: a WebAssembly build without thread support cannot.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

// Builds a scene's objects under its root. The engine runs the components' hooks only
// after the builder returns, so the builder fills every setting first.
using SceneBuilder = std::function<void(Engine&, SceneObject& root)>;

class Resources;

// Reads a scene's resources ahead of building it. It runs on a worker thread during a
// background load (on the main thread for an immediate one), so it may touch only the
// resources it is given (null when the engine has none) and its own data. It reports the
// share of its work done (0 to 1) through `progress` and returns what the builder needs;
// the builder takes it back with Engine::PreloadedData().
using ScenePreload =
    std::function<std::any(const Resources* resources, const std::function<void(float)>& progress)>;
class Engine;
using ScenePreloadMaker = std::function<ScenePreload(Engine& engine)>;

// A scene loading in the background: its resources are read on a worker thread, then the
// scene replaces the current one at the start of the first frame at which the reading is
// done and activation is allowed. Progress runs from 0 to 0.9 with the reading, stays at
// 0.9 while activation is held back, and is 1 once the new scene has replaced the old.
class SceneLoad {
  public:
    explicit SceneLoad(int buildIndex) : buildIndex_(buildIndex) {}

    int BuildIndex() const { return buildIndex_; }
    float Progress() const;
    // True once the new scene has replaced the old one.
    bool IsDone() const { return done_.load(); }
    // True when the load was dropped because another scene was loaded instead.
    bool Abandoned() const { return abandoned_.load(); }
    bool AllowActivation() const { return allowActivation_.load(); }
    void SetAllowActivation(bool allow) { allowActivation_.store(allow); }
    // True once the worker has finished reading.
    bool ReadingDone() const { return readingDone_.load(); }
    // Blocks until the worker has finished reading (hosts and tests use it instead of
    // polling frame after frame). For a stepped load, until its next step is ready.
    void WaitForReading() const;
    // Whether the reading is stepped (Engine::SetSteppedLoading).
    bool Stepped() const { return stepped_; }

    // Held progress while activation waits, as the loading screen tests it.
    static constexpr float kHeldProgress = 0.9f;

  private:
    friend class Engine;
    void ReportReading(float share);
    void FinishReading(std::any payload, std::string error);
    void Abandon();
    // The main thread's side of a stepped load, at the start of each frame: waits for the
    // worker's next report (or its end), makes it the visible progress and lets it go on.
    void TakeStep();

    int buildIndex_;
    std::atomic<float> readShare_{0.0f};
    std::atomic<bool> readingDone_{false};
    std::atomic<bool> allowActivation_{true};
    std::atomic<bool> done_{false};
    std::atomic<bool> abandoned_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable finished_;
    std::any payload_;   // guarded by mutex_ until readingDone_
    std::string error_;  // guarded by mutex_ until readingDone_
    // A stepped load's worker holds each report until the main thread takes it, so that
    // each frame sees one more step. Set before the worker starts; the rest under mutex_.
    bool stepped_ = false;
    bool stepHeld_ = false;
    float heldShare_ = 0.0f;
    bool workerDone_ = false;
};

// Something that sees each finished frame (the renderer, a window).
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    virtual void OnFrame(Engine& engine) = 0;
};

// The engine: the current scene and the objects kept across scene changes, the frame
// loop, timed sequences, the log, game time and the device services.
//
// One frame (Step), in this order:
//   1. apply a scene change requested in an earlier frame
//   2. run OnStart of components that became active and have not started
//   3. take this frame's input from the host: presses of controls run their handlers
//   4. call OnUpdate of every active, started component, in tree order
//   5. resume the sequences that are due
//   6. run the engine's frame systems (timelines and other per-frame machinery)
//   7. destroy what was marked for destruction during the frame
//   8. hand the frame to the frame sink, if there is one and the picture changed
// OnCreate and OnEnable run when a component becomes active: when the builder of a
// scene has returned, when a template is made into an object of a live scene, when a
// component is added to a shown live object, or when an object is shown.
//
// Of the state it shares with its friends SceneObject and Component, the engine keeps the
// components' life (Activate, Deactivate, DestroyComponentNow: each hook runs when its
// state changes, and only then) and the destruction queues: after the destruction pass
// nothing is queued and every destroyed object has left its parent. The links of the
// tree it changes only through SceneObject's members. A validating build (WF_VALIDATE)
// checks the whole tree after every frame (ValidateTree).
class Engine {
  public:
    explicit Engine(Services services = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Services --------------------------------------------------------------------
    Services& GetServices() { return services_; }
    Preferences& Prefs() const;
    FileSystem& Files() const;
    Resources& GetResources() const;
    LocationService& Location() const;
    Compass& GetCompass() const;
    Clock& GetClock() const;
    LinkOpener& Links() const;
    Permissions& GetPermissions() const;
    ScreenService& Screen() const;
    GallerySaver& Gallery() const;
    FrameCapture& Capture() const;
    AudioOutput& Audio() const;

    // Services of a subsystem that the platform does not know (the AR engine, the camera
    // picture, the content fetch): the host provides them by type, the subsystem's
    // components look them up. Each slot is set once per engine: providing a service whose
    // slot is taken (or a null one) throws PlatformError naming the type, so that no part
    // silently replaces what another provided. A replacement on purpose goes through
    // ReplaceService, which says so.
    template <typename T>
    void ProvideService(T* service) {
        SetService(typeid(T), service, false);
    }
    // Puts `service` (null: none) in the slot of T whatever it held, and returns what it
    // held: a host falling back to another AR engine, a test swapping one.
    template <typename T>
    T* ReplaceService(T* service) {
        return static_cast<T*>(SetService(typeid(T), service, true));
    }
    // Empties the slot of T when it holds `service` (a backend leaving an engine that lives
    // on); a service another part put there since stays.
    template <typename T>
    void WithdrawService(const T* service) {
        const auto it = extraServices_.find(std::type_index(typeid(T)));
        if (it != extraServices_.end() && it->second == static_cast<const void*>(service)) {
            extraServices_.erase(it);
        }
    }
    // The service in the slot of T, or null when none was provided.
    template <typename T>
    T* FindService() const {
        const auto it = extraServices_.find(std::type_index(typeid(T)));
        return it == extraServices_.end() ? nullptr : static_cast<T*>(it->second);
    }
    // The readable name of a service's type, as the registry's errors give it.
    static std::string ServiceTypeName(const std::type_info& type);

    Log& GetLog() { return log_; }
    // This frame's touches; the host feeds them before each Step.
    TouchInput& Touches() { return touches_; }
    const TouchInput& Touches() const { return touches_; }
    const Time& GetTime() const { return time_; }
    // The ambient light of the scene (the AR light estimate sets it).
    LightingSettings& Lighting() { return lighting_; }
    const LightingSettings& Lighting() const { return lighting_; }
    // Where the interface lay on the screen in the last layout of it (the renderer's).
    UiScreen& Interface() { return interface_; }
    const UiScreen& Interface() const { return interface_; }
    // A finite scale of 0 or more; any other throws PlatformError.
    void SetTimeScale(float scale);

    // --- Scenes ----------------------------------------------------------------------
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    // Gives a registered scene a function that reads its resources ahead of building.
    void SetScenePreload(int buildIndex, ScenePreload preload);
    // The same for a reading that depends on what the app asks for when the scene begins
    // loading (the story chosen, say): `make` runs on the main thread then, and the preload
    // it returns reads on the worker.
    void SetScenePreloadMaker(int buildIndex, ScenePreloadMaker make);
    bool HasScene(int buildIndex) const { return scenes_.count(buildIndex) != 0; }
    // Replaces the current scene by the scene with this build index at the start of the
    // next frame. An unknown index throws. When that scene is already loading in the
    // background, the request completes that load instead (activation is allowed, and the
    // scene comes in as soon as its reading is done), so the scene changes only once; a
    // background load of another scene is abandoned.
    void LoadScene(int buildIndex);
    // Builds the scene that LoadScene asked for now, not at the start of the next frame:
    // a host that starts the app in steps gives the building a step of its own. Outside a
    // frame only; nothing happens when no scene is asked for.
    void BuildAskedScene();
    // Begins loading a scene in the background, with activation held back until the
    // handle allows it. Asking again for the scene already loading returns the same
    // handle; asking for another scene abandons the pending load. An unknown index throws.
    std::shared_ptr<SceneLoad> LoadSceneInBackground(int buildIndex);
    // Whether background loads read on a worker thread (the default where the platform has
    // threads). Without, the reading runs on the main thread at the start of the next
    // frame, and the load goes on as it would: a web page without threads works this way.
    void SetBackgroundThreads(bool enabled) { backgroundThreads_ = enabled; }
    bool BackgroundThreads() const { return backgroundThreads_; }
    // Stepped background loads (off by default): the worker reads one step of its preload
    // (up to its next progress report) per frame, and each frame shows the progress of the
    // step before it. Hosts that step time (run scripts, tests) turn it on, so a load's
    // progress frame by frame is the same in every run. Applies to loads begun afterwards.
    void SetSteppedLoading(bool stepped) { steppedLoading_ = stepped; }
    // Worker threads not yet joined (a finished one is joined at the next frame).
    size_t WorkerCount() const { return workers_.size(); }
    // The background load in progress, or null.
    const std::shared_ptr<SceneLoad>& PendingSceneLoad() const { return background_; }
    // What the scene's preload returned, while its builder runs; empty otherwise.
    const std::any& PreloadedData() const { return preloaded_; }
    int CurrentSceneIndex() const { return currentIndex_; }
    const std::string& CurrentSceneName() const { return currentName_; }
    // How many scene changes have taken effect (tests use it to see a change happened once).
    uint64_t SceneChangeCount() const { return sceneChanges_; }
    SceneObject& SceneRoot() { return *sceneRoot_; }
    SceneObject& PersistentRoot() { return *persistentRoot_; }
    // Moves an object out of the current scene so that it survives scene changes.
    void KeepAcrossScenes(SceneObject& object);

    // --- Finding ---------------------------------------------------------------------
    // The first component of a type among the loaded objects (kept objects first, then
    // the current scene, each in tree order), on objects shown in the hierarchy.
    template <typename T>
    T* FindFirst(bool includeHidden = false) const {
        for (const auto* root : {persistentRoot_.get(), sceneRoot_.get()}) {
            if (T* t = FindIn<T>(*root, includeHidden)) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindAll(bool includeHidden = false) const {
        std::vector<T*> out;
        for (const auto* root : {persistentRoot_.get(), sceneRoot_.get()}) {
            CollectIn<T>(*root, includeHidden, out);
        }
        return out;
    }
    // The first shown object with this tag.
    SceneObject* FindWithTag(std::string_view tag) const;
    // An object by path from the scene root (or the kept objects), e.g. "Canvas/Start".
    SceneObject* FindObject(std::string_view path) const;

    // Makes an object from a template as the last child of `parent` and runs its
    // components' OnCreate and OnEnable before returning it.
    SceneObject& Instantiate(const Template& make, SceneObject& parent);

    // --- The frame loop --------------------------------------------------------------
    // Runs one frame of `realSeconds` real time, a finite number above 0; any other step
    // throws PlatformError and runs nothing (a NaN or infinite step would make game time
    // useless from then on).
    void Step(double realSeconds);
    // Host input for the coming frame: runs in the input phase with the failure boundary.
    void QueueInput(std::function<void()> action);
    // A per-frame system run after the sequences (phase 6), in the order added. The id
    // removes it again; ids are never reused, so a stale one removes nothing.
    FrameSystemId AddFrameSystem(std::function<void(Engine&)> system);
    // Removes a frame system (also one that is running now: it finishes this call).
    void RemoveFrameSystem(FrameSystemId id);
    size_t FrameSystemCount() const;
    void SetFrameSink(FrameSink* sink) { frameSink_ = sink; }
    SequenceScheduler& Sequences() { return scheduler_; }

    // --- Idling ----------------------------------------------------------------------
    // A frame that changes nothing on screen is not drawn, and a host sleeps until the
    // engine has something to do. What changes the picture marks it: the node and widget
    // setters, fades, playing timelines, a new camera picture, a new screen size, and
    // everything that runs code which may set a field directly (input, resumed sequences,
    // starts, a scene change, destruction). A mark between frames counts for the next one.
    void MarkPictureChanged() { pictureMarked_ = true; }
    // Something runs on its own and needs the next frame at the display's pace (a playing
    // sound, a poll of something that comes without an event).
    void RequestFrame() { frameRequested_ = true; }
    // A countdown of a component's own that comes due at game time `time`: the host wakes
    // for it. Asked again every frame while it counts, as requests last one frame.
    void RequestFrameAt(double time);
    // Counts the frames that had to be drawn: one that changed the picture and the one
    // after it, in which a component that follows a change a frame late shows it. A host
    // that steps several frames per picture draws when this differs from what it drew.
    uint64_t PictureVersion() const { return pictureVersion_; }
    // Whether the last frame had to be drawn.
    bool PictureChanged() const { return drawLastFrame_; }
    // When the engine next needs a frame, from its state now: asked after a frame (and its
    // host's own work after it), it tells the host how long it may sleep.
    FrameDue NextFrameDue();

    // Runs `fn`, logging what it throws as an error: the boundary of every hook,
    // handler and sequence step. Anything thrown stops there, not only std::exception.
    template <typename Fn>
    void Guard(Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            log_.Error(e.what());
        } catch (...) {
            log_.Error(kUnknownFailure);
        }
    }
    // What the log says of a failure that is not a std::exception.
    static constexpr const char* kUnknownFailure = "An unknown failure (not a std::exception)";

    // --- Validation ------------------------------------------------------------------
    // Checks the whole tree, the kept objects' and the scene's: every object reached once,
    // its parent and its parent's children agreeing, its engine this one, its transform
    // finite with a unit rotation, each component's owner the object that lists it, the
    // updater counts, the components' active state, and the sequence ids they hold.
    // `settled` adds what holds at the end of a frame: nothing destroyed is left in the
    // tree. Returns a line per fault, naming the object (at most kMaxTreeFaults), or none
    // when the tree is sound. A validating build runs it after every frame and hands what
    // it finds to the check handler (platform/Check.h).
    std::vector<std::string> ValidateTree(bool settled = false) const;
    static constexpr size_t kMaxTreeFaults = 20;

  private:
    friend class SceneObject;
    friend class Component;

    template <typename T>
    static T* FindIn(const SceneObject& object, bool includeHidden) {
        if (!includeHidden && !object.shownSelf_) {
            return nullptr;
        }
        if (object.destroyQueued_) {
            return nullptr;
        }
        if (T* t = object.GetComponent<T>()) {
            return t;
        }
        for (const auto& child : object.children_) {
            if (T* t = FindIn<T>(*child, includeHidden)) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    static void CollectIn(const SceneObject& object, bool includeHidden, std::vector<T*>& out) {
        if ((!includeHidden && !object.shownSelf_) || object.destroyQueued_) {
            return;
        }
        for (const auto& c : object.components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyQueued_) {
                out.push_back(t);
            }
        }
        for (const auto& child : object.children_) {
            CollectIn<T>(*child, includeHidden, out);
        }
    }

    void* SetService(const std::type_info& type, void* service, bool replace);

    void ApplySceneChange();
    void BuildScene(int index, std::any payload);
    void AbandonBackgroundLoad();
    void TearDown(SceneObject& object);
    void RunStarts();
    void UpdateTree(SceneObject& object);
    void FlushDestroyed();
    void QueueStart(Component& component);
    void QueueDestroy(std::shared_ptr<SceneObject> object);
    void QueueDestroy(std::shared_ptr<Component> component);
    // The validating build's check at the end of each frame.
    void ValidateFrame() const;

    // Hook runners with the failure boundary.
    void Activate(Component& c);
    void Deactivate(Component& c);
    void DestroyComponentNow(Component& c);

    Services services_;
    std::unordered_map<std::type_index, void*> extraServices_;
    Log log_;
    Time time_;
    TouchInput touches_;
    LightingSettings lighting_;
    UiScreen interface_;
    SequenceScheduler scheduler_;

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
        ScenePreloadMaker makePreload;
    };
    // The preload of a scene as it begins loading (none without one).
    ScenePreload PreloadOf(int buildIndex);
    std::map<int, SceneEntry> scenes_;
    int pendingIndex_ = -1;
    int currentIndex_ = -1;
    std::string currentName_;
    uint64_t sceneChanges_ = 0;
    std::shared_ptr<SceneObject> sceneRoot_;
    std::shared_ptr<SceneObject> persistentRoot_;
    std::shared_ptr<SceneLoad> background_;
    std::any preloaded_;
    // Workers of background loads. Each is joined once it has ended (checked every frame),
    // so finished ones do not pile up; the engine's end joins the rest (an abandoned
    // load's worker may still be reading).
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<Worker> workers_;
    void JoinEndedWorkers();
    bool backgroundThreads_ = kThreadsAvailable;
    bool steppedLoading_ = false;
    // A background load whose reading waits for the next frame (no worker threads).
    std::shared_ptr<SceneLoad> mainThreadRead_;
    ScenePreload mainThreadPreload_;

    std::vector<std::weak_ptr<Component>> pendingStarts_;
    std::vector<std::shared_ptr<SceneObject>> destroyObjects_;
    std::vector<std::shared_ptr<Component>> destroyComponents_;
    std::vector<std::function<void()>> input_;
    // Each system is held by a pointer of its own, so that one added or removed while the
    // systems run does not move the one running.
    struct FrameSystem {
        FrameSystemId id;
        std::shared_ptr<std::function<void(Engine&)>> run;
    };
    std::vector<FrameSystem> systems_;
    bool systemsRunning_ = false;
    FrameSink* frameSink_ = nullptr;

    // Idling: the marks and requests raised since the last frame ended, and those of the
    // last frame.
    void FollowCameraFeed();
    bool pictureMarked_ = false;
    bool frameRequested_ = false;
    double wakeAt_ = std::numeric_limits<double>::infinity();
    bool changedLastFrame_ = false;
    bool drawLastFrame_ = false;
    bool requestedLastFrame_ = false;
    double wakeAtLastFrame_ = std::numeric_limits<double>::infinity();
    uint64_t pictureVersion_ = 0;
    glm::vec2 lastScreenSize_{0.0f};
    std::weak_ptr<const Picture> lastCameraPicture_;
    mutable uint64_t validationPasses_ = 0;
};

}  // namespace wf
