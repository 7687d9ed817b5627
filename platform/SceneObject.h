#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Check.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace wf {

class Engine;

// A node of a scene: name, tag, layer, its own shown flag, a transform relative to its
// parent, ordered children and components. It is shown in the hierarchy only when it and
// every ancestor are shown. Objects belong to their parent (or their scene, at the root)
// and are destroyed at the end of the frame in which Destroy() was called.
//
// SceneObject, Component and Engine are friends; each keeps its own invariants, and the
// others change that state only through its members. SceneObject keeps:
//   - the links: each child's parent_ is the object whose children_ list it, once;
//     only AddChild, the detached Destroy and the destruction pass's
//     MarkLeaving/DropLeavingChildren change them;
//   - ownership: each component's owner_ is the object whose components_ list it, once
//     (Attach, RemoveComponent);
//   - the updater counts: ownUpdaters_ counts its components that override OnUpdate,
//     updatersInSubtree_ those of its whole subtree;
//   - a subtree's engine_ (SetEngineRecursive) and finite transforms with a unit rotation:
//     the transform setters refuse what is not finite and leave the transform as it was.
// ValidateSubtree checks all of these, and the component states the engine keeps.
class SceneObject : public std::enable_shared_from_this<SceneObject> {
  public:
    static std::shared_ptr<SceneObject> Make(std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) {
        MarkChanged(layer != layer_);
        layer_ = layer;
    }

    // Own shown flag, and whether it and all its ancestors are shown.
    bool ShownSelf() const { return shownSelf_; }
    bool ShownInHierarchy() const;
    void SetShown(bool shown);
    void Show() { SetShown(true); }
    void Hide() { SetShown(false); }

    // --- Hierarchy -------------------------------------------------------------------
    SceneObject* Parent() const { return parent_; }
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    SceneObject& Child(size_t index) const { return *children_.at(index); }
    // Appends `child` (detached, or moved from another parent) as the last child.
    SceneObject& AddChild(std::shared_ptr<SceneObject> child);
    // Makes a new empty object as the last child.
    SceneObject& AddChild(std::string name);
    // Puts the children in a new order: the child at index from[i] becomes child i. `from`
    // names every current child exactly once, or a PlatformError is thrown and the order
    // stays as it was. Objects keep everything else (their components, subtrees and
    // state), so a list can move its rows instead of filling them anew. The frame's walk
    // reads the order as it goes: reorder from the parent's own components or outside
    // the walk, as a child that reorders its siblings may see one of them visited twice
    // or not at all in that frame.
    void ReorderChildren(std::span<const size_t> from);
    // The first direct child with this name, or nullptr.
    SceneObject* FindChild(std::string_view name) const;
    // A descendant by a path of names separated by '/', e.g. "Panel/Title".
    SceneObject* FindPath(std::string_view path) const;
    // Marks every child for destruction at the end of the frame.
    void DestroyChildren();
    // Marks this object (with its subtree) for destruction at the end of the frame.
    void Destroy();
    bool Destroyed() const { return destroyQueued_; }
    // "Root/Panel/Title"
    std::string Path() const;

    // --- Components ------------------------------------------------------------------
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component), OverridesUpdate<T>::value,
               OverridesStart<T>::value || OverridesUpdate<T>::value);
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyQueued_) {
                return t;
            }
        }
        return nullptr;
    }
    // The component, or a PlatformError naming the object and the type.
    template <typename T>
    T& RequireComponent() const {
        if (T* t = GetComponent<T>()) {
            return *t;
        }
        ThrowMissingComponent(TypeNameOf(typeid(T)));
    }
    template <typename T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

    // --- Transform -------------------------------------------------------------------
    const glm::vec3& LocalPosition() const { return localPosition_; }
    const glm::quat& LocalRotation() const { return localRotation_; }
    const glm::vec3& LocalScale() const { return localScale_; }
    // The transform setters take finite numbers only: any other throws PlatformError and
    // leaves the transform as it was, so a NaN from a script or a recording cannot spread
    // through every matrix below the object.
    void SetLocalPosition(const glm::vec3& p) {
        WF_CHECK_ARG(IsFinite(p), BadTransform("local position", p));
        MarkChanged(p != localPosition_);
        localPosition_ = p;
    }
    // Normalised on the way in; a rotation of length 0 is taken as none.
    void SetLocalRotation(const glm::quat& r);
    void SetLocalScale(const glm::vec3& s) {
        WF_CHECK_ARG(IsFinite(s), BadTransform("local scale", s));
        MarkChanged(s != localScale_);
        localScale_ = s;
    }
    // Local rotation from Euler angles in degrees (the engine's one convention).
    void SetLocalEuler(const glm::vec3& degrees);
    glm::vec3 LocalEuler() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldMatrix() const;
    // The inverse of WorldMatrix: scene coordinates into this object's own.
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 WorldPosition() const;
    glm::quat WorldRotation() const;
    glm::vec3 WorldEuler() const;
    void SetWorldPosition(const glm::vec3& p);
    void SetWorldRotation(const glm::quat& r);
    void SetWorldEuler(const glm::vec3& degrees);
    // Turns the object about its own axes by Euler angles in degrees:
    // local rotation becomes local rotation × rotation(degrees).
    void RotateLocal(const glm::vec3& degrees);
    // A point from this object's local coordinates into the scene's, and back.
    glm::vec3 LocalToWorld(const glm::vec3& p) const;
    glm::vec3 WorldToLocal(const glm::vec3& p) const;

    // The engine of the live scene this object is in; nullptr for a template.
    Engine* GetEngine() const { return engine_; }

    static bool IsFinite(const glm::vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
    static bool IsFinite(const glm::quat& q) {
        return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    }

  private:
    friend class Engine;
    friend class Component;
    // Tests define it to break links on purpose and see the validator name them.
    friend struct TreeTamper;
    // Only Make can build one: objects live in shared pointers, which handles rely on.
    struct MakeKey {};

  public:
    SceneObject(MakeKey, std::string name) : name_(std::move(name)) {}

  private:
    // The parent whose transform this object's world placement goes through: none for a
    // parent at the top of the tree with no transform of its own, as the scene root is,
    // so its children's matrices skip a multiplication by the identity.
    const SceneObject* TransformingParent() const;
    void Attach(std::shared_ptr<Component> component, bool updates, bool starts);
    [[noreturn]] void ThrowMissingComponent(const std::string& type) const;
    // Walks the subtree and brings every component's active state in line with the
    // object's shown state. Called when shown flags or membership of a live scene change.
    void RefreshActive(bool parentShown);
    void RefreshActive();
    void SetEngineRecursive(Engine* engine);
    // When `changed`, tells the engine of a live scene that what it shows changed
    // (Engine::MarkPictureChanged).
    void MarkChanged(bool changed = true) const;
    void AddUpdaters(int delta);
    // One of this object's own components that override OnUpdate came or went.
    void AddOwnUpdater(int delta);
    // Takes a component off this object (its updater count with it) and clears its owner.
    void RemoveComponent(Component& component);
    // The destruction pass, in two steps, so that a parent drops all its leaving children
    // in one pass: MarkLeaving takes `child`'s updaters off this object and marks it; it
    // returns true for the first child marked, when the caller must remember this parent.
    // DropLeavingChildren then removes every marked child and clears its parent.
    bool MarkLeaving(SceneObject& child);
    void DropLeavingChildren();
    // The message of a refused transform: the object, what was set and the numbers.
    std::string BadTransform(std::string_view what, const glm::vec3& value) const;
    std::string BadTransform(std::string_view what, const glm::quat& value) const;

    // The walk of Engine::ValidateTree. Checks this object as a child of `parent` in the
    // tree of `engine`, then its components and its subtree, and adds a line per fault to
    // `faults` (up to its limit). `path` holds the objects above, for naming; `pass`
    // marks what this walk has visited, so that an object reached twice (listed twice,
    // or in a cycle) is reported once and not walked again. `settled` asks for the state
    // at the end of a frame, when nothing waits for destruction. Returns the updaters of
    // the subtree as counted.
    struct Validation {
        const Engine* engine = nullptr;
        uint64_t pass = 0;
        bool settled = false;
        size_t limit = 0;
        std::vector<std::string>* faults = nullptr;
        std::vector<const SceneObject*> path;
        bool Full() const { return faults->size() >= limit; }
        void Fault(const SceneObject* at, std::string_view what);
    };
    int ValidateSubtree(Validation& v, const SceneObject* parent, bool parentShown,
                        bool parentQueued) const;
    // Its steps: the object's own links, transform and marks; its components, returning
    // those that update; one component; the children, returning the updaters below.
    void ValidateSelf(Validation& v, const SceneObject* parent) const;
    int ValidateComponents(Validation& v, bool shown, bool queued) const;
    void ValidateComponent(Validation& v, const Component& k, bool shown, bool queued) const;
    int ValidateChildren(Validation& v, bool shown, bool queued) const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool shownSelf_ = true;
    bool destroyQueued_ = false;
    bool detachPending_ = false;   // leaves its parent in this frame's destruction pass
    bool compactPending_ = false;  // has children leaving in this pass
    SceneObject* parent_ = nullptr;
    Engine* engine_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    // Components in this subtree that override OnUpdate; the frame walk skips subtrees
    // without any.
    int updatersInSubtree_ = 0;
    // Those of them on this object itself; the walk looks at no component of an object
    // without any.
    int ownUpdaters_ = 0;
    // The last validation pass that reached this object.
    mutable uint64_t validationPass_ = 0;

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

// A template: a function that makes a fresh object tree (a card, a placed object).
using Template = std::function<std::shared_ptr<SceneObject>()>;

}  // namespace wf
