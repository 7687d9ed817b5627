#include "platform/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include "platform/CameraFeed.h"
#include "platform/Clock.h"

namespace wf {

namespace {
// An engine may be made with services missing; the gap is reported when one is asked for, not at
// construction.
template <typename T>
T& RequireService(T* service, const char* name) {
    if (service == nullptr) {
        throw PlatformError(std::string("No ") + name + " service is available");
    }
    return *service;
}
}  // namespace

Engine::Engine(Services services)
    : services_(services),
      scheduler_(log_),
      sceneRoot_(SceneObject::Make("")),
      persistentRoot_(SceneObject::Make("")) {
    sceneRoot_->engine_ = this;
    persistentRoot_->engine_ = this;
}

Engine::~Engine() {
    // This must come before the joins: a worker held in ReportReading waits for a step that will
    // no longer come, and only abandoning its load lets it go on to its end.
    AbandonBackgroundLoad();
    for (auto& worker : workers_) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
    // Hooks still run for what is torn down here; they must not see a half-dead engine.
    TearDown(*sceneRoot_);
    TearDown(*persistentRoot_);
    scheduler_.StopAll();
}

Preferences& Engine::Prefs() const {
    return RequireService(services_.preferences, "preference");
}
FileSystem& Engine::Files() const {
    return RequireService(services_.files, "file");
}
Resources& Engine::GetResources() const {
    return RequireService(services_.resources, "resource");
}
LocationService& Engine::Location() const {
    return RequireService(services_.location, "location");
}
Compass& Engine::GetCompass() const {
    return RequireService(services_.compass, "compass");
}
Clock& Engine::GetClock() const {
    return RequireService(services_.clock, "clock");
}
LinkOpener& Engine::Links() const {
    return RequireService(services_.links, "link");
}
Permissions& Engine::GetPermissions() const {
    return RequireService(services_.permissions, "permission");
}
ScreenService& Engine::Screen() const {
    return RequireService(services_.screen, "screen");
}
GallerySaver& Engine::Gallery() const {
    return RequireService(services_.gallery, "gallery");
}
FrameCapture& Engine::Capture() const {
    return RequireService(services_.frameCapture, "frame capture");
}
AudioOutput& Engine::Audio() const {
    return RequireService(services_.audio, "audio output");
}

std::string Engine::ServiceTypeName(const std::type_info& type) {
#if defined(__GNUG__)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && readable) {
        return readable.get();
    }
#endif
    return type.name();
}

void* Engine::SetService(const std::type_info& type, void* service, bool replace) {
    const std::type_index key(type);
    const auto it = extraServices_.find(key);
    void* held = it == extraServices_.end() ? nullptr : it->second;
    if (!replace) {
        if (service == nullptr) {
            throw PlatformError("No " + ServiceTypeName(type) + " service was given to provide");
        }
        if (held != nullptr) {
            throw PlatformError("The " + ServiceTypeName(type) + " service is provided already");
        }
    }
    if (service == nullptr) {
        if (it != extraServices_.end()) {
            extraServices_.erase(it);
        }
    } else {
        extraServices_[key] = service;
    }
    return held;
}

// --- Scene loading -----------------------------------------------------------------

float SceneLoad::Progress() const {
    // The value 1 is shown only after the scene has been built. A load that has been read but
    // waits for activation stays at kHeldProgress, and a half-finished reading shows half of that.
    if (done_.load()) {
        return 1.0f;
    }
    if (readingDone_.load()) {
        return kHeldProgress;
    }
    return readShare_.load() * kHeldProgress;
}

void SceneLoad::WaitForReading() const {
    std::unique_lock lock(mutex_);
    // A stepped worker's result shows only at the next TakeStep. Waiting for readingDone_ alone
    // would block the very thread that has to take that step.
    finished_.wait(lock, [&] { return readingDone_.load() || stepHeld_ || workerDone_; });
}

void SceneLoad::ReportReading(float share) {
    // Progress only moves forward, whatever the preload reports.
    share = share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share);
    // In stepped mode the worker stops at each report until TakeStep has shown it, so progress
    // follows the frames and not the speed of the reading.
    if (stepped_) {
        std::unique_lock lock(mutex_);
        heldShare_ = std::max(heldShare_, share);
        stepHeld_ = true;
        finished_.notify_all();
        finished_.wait(lock, [&] { return !stepHeld_ || abandoned_.load(); });
        return;
    }
    float seen = readShare_.load();
    // A failed exchange reloads seen, so the loop ends as soon as the stored share is at least as
    // high. With 0.5 stored, a report of 0.3 changes nothing.
    while (share > seen && !readShare_.compare_exchange_weak(seen, share)) {
    }
}

void SceneLoad::FinishReading(std::any payload, std::string error) {
    {
        std::lock_guard lock(mutex_);
        // Stored under the lock that ApplySceneChange takes to fetch them, so that it gets payload
        // and error whole.
        payload_ = std::move(payload);
        error_ = std::move(error);
        if (stepped_) {
            // Shown at the next step, like every report before it.
            workerDone_ = true;
        } else {
            readShare_.store(1.0f);
            readingDone_.store(true);
        }
    }
    finished_.notify_all();
}

void SceneLoad::Abandon() {
    {
        // Under the lock, so that a worker waiting for its step cannot miss it.
        std::lock_guard lock(mutex_);
        abandoned_.store(true);
    }
    finished_.notify_all();
}

void SceneLoad::TakeStep() {
    if (!stepped_ || readingDone_.load()) {
        return;
    }
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return stepHeld_ || workerDone_; });
        if (stepHeld_) {
            readShare_.store(heldShare_);
            stepHeld_ = false;
        } else {
            readShare_.store(1.0f);
            readingDone_.store(true);
        }
    }
    finished_.notify_all();
}

namespace {
// Runs a preload, turning what it throws into an error text for the main thread to log.
void RunPreload(const ScenePreload& preload, const Resources* resources,
                const std::function<void(float)>& report, std::any& payload, std::string& error) {
    // A scene without a preload counts as read, with an empty payload and no error.
    if (!preload) {
        return;
    }
    try {
        payload = preload(resources, report);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        // On a worker thread nothing may escape: it would end the program.
        error = Engine::kUnknownFailure;
    }
}

PlatformError UnknownScene(int buildIndex) {
    return PlatformError("Scene with build index " + std::to_string(buildIndex) +
                         " couldn't be loaded because it has not been added to the build");
}
}  // namespace

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    ScenePreloadMaker makePreload;
    if (const auto it = scenes_.find(buildIndex); it != scenes_.end()) {
        makePreload = std::move(it->second.makePreload);
    }
    scenes_[buildIndex] = SceneEntry{std::move(name), std::move(builder), std::move(makePreload)};
}

void Engine::SetScenePreload(int buildIndex, ScenePreload preload) {
    SetScenePreloadMaker(buildIndex, preload
                                         ? ScenePreloadMaker([preload](Engine&) { return preload; })
                                         : ScenePreloadMaker());
}

void Engine::SetScenePreloadMaker(int buildIndex, ScenePreloadMaker make) {
    if (!HasScene(buildIndex)) {
        throw UnknownScene(buildIndex);
    }
    scenes_.at(buildIndex).makePreload = std::move(make);
}

ScenePreload Engine::PreloadOf(int buildIndex) {
    const ScenePreloadMaker& make = scenes_.at(buildIndex).makePreload;
    return make ? make(*this) : ScenePreload();
}

void Engine::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        throw UnknownScene(buildIndex);
    }
    // The scene is already being read, so that load is allowed to activate instead of reading
    // everything a second time.
    if (background_ && background_->BuildIndex() == buildIndex) {
        background_->SetAllowActivation(true);
        // Drops an earlier request for another scene, which would otherwise replace this one a
        // frame later.
        pendingIndex_ = -1;
        return;
    }
    // The latest request wins: a background load of a different scene is given up.
    AbandonBackgroundLoad();
    pendingIndex_ = buildIndex;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneInBackground(int buildIndex) {
    if (!HasScene(buildIndex)) {
        throw UnknownScene(buildIndex);
    }
    if (background_ && background_->BuildIndex() == buildIndex) {
        return background_;
    }
    AbandonBackgroundLoad();
    // An immediate request for this very scene is taken over by the background load.
    if (pendingIndex_ == buildIndex) {
        pendingIndex_ = -1;
    }
    auto load = std::make_shared<SceneLoad>(buildIndex);
    load->SetAllowActivation(false);
    background_ = load;
    const ScenePreload preload = PreloadOf(buildIndex);
    if (!preload) {
        load->FinishReading({}, {});
        return load;
    }
    if (!backgroundThreads_) {
        mainThreadRead_ = load;
        mainThreadPreload_ = preload;
        return load;
    }
    load->stepped_ = steppedLoading_;
    // The worker owns copies of what it uses, so an abandoned load may outlive its scene entry.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([load, preload, resources = services_.resources, ended] {
        std::any payload;
        std::string error;
        RunPreload(
            preload, resources, [&](float share) { load->ReportReading(share); }, payload, error);
        // Marked before the load is told, so that whoever sees the reading finished finds
        // the worker joinable at the next frame, however late this thread runs again.
        // What is left of it (telling the load, returning) waits for nothing.
        ended->store(true);
        load->FinishReading(std::move(payload), std::move(error));
    });
    workers_.push_back({std::move(thread), std::move(ended)});
    return load;
}

void Engine::AbandonBackgroundLoad() {
    // The worker shares ownership of the load and its thread stays in workers_, so forgetting the
    // load here leaves nothing dangling. The reading may still run to its end; its result is
    // simply not used.
    if (background_) {
        background_->Abandon();
        background_.reset();
    }
}

void Engine::KeepAcrossScenes(SceneObject& object) {
    if (object.parent_ == persistentRoot_.get()) {
        return;
    }
    // A scene change tears down what hangs under sceneRoot_, so a place under persistentRoot_ is
    // what spares the object.
    persistentRoot_->AddChild(object.shared_from_this());
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    std::function<SceneObject*(SceneObject&)> find = [&](SceneObject& o) -> SceneObject* {
        // A hidden object, or one queued for destruction, takes its whole subtree out of the
        // search.
        if (!o.shownSelf_ || o.destroyQueued_) {
            return nullptr;
        }
        // The parent test keeps the two roots themselves from being found.
        if (o.tag_ == tag && o.parent_ != nullptr) {
            return &o;
        }
        for (const auto& child : o.children_) {
            if (SceneObject* found = find(*child)) {
                return found;
            }
        }
        return nullptr;
    };
    // Persistent objects win over scene objects with the same tag, whereas FindObject looks in the
    // scene first.
    if (SceneObject* found = find(*persistentRoot_)) {
        return found;
    }
    return find(*sceneRoot_);
}

SceneObject* Engine::FindObject(std::string_view path) const {
    if (SceneObject* found = sceneRoot_->FindPath(path)) {
        return found;
    }
    return persistentRoot_->FindPath(path);
}

SceneObject& Engine::Instantiate(const Template& make, SceneObject& parent) {
    // An empty template and one that returns null end in the same error.
    std::shared_ptr<SceneObject> object = make ? make() : nullptr;
    if (!object) {
        throw PlatformError("The object you want to instantiate is null.");
    }
    return parent.AddChild(std::move(object));
}

void Engine::QueueInput(std::function<void()> action) {
    input_.push_back(std::move(action));
}

namespace {
// Process-wide, so that an id never names a system of another engine either.
std::atomic<uint64_t> lastFrameSystemId{0};
}  // namespace

FrameSystemId Engine::AddFrameSystem(std::function<void(Engine&)> system) {
    // The first id is 1, so 0 names no system.
    const FrameSystemId id{lastFrameSystemId.fetch_add(1) + 1};
    systems_.push_back({id, std::make_shared<std::function<void(Engine&)>>(std::move(system))});
    return id;
}

void Engine::RemoveFrameSystem(FrameSystemId id) {
    for (auto& system : systems_) {
        if (system.id == id) {
            system.run.reset();  // dropped from the list once the systems have run
        }
    }
    // During the pass in Step the emptied entry stays in place, since erasing it would shift the
    // indices that the loop counts by. The loop skips such entries and they are erased after it.
    if (!systemsRunning_) {
        std::erase_if(systems_, [](const FrameSystem& s) { return !s.run; });
    }
}

size_t Engine::FrameSystemCount() const {
    // Entries removed during the pass are still listed, so the size of the list would count too
    // many.
    return static_cast<size_t>(std::count_if(
        systems_.begin(), systems_.end(), [](const FrameSystem& s) { return s.run != nullptr; }));
}

void Engine::SetTimeScale(float scale) {
    // Negated so that NaN is refused too. A scale of 0 is allowed: game time stands still while
    // real time and the frame count go on.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        throw PlatformError("The time scale must be a finite number of 0 or more, not " +
                            std::to_string(scale));
    }
    time_.timeScale = scale;
}

void Engine::JoinEndedWorkers() {
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.ended->load()) {
            return false;
        }
        worker.thread.join();  // past its reading: what is left of it waits for nothing
        return true;
    });
}

void Engine::Step(double realSeconds) {
    if (!(realSeconds > 0.0) || !std::isfinite(realSeconds)) {
        throw PlatformError("A frame must last a finite number of seconds above 0, not " +
                            std::to_string(realSeconds));
    }
    if (services_.clock != nullptr) {
        services_.clock->Advance(realSeconds);
    }
    time_.realTime += realSeconds;
    // Summed in double precision from the step itself, so that game time keeps pace with
    // the clock, which sums the same steps.
    const double gameSeconds = realSeconds * static_cast<double>(time_.timeScale);
    time_.deltaTime = static_cast<float>(gameSeconds);
    time_.time += gameSeconds;
    ++time_.frameCount;
    log_.SetClock(time_.time, time_.frameCount);
    scheduler_.BeginFrame(time_.frameCount);

    if (!workers_.empty()) {
        JoinEndedWorkers();
    }
    if (background_) {
        background_->TakeStep();
    }
    ApplySceneChange();
    RunStarts();

    // Handlers and sequences may set any field, not only through setters: a frame that
    // runs one is drawn.
    auto input = std::exchange(input_, {});
    if (!input.empty() || touches_.TouchCount() > 0) {
        MarkPictureChanged();
    }
    for (auto& action : input) {
        Guard(action);
    }
    if (touches_.screenSize != lastScreenSize_) {
        lastScreenSize_ = touches_.screenSize;
        MarkPictureChanged();
    }

    UpdateTree(*persistentRoot_);
    UpdateTree(*sceneRoot_);

    if (scheduler_.ResumeDue(time_.time) > 0) {
        MarkPictureChanged();
    }

    systemsRunning_ = true;
    for (size_t i = 0; i < systems_.size(); ++i) {
        if (const auto run = systems_[i].run) {
            Guard([&] { (*run)(*this); });
        }
    }
    systemsRunning_ = false;
    std::erase_if(systems_, [](const FrameSystem& s) { return !s.run; });

    FlushDestroyed();
#if defined(WF_VALIDATE)
    ValidateFrame();
#endif
    FollowCameraFeed();

    // What is raised from here on (by the frame sink, by the host after the frame)
    // counts for the next frame.
    const bool changed = std::exchange(pictureMarked_, false);
    drawLastFrame_ = changed || changedLastFrame_;
    changedLastFrame_ = changed;
    if (drawLastFrame_) {
        ++pictureVersion_;
    }
    requestedLastFrame_ = std::exchange(frameRequested_, false);
    wakeAtLastFrame_ = std::exchange(wakeAt_, std::numeric_limits<double>::infinity());

    if (frameSink_ != nullptr && drawLastFrame_) {
        Guard([&] { frameSink_->OnFrame(*this); });
    }
}

void Engine::FollowCameraFeed() {
    // A held scene (time scale 0) holds its camera picture too: a paused story is still.
    const auto* feed = FindService<CameraFeed>();
    if (feed == nullptr || time_.timeScale <= 0.0f) {
        return;
    }
    PicturePtr picture;
    Guard([&] { picture = feed->CurrentPicture(); });
    const bool same =
        !lastCameraPicture_.owner_before(picture) && !picture.owner_before(lastCameraPicture_);
    if (!same) {
        lastCameraPicture_ = picture;
        MarkPictureChanged();
    }
}

void Engine::RequestFrameAt(double time) {
    if (!std::isfinite(time)) {
        throw PlatformError("A frame was asked for at a time that is not a number (" +
                            std::to_string(time) + ")");
    }
    wakeAt_ = std::min(wakeAt_, time);
}

FrameDue Engine::NextFrameDue() {
    FrameDue due;
    // Work the engine itself has queued for the next frame runs at once, as does whatever
    // asked for it; a changed picture is followed by one more frame (see PictureVersion).
    const bool queued = !input_.empty() || !pendingStarts_.empty() || pendingIndex_ >= 0 ||
                        background_ != nullptr || mainThreadRead_ != nullptr || !workers_.empty() ||
                        !destroyObjects_.empty() || !destroyComponents_.empty();
    if (queued || changedLastFrame_ || pictureMarked_ || requestedLastFrame_ || frameRequested_ ||
        scheduler_.WaitsForFrame()) {
        due.running = true;
        return due;
    }
    const double at = std::min({scheduler_.NextDueTime(), wakeAtLastFrame_, wakeAt_});
    if (!std::isfinite(at) || time_.timeScale <= 0.0f) {
        return due;  // nothing timed, or game time stands still
    }
    due.seconds = std::max(0.0, (at - time_.time) / static_cast<double>(time_.timeScale));
    return due;
}

void Engine::BuildAskedScene() {
    ApplySceneChange();
}

void Engine::ApplySceneChange() {
    if (mainThreadRead_) {
        auto load = std::exchange(mainThreadRead_, nullptr);
        const ScenePreload preload = std::exchange(mainThreadPreload_, nullptr);
        if (!load->Abandoned()) {
            std::any payload;
            std::string error;
            RunPreload(
                preload, services_.resources, [&](float share) { load->ReportReading(share); },
                payload, error);
            load->FinishReading(std::move(payload), std::move(error));
        }
    }
    if (background_ && background_->ReadingDone() && background_->AllowActivation()) {
        auto load = std::exchange(background_, nullptr);
        std::any payload;
        std::string error;
        {
            std::lock_guard lock(load->mutex_);
            payload = std::move(load->payload_);
            error = std::move(load->error_);
        }
        if (!error.empty()) {
            log_.Error(error);
        }
        BuildScene(load->BuildIndex(), std::move(payload));
        load->done_.store(true);
        return;
    }
    if (pendingIndex_ < 0) {
        return;
    }
    const int index = std::exchange(pendingIndex_, -1);
    // An immediate load reads the scene's resources here, on the main thread.
    std::any payload;
    std::string error;
    RunPreload(
        PreloadOf(index), services_.resources, [](float) {}, payload, error);
    if (!error.empty()) {
        log_.Error(error);
    }
    BuildScene(index, std::move(payload));
}

void Engine::BuildScene(int index, std::any payload) {
    const SceneEntry& entry = scenes_.at(index);
    FlushDestroyed();
    TearDown(*sceneRoot_);
    sceneRoot_ = SceneObject::Make(entry.name);
    currentIndex_ = index;
    currentName_ = entry.name;
    ++sceneChanges_;
    // Built detached, so that no hook runs before every setting is filled.
    preloaded_ = std::move(payload);
    Guard([&] { entry.builder(*this, *sceneRoot_); });
    preloaded_.reset();
    sceneRoot_->SetEngineRecursive(this);
    sceneRoot_->RefreshActive(true);
    MarkPictureChanged();
}

// Ends children before the object's own components. The lists are walked by index, with each
// element held by a copied pointer, because a hook may change them. engine_ is cleared last: hooks
// can still reach the engine, and FlushDestroyed later knows the object as done by the null.
void Engine::TearDown(SceneObject& object) {
    for (size_t i = 0; i < object.children_.size(); ++i) {
        auto child = object.children_[i];
        TearDown(*child);
    }
    for (size_t i = 0; i < object.components_.size(); ++i) {
        auto c = object.components_[i];
        DestroyComponentNow(*c);
    }
    object.engine_ = nullptr;
}

void Engine::Activate(Component& c) {
    c.active_ = true;
    MarkPictureChanged();
    if (!c.created_) {
        c.created_ = true;
        Guard([&] { c.OnCreate(); });
    }
    if (c.active_) {
        Guard([&] { c.OnEnable(); });
    }
    if (c.active_ && !c.started_) {
        if (c.starts_) {
            QueueStart(c);
        } else {
            c.started_ = true;  // no hook waits for the start phase
        }
    }
}

void Engine::Deactivate(Component& c) {
    c.active_ = false;
    MarkPictureChanged();
    c.StopAllSequences();
    Guard([&] { c.OnDisable(); });
}

void Engine::DestroyComponentNow(Component& c) {
    // A component can be reached both through the queue and through its object's teardown; its
    // hooks still run once.
    if (c.destroyed_) {
        return;
    }
    if (c.active_) {
        Deactivate(c);
    }
    c.StopAllSequences();
    c.destroyed_ = true;
    c.destroyQueued_ = true;
    // A component that was never activated had no OnCreate, so it gets no OnDestroy either.
    if (c.created_) {
        Guard([&] { c.OnDestroy(); });
    }
}

void Engine::QueueStart(Component& c) {
    // A weak pointer, so that a queued start does not keep a removed component alive.
    pendingStarts_.push_back(c.weak_from_this());
}

void Engine::RunStarts() {
    // Starting may activate further components; they start in this same pass.
    for (int guard = 0; guard < 64 && !pendingStarts_.empty(); ++guard) {
        auto pending = std::exchange(pendingStarts_, {});
        for (auto& weak : pending) {
            auto c = weak.lock();
            if (!c || !c->active_ || c->started_ || c->destroyQueued_) {
                continue;
            }
            c->started_ = true;
            MarkPictureChanged();
            Guard([&] { c->OnStart(); });
        }
    }
}

void Engine::UpdateTree(SceneObject& object) {
    const auto updatesInSubtree = [](const SceneObject& o) {
        return o.updatersInSubtree_ != 0 && o.shownSelf_ && !o.destroyQueued_;
    };
    if (!updatesInSubtree(object)) {
        return;
    }
    // The walk touches only what it runs: a list of cards has thousands of objects and
    // components, and most of them never update.
    //
    // It holds plain pointers and takes no reference counts: nothing an object or a
    // component does during the frame frees one. Destruction waits for FlushDestroyed,
    // a scene is replaced only before the walk, and a child moved to another parent is
    // owned by that parent. The lists are read by index on every step, as a hook may
    // add components or children, reorder them or move them away.
    for (size_t i = 0; object.ownUpdaters_ != 0 && i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (c->updates_ && c->active_ && c->started_ && !c->destroyQueued_) {
            Guard([c] { c->OnUpdate(); });
        }
    }
    // A list whose own component is its only updater has its cards skipped without
    // touching one of them.
    for (size_t i = 0;
         object.updatersInSubtree_ != object.ownUpdaters_ && i < object.children_.size(); ++i) {
        if (SceneObject* child = object.children_[i].get(); updatesInSubtree(*child)) {
            UpdateTree(*child);
        }
    }
}

void Engine::QueueDestroy(std::shared_ptr<SceneObject> object) {
    destroyObjects_.push_back(std::move(object));
}

void Engine::QueueDestroy(std::shared_ptr<Component> component) {
    destroyComponents_.push_back(std::move(component));
}

void Engine::FlushDestroyed() {
    if (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        MarkPictureChanged();
    }
    // OnDestroy hooks may destroy more; keep going until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto objects = std::exchange(destroyObjects_, {});
        // Children leave their parents in one pass per parent: removing them one at a
        // time would cost the square of the count when a list drops all its cards.
        std::vector<SceneObject*> parents;
#if WF_CHECKS_ENABLED
        std::vector<const SceneObject*> left;
#endif
        for (auto& object : objects) {
            if (object->engine_ == nullptr) {
                continue;  // already torn down with its scene or an ancestor
            }
            TearDown(*object);
            if (SceneObject* parent = object->parent_;
                parent != nullptr && parent->MarkLeaving(*object)) {
                parents.push_back(parent);
            }
#if WF_CHECKS_ENABLED
            left.push_back(object.get());
#endif
        }
        for (SceneObject* parent : parents) {
            parent->DropLeavingChildren();
        }
#if WF_CHECKS_ENABLED
        for (const SceneObject* object : left) {
            WF_ASSERT(object->parent_ == nullptr,
                      "\"" + object->name_ + "\" was destroyed but kept its parent");
        }
#endif
        auto components = std::exchange(destroyComponents_, {});
        for (auto& c : components) {
            SceneObject* owner = c->owner_;
            if (owner == nullptr || c->destroyed_) {
                continue;
            }
            DestroyComponentNow(*c);
            owner->RemoveComponent(*c);
        }
    }
}

std::vector<std::string> Engine::ValidateTree(bool settled) const {
    std::vector<std::string> faults;
    SceneObject::Validation v;
    v.engine = this;
    v.pass = ++validationPasses_;
    v.settled = settled;
    v.limit = kMaxTreeFaults;
    v.faults = &faults;
    for (const auto* root : {persistentRoot_.get(), sceneRoot_.get()}) {
        root->ValidateSubtree(v, nullptr, true, false);
    }
    scheduler_.Validate(faults, kMaxTreeFaults);
    if (settled && (!destroyObjects_.empty() || !destroyComponents_.empty())) {
        faults.emplace_back("the destruction queue is not empty after the frame");
    }
    faults.resize(std::min(faults.size(), kMaxTreeFaults));
    return faults;
}

void Engine::ValidateFrame() const {
    const auto faults = ValidateTree(true);
    if (!faults.empty()) {
        std::string report = "after frame " + std::to_string(time_.frameCount) + ":";
        for (const auto& fault : faults) {
            report += "\n  " + fault;
        }
        ReportCheckFailure("the scene tree is sound", __FILE__, __LINE__, std::move(report));
    }
}

}  // namespace wf
