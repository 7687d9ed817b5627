#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Check.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"
#include "platform/SequenceScheduler.h"

namespace wf {

class Engine;
class SceneObject;

// A behaviour attached to a scene object. Public fields are the settings the scene
// fills, with their documented defaults; working state is private. The engine calls
// the hooks:
//   OnCreate   once, when the object first becomes shown in a live scene
//   OnEnable   each time the component becomes active (enabled, object shown)
//   OnStart    once, in the frame after it first became active, before OnUpdate
//   OnUpdate   every frame while active (only components that override it are visited)
//   OnDisable  each time it stops being active; its sequences end here
//   OnDestroy  once, when it or its object is destroyed
// A hook that throws is logged as an error with the exception's message; the frame
// goes on.
//
// Of the state the engine's three friend classes share, a component keeps its own switch
// (enabled_) and the ids of the sequences it started. Its owner_ is kept by SceneObject
// (Attach, RemoveComponent), and its life (active_, created_, started_, destroyed_) by
// Engine, which alone runs the hooks: active only while enabled on a shown object of a
// live scene, created before it is first active, destroyed once and then never active.
class Component : public std::enable_shared_from_this<Component> {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The object it is attached to; a component that was taken off one has none.
    SceneObject& Owner() const {
        WF_ASSERT(owner_ != nullptr, TypeName() + " is attached to no object");
        return *owner_;
    }
    // The engine of the scene the component lives in; throws while it is in a template
    // that has not been made into a scene object yet.
    Engine& GetEngine() const;
    bool HasEngine() const;

    // The component's own switch; it runs only while it is enabled and its object is
    // shown in the hierarchy.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActive() const { return active_; }
    bool Started() const { return started_; }
    bool Destroyed() const { return destroyed_; }

    // Starts a timed sequence owned by this component; it runs at once up to its first
    // wait. It ends when it returns, when StopSequence/StopAllSequences is called, or
    // when the component is disabled or destroyed.
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();
    bool IsSequenceRunning(SequenceId id) const;

    // Marks the component for removal at the end of the frame.
    void Destroy();

    std::string TypeName() const;

  protected:
    Component() = default;

    // When `changed`, tells the engine of a live scene that what it shows changed
    // (Engine::MarkPictureChanged).
    void MarkChanged(bool changed = true) const;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class SceneObject;
    friend class Engine;
    friend struct TreeTamper;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool active_ = false;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    bool updates_ = false;  // overrides OnUpdate
    bool starts_ = true;    // overrides OnStart or OnUpdate: waits for the start phase
    std::vector<SequenceId> sequences_;
    // The last validation pass that reached this component (SceneObject::ValidateSubtree).
    mutable uint64_t validationPass_ = 0;
};

// True when T overrides OnUpdate: the engine's every-frame walk visits only those.
template <typename T>
struct OverridesUpdate {
    template <typename U>
    static constexpr bool Check() {
        // A member function pointer taken through U names the class that declares the
        // override it finds; it is Component's own only when nothing overrides it.
        struct Probe : U {
            using U::OnUpdate;
        };
        return !std::is_same_v<decltype(&Probe::OnUpdate), void (Component::*)()>;
    }
    static constexpr bool value = Check<T>();
};

// True when T overrides OnStart. A component that overrides neither OnStart nor OnUpdate
// is started as it is enabled: there is nothing to wait for, and a list of thousands of
// cards would otherwise queue every label and image for the start phase.
template <typename T>
struct OverridesStart {
    template <typename U>
    static constexpr bool Check() {
        struct Probe : U {
            using U::OnStart;
        };
        return !std::is_same_v<decltype(&Probe::OnStart), void (Component::*)()>;
    }
    static constexpr bool value = Check<T>();
};

}  // namespace wf
