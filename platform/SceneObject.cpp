#include "platform/SceneObject.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "platform/Engine.h"
#include "platform/Rotation.h"

namespace wf {

std::shared_ptr<SceneObject> SceneObject::Make(std::string name) {
    return std::make_shared<SceneObject>(MakeKey{}, std::move(name));
}

SceneObject::~SceneObject() {
    for (auto& c : components_) {
        c->owner_ = nullptr;
    }
    for (auto& child : children_) {
        child->parent_ = nullptr;
    }
}

bool SceneObject::ShownInHierarchy() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->shownSelf_) {
            return false;
        }
    }
    return true;
}

void SceneObject::SetShown(bool shown) {
    if (shownSelf_ == shown) {
        return;
    }
    shownSelf_ = shown;
    MarkChanged();
    if (engine_ != nullptr) {
        RefreshActive();
    }
}

void SceneObject::RefreshActive() {
    RefreshActive(parent_ == nullptr || parent_->ShownInHierarchy());
}

void SceneObject::RefreshActive(bool parentShown) {
    const bool shown = parentShown && shownSelf_ && engine_ != nullptr && !destroyQueued_;
    // Index loops: a hook may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) {
        auto c = components_[i];
        const bool want = shown && c->enabled_ && !c->destroyQueued_;
        if (want && !c->active_) {
            engine_->Activate(*c);
        } else if (!want && c->active_) {
            engine_->Deactivate(*c);
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        auto child = children_[i];
        child->RefreshActive(shown);
    }
}

void SceneObject::SetEngineRecursive(Engine* engine) {
    engine_ = engine;
    for (auto& child : children_) {
        child->SetEngineRecursive(engine);
    }
}

void SceneObject::MarkChanged(bool changed) const {
    if (changed && engine_ != nullptr) {
        engine_->MarkPictureChanged();
    }
}

void SceneObject::AddUpdaters(int delta) {
    for (SceneObject* o = this; o != nullptr; o = o->parent_) {
        o->updatersInSubtree_ += delta;
    }
}

void SceneObject::AddOwnUpdater(int delta) {
    ownUpdaters_ += delta;
    AddUpdaters(delta);
}

SceneObject& SceneObject::AddChild(std::shared_ptr<SceneObject> child) {
    if (!child) {
        throw PlatformError("Cannot add an empty object as a child of " + Path());
    }
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (o == child.get()) {
            throw PlatformError("Cannot make " + child->Path() + " a child of its own descendant");
        }
    }
    if (SceneObject* old = child->parent_) {
        old->AddUpdaters(-child->updatersInSubtree_);
        auto& siblings = old->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    child->parent_ = this;
    if (children_.capacity() == 0) {
        children_.reserve(4);  // objects that have children mostly have a few
    }
    SceneObject& added = *child;
    children_.push_back(std::move(child));  // moved: a list adds thousands of cards
    MarkChanged();
    AddUpdaters(added.updatersInSubtree_);
    if (added.engine_ != engine_) {
        added.SetEngineRecursive(engine_);
    }
    added.RefreshActive(ShownInHierarchy() && engine_ != nullptr);
    return added;
}

SceneObject& SceneObject::AddChild(std::string name) {
    return AddChild(Make(std::move(name)));
}

void SceneObject::ReorderChildren(std::span<const size_t> from) {
    const size_t n = children_.size();
    if (from.size() != n) {
        throw PlatformError("Cannot reorder the " + std::to_string(n) + " children of " + Path() +
                            " by " + std::to_string(from.size()) + " places");
    }
    // Checked in full before anything moves, so a bad order leaves the children as they were.
    std::vector<bool> named(n, false);
    for (const size_t index : from) {
        if (index >= n || named[index]) {
            throw PlatformError("Cannot reorder the children of " + Path() + ": child " +
                                std::to_string(index) +
                                (index >= n ? " does not exist" : " is named twice"));
        }
        named[index] = true;
    }
    std::vector<std::shared_ptr<SceneObject>> reordered;
    reordered.reserve(n);
    for (const size_t index : from) {
        reordered.push_back(std::move(children_[index]));
    }
    for (size_t i = 0; i < n; ++i) {
        if (from[i] != i) {
            MarkChanged();
            break;
        }
    }
    children_ = std::move(reordered);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name && !child->destroyQueued_) {
            return child.get();
        }
    }
    return nullptr;
}

SceneObject* SceneObject::FindPath(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        current = current->FindChild(part);
        if (current == nullptr) {
            return nullptr;
        }
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

void SceneObject::DestroyChildren() {
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->Destroy();
    }
}

void SceneObject::Destroy() {
    if (destroyQueued_) {
        return;
    }
    if (engine_ != nullptr) {
        destroyQueued_ = true;
        engine_->QueueDestroy(shared_from_this());
        return;
    }
    // Not in a live scene: nothing runs, so it can go at once.
    destroyQueued_ = true;
    if (parent_ != nullptr) {
        auto keep = shared_from_this();
        parent_->AddUpdaters(-updatersInSubtree_);
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
        parent_ = nullptr;
    }
}

std::string SceneObject::Path() const {
    std::string path = name_;
    for (const SceneObject* o = parent_; o != nullptr && o->parent_ != nullptr; o = o->parent_) {
        path = o->name_ + "/" + path;
    }
    return path;
}

void SceneObject::Attach(std::shared_ptr<Component> component, bool updates, bool starts) {
    component->owner_ = this;
    component->updates_ = updates;
    component->starts_ = starts;
    Component& attached = *component;
    components_.push_back(std::move(component));
    if (updates) {
        AddOwnUpdater(1);
    }
    if (engine_ != nullptr && ShownInHierarchy() && attached.enabled_ && !destroyQueued_) {
        engine_->Activate(attached);
    }
}

void SceneObject::ThrowMissingComponent(const std::string& type) const {
    throw PlatformError("There is no " + type + " attached to the object \"" + Path() + "\"");
}

void SceneObject::SetLocalEuler(const glm::vec3& degrees) {
    const glm::quat r = EulerToQuat(degrees);
    MarkChanged(r != localRotation_);
    localRotation_ = r;
}

glm::vec3 SceneObject::LocalEuler() const {
    return QuatToEuler(localRotation_);
}

glm::mat4 SceneObject::LocalMatrix() const {
    // Translation × rotation × scale, written out: the rotation's columns scaled, the
    // position as the last column. The same numbers as multiplying the three out, for
    // finite values.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    return {glm::vec4(r[0] * localScale_.x, 0.0f), glm::vec4(r[1] * localScale_.y, 0.0f),
            glm::vec4(r[2] * localScale_.z, 0.0f), glm::vec4(localPosition_, 1.0f)};
}

const SceneObject* SceneObject::TransformingParent() const {
    const SceneObject* p = parent_;
    const bool plainTop = p != nullptr && p->parent_ == nullptr &&
                          p->localPosition_ == glm::vec3(0.0f) &&
                          p->localRotation_ == glm::quat(1.0f, 0.0f, 0.0f, 0.0f) &&
                          p->localScale_ == glm::vec3(1.0f);
    return plainTop ? nullptr : p;
}

glm::mat4 SceneObject::WorldMatrix() const {
    const SceneObject* p = TransformingParent();
    return p != nullptr ? p->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::mat4 SceneObject::WorldToLocalMatrix() const {
    // (T R S)⁻¹ = S⁻¹ Rᵀ T⁻¹ at each level, the parent's first: no general inverse.
    const glm::mat3 back = glm::transpose(glm::mat3_cast(localRotation_));
    const glm::vec3 unscale = 1.0f / localScale_;
    glm::mat4 m(glm::mat3(back[0] * unscale, back[1] * unscale, back[2] * unscale));
    m[3] = glm::vec4(-(glm::mat3(m) * localPosition_), 1.0f);
    const SceneObject* p = TransformingParent();
    return p != nullptr ? m * p->WorldToLocalMatrix() : m;
}

glm::vec3 SceneObject::WorldPosition() const {
    const SceneObject* p = TransformingParent();
    return p != nullptr ? glm::vec3(p->WorldMatrix() * glm::vec4(localPosition_, 1.0f))
                        : localPosition_;
}

glm::quat SceneObject::WorldRotation() const {
    return parent_ != nullptr ? parent_->WorldRotation() * localRotation_ : localRotation_;
}

glm::vec3 SceneObject::WorldEuler() const {
    return QuatToEuler(WorldRotation());
}

void SceneObject::SetWorldPosition(const glm::vec3& p) {
    const SceneObject* above = TransformingParent();
    SetLocalPosition(above != nullptr ? glm::vec3(above->WorldToLocalMatrix() * glm::vec4(p, 1.0f))
                                      : p);
}

void SceneObject::SetWorldRotation(const glm::quat& r) {
    SetLocalRotation(parent_ != nullptr ? glm::inverse(parent_->WorldRotation()) * r : r);
}

void SceneObject::SetWorldEuler(const glm::vec3& degrees) {
    SetWorldRotation(EulerToQuat(degrees));
}

void SceneObject::RotateLocal(const glm::vec3& degrees) {
    SetLocalRotation(localRotation_ * EulerToQuat(degrees));
}

glm::vec3 SceneObject::LocalToWorld(const glm::vec3& p) const {
    return glm::vec3(WorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 SceneObject::WorldToLocal(const glm::vec3& p) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(p, 1.0f));
}

}  // namespace wf
