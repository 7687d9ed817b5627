#include "platform/Engine.h"

#include <algorithm>

#include "platform/Clock.h"

namespace wf {

namespace {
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
    // Hooks still run for what is torn down here; they must not see a half-dead engine.
    TearDown(*sceneRoot_);
    TearDown(*persistentRoot_);
    scheduler_.StopAll();
}

Preferences& Engine::Prefs() const { return RequireService(services_.preferences, "preference"); }
FileSystem& Engine::Files() const { return RequireService(services_.files, "file"); }
Resources& Engine::GetResources() const { return RequireService(services_.resources, "resource"); }
LocationService& Engine::Location() const { return RequireService(services_.location, "location"); }
Compass& Engine::GetCompass() const { return RequireService(services_.compass, "compass"); }
Clock& Engine::GetClock() const { return RequireService(services_.clock, "clock"); }
LinkOpener& Engine::Links() const { return RequireService(services_.links, "link"); }
Permissions& Engine::GetPermissions() const { return RequireService(services_.permissions, "permission"); }
ScreenService& Engine::Screen() const { return RequireService(services_.screen, "screen"); }
GallerySaver& Engine::Gallery() const { return RequireService(services_.gallery, "gallery"); }
FrameCapture& Engine::Capture() const { return RequireService(services_.frameCapture, "frame capture"); }
AudioOutput& Engine::Audio() const { return RequireService(services_.audio, "audio output"); }

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    scenes_[buildIndex] = SceneEntry{std::move(name), std::move(builder)};
}

void Engine::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        throw PlatformError("Scene with build index " + std::to_string(buildIndex) +
                            " couldn't be loaded because it has not been added to the build");
    }
    pendingIndex_ = buildIndex;
}

void Engine::KeepAcrossScenes(SceneObject& object) {
    if (object.parent_ == persistentRoot_.get()) {
        return;
    }
    persistentRoot_->AddChild(object.shared_from_this());
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    std::function<SceneObject*(SceneObject&)> find = [&](SceneObject& o) -> SceneObject* {
        if (!o.shownSelf_ || o.destroyQueued_) {
            return nullptr;
        }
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
    std::shared_ptr<SceneObject> object = make ? make() : nullptr;
    if (!object) {
        throw PlatformError("The object you want to instantiate is null.");
    }
    return parent.AddChild(std::move(object));
}

void Engine::QueueInput(std::function<void()> action) { input_.push_back(std::move(action)); }

void Engine::AddFrameSystem(std::function<void(Engine&)> system) {
    systems_.push_back(std::move(system));
}

void Engine::Step(double realSeconds) {
    if (services_.clock != nullptr) {
        services_.clock->Advance(realSeconds);
    }
    time_.realTime += realSeconds;
    time_.deltaTime = static_cast<float>(realSeconds) * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    log_.SetClock(time_.time, time_.frameCount);

    ApplySceneChange();
    RunStarts();

    auto input = std::exchange(input_, {});
    for (auto& action : input) {
        Guard(action);
    }

    UpdateTree(*persistentRoot_);
    UpdateTree(*sceneRoot_);

    scheduler_.ResumeDue(time_.time);

    for (size_t i = 0; i < systems_.size(); ++i) {
        Guard([&] { systems_[i](*this); });
    }

    FlushDestroyed();

    if (frameSink_ != nullptr) {
        Guard([&] { frameSink_->OnFrame(*this); });
    }
}

void Engine::ApplySceneChange() {
    if (pendingIndex_ < 0) {
        return;
    }
    const int index = std::exchange(pendingIndex_, -1);
    const SceneEntry& entry = scenes_.at(index);
    FlushDestroyed();
    TearDown(*sceneRoot_);
    sceneRoot_ = SceneObject::Make(entry.name);
    currentIndex_ = index;
    currentName_ = entry.name;
    ++sceneChanges_;
    // Built detached, so that no hook runs before every setting is filled.
    Guard([&] { entry.builder(*this, *sceneRoot_); });
    sceneRoot_->SetEngineRecursive(this);
    sceneRoot_->RefreshActive(true);
}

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
    if (!c.created_) {
        c.created_ = true;
        Guard([&] { c.OnCreate(); });
    }
    if (c.active_) {
        Guard([&] { c.OnEnable(); });
    }
    if (c.active_ && !c.started_) {
        QueueStart(c);
    }
}

void Engine::Deactivate(Component& c) {
    c.active_ = false;
    c.StopAllSequences();
    Guard([&] { c.OnDisable(); });
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.destroyed_) {
        return;
    }
    if (c.active_) {
        Deactivate(c);
    }
    c.StopAllSequences();
    c.destroyed_ = true;
    c.destroyQueued_ = true;
    if (c.created_) {
        Guard([&] { c.OnDestroy(); });
    }
}

void Engine::QueueStart(Component& c) { pendingStarts_.push_back(c.weak_from_this()); }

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
            Guard([&] { c->OnStart(); });
        }
    }
}

void Engine::UpdateTree(SceneObject& object) {
    if (object.updatersInSubtree_ == 0 || !object.shownSelf_ || object.destroyQueued_) {
        return;
    }
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (c->updates_ && c->active_ && c->started_ && !c->destroyQueued_) {
            auto keep = object.components_[i];
            Guard([&] { c->OnUpdate(); });
        }
    }
    for (size_t i = 0; i < object.children_.size(); ++i) {
        auto child = object.children_[i];
        UpdateTree(*child);
    }
}

void Engine::QueueDestroy(std::shared_ptr<SceneObject> object) {
    destroyObjects_.push_back(std::move(object));
}

void Engine::QueueDestroy(std::shared_ptr<Component> component) {
    destroyComponents_.push_back(std::move(component));
}

void Engine::FlushDestroyed() {
    // OnDestroy hooks may destroy more; keep going until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto objects = std::exchange(destroyObjects_, {});
        for (auto& object : objects) {
            if (object->engine_ == nullptr) {
                continue;  // already torn down with its scene or an ancestor
            }
            TearDown(*object);
            if (SceneObject* parent = object->parent_) {
                parent->AddUpdaters(-object->updatersInSubtree_);
                auto& siblings = parent->children_;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
                object->parent_ = nullptr;
            }
        }
        auto components = std::exchange(destroyComponents_, {});
        for (auto& c : components) {
            SceneObject* owner = c->owner_;
            if (owner == nullptr || c->destroyed_) {
                continue;
            }
            DestroyComponentNow(*c);
            if (c->updates_) {
                owner->AddUpdaters(-1);
            }
            auto& list = owner->components_;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
            c->owner_ = nullptr;
        }
    }
}

}  // namespace wf
