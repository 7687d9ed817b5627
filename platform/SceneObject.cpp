/*
 * Keeps a scene tree and its components consistent while nodes are added, moved, hidden and
 * destroyed, and converts between local and world coordinates. Structural changes adjust the
 * parent links first, then the updater counts up the chain of ancestors, then the engine pointer,
 * and last the active state of components, whose hooks may run code that changes the tree again.
 * In a live scene activation and destruction go through the engine; a detached tree changes at
 * once. World transforms are worked out from the ancestors on each call. The validation walk
 * recounts everything from the lists and reports where the stored state disagrees.
 */
#include "platform/SceneObject.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/Engine.h"
#include "platform/Rotation.h"

namespace wf {

std::shared_ptr<SceneObject> SceneObject::Make(std::string name) {
    // The constructor is public because make_shared calls it from outside the class; the private
    // MakeKey argument is what limits its use.
    return std::make_shared<SceneObject>(MakeKey{}, std::move(name));
}

// Children and components may outlive this object when someone else holds a shared pointer to
// them. Their links back are raw pointers, so they are cleared here or they would dangle.
SceneObject::~SceneObject() {
    for (auto& c : components_) {
        c->owner_ = nullptr;
    }
    for (auto& child : children_) {
        child->parent_ = nullptr;
    }
}

// Walks up to the root on each call, so the cost grows with depth. One hidden ancestor is enough
// to hide the object, whatever its own flag says.
bool SceneObject::ShownInHierarchy() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->shownSelf_) {
            return false;
        }
    }
    return true;
}

// Setting the flag to the value it has does nothing. In a detached tree just the flag changes, and
// AddChild brings the components in line when the tree joins a live scene.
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
    // An object without a parent counts as having a shown parent, so its own flag decides.
    RefreshActive(parent_ == nullptr || parent_->ShownInHierarchy());
}

// The parent's state is passed down rather than looked up, so the walk doesn't climb to the root
// again for each descendant. Activate and Deactivate are called just for components whose state
// differs from the wanted one, so repeating the walk with nothing changed calls no hooks.
void SceneObject::RefreshActive(bool parentShown) {
    const bool shown = parentShown && shownSelf_ && engine_ != nullptr && !destroyQueued_;
    // Index loops: a hook may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) {
        // Copied as a shared pointer, because a hook that adds a component can reallocate the
        // vector and a reference into it would dangle. The child below is copied for the same
        // reason.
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

// Sets pointers and nothing else. The active states must be refreshed afterwards, as AddChild
// does.
void SceneObject::SetEngineRecursive(Engine* engine) {
    engine_ = engine;
    for (auto& child : children_) {
        child->SetEngineRecursive(engine);
    }
}

// Setters pass the result of comparing the old and new values, so writing the same value again
// doesn't mark the picture as changed. Without an engine this does nothing.
void SceneObject::MarkChanged(bool changed) const {
    if (changed && engine_ != nullptr) {
        engine_->MarkPictureChanged();
    }
}

// Adds delta to this object and each ancestor, so it must run while the parent links still
// describe the chain to be changed.
void SceneObject::AddUpdaters(int delta) {
    for (SceneObject* o = this; o != nullptr; o = o->parent_) {
        o->updatersInSubtree_ += delta;
        WF_ASSERT(o->updatersInSubtree_ >= o->ownUpdaters_,
                  "\"" + o->Path() + "\" counts fewer updaters in its subtree than its own");
    }
}

void SceneObject::AddOwnUpdater(int delta) {
    // The own count changes before the subtree count. Taking off the last updater the other way
    // round would leave a subtree count of 0 beside an own count of 1 and trip the assertion in
    // AddUpdaters.
    ownUpdaters_ += delta;
    WF_ASSERT(ownUpdaters_ >= 0, "\"" + Path() + "\" counts fewer than no updaters");
    AddUpdaters(delta);
}

// The caller must hold a shared pointer to the component: the erase drops the one held here, and
// owner_ is written after it.
void SceneObject::RemoveComponent(Component& component) {
    WF_ASSERT(component.owner_ == this,
              component.TypeName() + " is not a component of \"" + Path() + "\"");
    if (component.updates_) {
        AddOwnUpdater(-1);
    }
    const size_t before = components_.size();
    std::erase_if(components_,
                  [&](const std::shared_ptr<Component>& c) { return c.get() == &component; });
    WF_ASSERT(components_.size() + 1 == before,
              component.TypeName() + " was not listed once by \"" + Path() + "\"");
    component.owner_ = nullptr;
}

// The child stays listed and keeps its own counts and parent until DropLeavingChildren. Only this
// object and its ancestors lose its updaters, so a child with 3 in its subtree lowers each of them
// by 3.
bool SceneObject::MarkLeaving(SceneObject& child) {
    WF_ASSERT(child.parent_ == this, "\"" + child.Path() + "\" leaves a parent it does not have");
    AddUpdaters(-child.updatersInSubtree_);
    child.detachPending_ = true;
    // The exchange returns the old flag, so the first marked child gives true and later ones give
    // false until the drop clears the flag. The caller thus notes each parent once.
    return !std::exchange(compactPending_, true);
}

void SceneObject::DropLeavingChildren() {
    WF_ASSERT(compactPending_, "\"" + Path() + "\" has no children leaving");
    compactPending_ = false;
    // One pass over the list however many children leave, and those that stay keep their order.
    // The mark and the parent link are cleared before the list lets go of the child, as someone
    // else may still hold it.
    std::erase_if(children_, [](const std::shared_ptr<SceneObject>& child) {
        if (!child->detachPending_) {
            return false;
        }
        child->detachPending_ = false;
        child->parent_ = nullptr;
        return true;
    });
}

// Both refusals come before any change, so a throw leaves the two trees as they were.
SceneObject& SceneObject::AddChild(std::shared_ptr<SceneObject> child) {
    if (!child) {
        throw PlatformError("Cannot add an empty object as a child of " + Path());
    }
    // The search starts at this object itself, so adding an object to itself is refused as well as
    // adding an ancestor. Either would make a cycle, and the walks up the parents would never end.
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (o == child.get()) {
            throw PlatformError("Cannot make " + child->Path() + " a child of its own descendant");
        }
    }
    // Adding a child to the parent it already has also comes through here: it is taken out and
    // appended last, and the counts go down and up by the same amount. The parameter holds a
    // shared pointer, so the child survives the erase.
    if (SceneObject* old = child->parent_) {
        old->AddUpdaters(-child->updatersInSubtree_);
        auto& siblings = old->children_;
        const size_t before = siblings.size();
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
        WF_ASSERT(siblings.size() + 1 == before,
                  "\"" + child->Path() + "\" was not listed once by its parent");
    }
    child->parent_ = this;
    if (children_.capacity() == 0) {
        children_.reserve(4);  // objects that have children mostly have a few
    }
    SceneObject& added = *child;
    children_.push_back(std::move(child));  // moved: a list adds thousands of cards
    MarkChanged();
    AddUpdaters(added.updatersInSubtree_);
    // The engine pointer goes through the subtree before the refresh, because RefreshActive
    // activates components through it.
    if (added.engine_ != engine_) {
        added.SetEngineRecursive(engine_);
    }
    // Comes last, since the hooks it sets off may look at the tree and need the links, counts and
    // engine in place.
    added.RefreshActive(ShownInHierarchy() && engine_ != nullptr);
    return added;
}

SceneObject& SceneObject::AddChild(std::string name) {
    return AddChild(Make(std::move(name)));
}

// With children A, B, C, the order {2, 0, 1} gives C, A, B.
void SceneObject::ReorderChildren(std::span<const size_t> from) {
    const size_t n = children_.size();
    if (from.size() != n) {
        throw PlatformError("Cannot reorder the " + std::to_string(n) + " children of " + Path() +
                            " by " + std::to_string(from.size()) + " places");
    }
    // Checked in full before anything moves, so a bad order leaves the children as they were.
    std::vector<bool> named(n, false);
    // With the count equal to n, indices in range and no repeats, each child is named exactly
    // once, so no child can be lost.
    for (const size_t index : from) {
        if (index >= n || named[index]) {
            throw PlatformError("Cannot reorder the children of " + Path() + ": child " +
                                std::to_string(index) +
                                (index >= n ? " does not exist" : " is named twice"));
        }
        named[index] = true;
    }
    std::vector<std::shared_ptr<SceneObject>> reordered;
    // Reserved before the first move, so an allocation failure can't leave children_ half emptied.
    reordered.reserve(n);
    for (const size_t index : from) {
        reordered.push_back(std::move(children_[index]));
    }
    // The order {0, 1, 2} changes nothing on screen and isn't marked as a change.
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
        // Children waiting for destruction are passed over, so a new child with the same name is
        // found in the same frame.
        if (child->name_ == name && !child->destroyQueued_) {
            return child.get();
        }
    }
    return nullptr;
}

// For "Panel/Title" the first round finds Panel and leaves "Title". An empty path gives this
// object itself, and a trailing slash is ignored: "Panel/" gives Panel. An empty part between two
// slashes looks for a child with an empty name.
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
    // A second call does nothing, so an object is queued once.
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
        // The parent's list may hold the last shared pointer. Without this one the erase could
        // delete the object while the lines below still use it.
        auto keep = shared_from_this();
        parent_->AddUpdaters(-updatersInSubtree_);
        auto& siblings = parent_->children_;
        const size_t before = siblings.size();
        siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
        WF_ASSERT(siblings.size() + 1 == before,
                  "\"" + Path() + "\" was not listed once by its parent");
        parent_ = nullptr;
    }
}

// The top of the tree is left out: Title under Panel under the root gives "Panel/Title". The top
// object itself gives its own name.
std::string SceneObject::Path() const {
    std::string path = name_;
    for (const SceneObject* o = parent_; o != nullptr && o->parent_ != nullptr; o = o->parent_) {
        path = o->name_ + "/" + path;
    }
    return path;
}

// A component attached to a hidden object, or in a detached tree, stays inactive until a later
// RefreshActive finds it shown.
void SceneObject::Attach(std::shared_ptr<Component> component, bool updates, bool starts) {
    WF_ASSERT(component->owner_ == nullptr, component->TypeName() + " already has an owner");
    component->owner_ = this;
    component->updates_ = updates;
    component->starts_ = starts;
    Component& attached = *component;
    components_.push_back(std::move(component));
    if (updates) {
        AddOwnUpdater(1);
    }
    // Activation follows the listing and the count, so a hook run by it finds the component
    // already attached to its owner.
    if (engine_ != nullptr && ShownInHierarchy() && attached.enabled_ && !destroyQueued_) {
        engine_->Activate(attached);
    }
}

void SceneObject::ThrowMissingComponent(const std::string& type) const {
    throw PlatformError("There is no " + type + " attached to the object \"" + Path() + "\"");
}

namespace {

// Compares the squared length, which saves a square root: 1.00005 passes and 1.0002 does not. A
// NaN fails the comparison and so is not unit.
bool IsUnit(const glm::quat& q) {
    return std::abs(glm::dot(q, q) - 1.0f) < 1e-4f;
}

}  // namespace

std::string SceneObject::BadTransform(std::string_view what, const glm::vec3& value) const {
    return fmt::format("Cannot set the {} of \"{}\" to ({}, {}, {}): it takes finite numbers only",
                       what, Path(), value.x, value.y, value.z);
}

std::string SceneObject::BadTransform(std::string_view what, const glm::quat& value) const {
    return fmt::format(
        "Cannot set the {} of \"{}\" to (w {}, x {}, y {}, z {}): it takes finite numbers only",
        what, Path(), value.w, value.x, value.y, value.z);
}

void SceneObject::SetLocalRotation(const glm::quat& r) {
    WF_CHECK_ARG(IsFinite(r), BadTransform("local rotation", r));
    // For a quaternion of length 0, glm's normalize gives the identity, which is how "no rotation"
    // comes out.
    glm::quat n = glm::normalize(r);
    // A component of 1e20 squares to 1e40, beyond the range of float, so the first result is
    // unusable; doubles hold that square easily.
    if (!IsUnit(n) && glm::dot(r, r) != 0.0f) {
        // The squared length overflowed (or vanished) in single precision.
        n = glm::quat(glm::normalize(glm::dquat(r)));
    }
    WF_ASSERT(IsUnit(n) || n == glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
              "a normalised rotation is not of length 1");
    MarkChanged(n != localRotation_);
    localRotation_ = n;
}

void SceneObject::SetLocalEuler(const glm::vec3& degrees) {
    WF_CHECK_ARG(IsFinite(degrees), BadTransform("local Euler angles", degrees));
    const glm::quat r = EulerToQuat(degrees);
    WF_ASSERT(IsUnit(r), "Euler angles made a rotation that is not of length 1");
    // The comparison is by components, so 0 and 360 degrees count as different: the second gives w
    // near -1 although the turn looks the same.
    MarkChanged(r != localRotation_);
    localRotation_ = r;
}

// Worked out from the quaternion, so the angles can differ from those that were set: a yaw of -90
// comes back as 270.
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

// The comparisons are exact, so the slightest offset, turn or scale at the top brings its matrix
// back in. A parent further down is returned even when its transform is the identity.
const SceneObject* SceneObject::TransformingParent() const {
    const SceneObject* p = parent_;
    const bool plainTop =
        p != nullptr && p->parent_ == nullptr && p->localPosition_ == glm::vec3(0.0f) &&
        p->localRotation_ == glm::quat(1.0f, 0.0f, 0.0f, 0.0f) && p->localScale_ == glm::vec3(1.0f);
    return plainTop ? nullptr : p;
}

// With a parent at x = 10 scaled by 2 and a local x of 3, the result places the object at x = 16.
// Nothing is cached, so callers that need it several times should keep the result.
glm::mat4 SceneObject::WorldMatrix() const {
    const SceneObject* p = TransformingParent();
    return p != nullptr ? p->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::mat4 SceneObject::WorldToLocalMatrix() const {
    // (T R S)⁻¹ = S⁻¹ Rᵀ T⁻¹ at each level, the parent's first: no general inverse.
    const glm::mat3 back = glm::transpose(glm::mat3_cast(localRotation_));
    const glm::vec3 unscale = 1.0f / localScale_;
    // Dividing by the scale comes after the rotation is undone, so it scales rows: each column is
    // multiplied by the whole unscale vector. A scale of 0 gives numbers that are not finite,
    // which SetWorldPosition checks for.
    glm::mat4 m(glm::mat3(back[0] * unscale, back[1] * unscale, back[2] * unscale));
    // The inverse moves by the position taken through the 3×3 part and negated. At x = 10 with
    // scale 2 that is -5, so a parent-space x of 16 becomes 16 × 0.5 - 5 = 3.
    m[3] = glm::vec4(-(glm::mat3(m) * localPosition_), 1.0f);
    const SceneObject* p = TransformingParent();
    return p != nullptr ? m * p->WorldToLocalMatrix() : m;
}

// An object's own rotation and scale don't move its origin, so only the parent's matrix is needed.
glm::vec3 SceneObject::WorldPosition() const {
    const SceneObject* p = TransformingParent();
    return p != nullptr ? glm::vec3(p->WorldMatrix() * glm::vec4(localPosition_, 1.0f))
                        : localPosition_;
}

// Multiplies rotations alone, from the top down; scales along the way have no part in the result.
glm::quat SceneObject::WorldRotation() const {
    return parent_ != nullptr ? parent_->WorldRotation() * localRotation_ : localRotation_;
}

glm::vec3 SceneObject::WorldEuler() const {
    return QuatToEuler(WorldRotation());
}

void SceneObject::SetWorldPosition(const glm::vec3& p) {
    WF_CHECK_ARG(IsFinite(p), BadTransform("world position", p));
    const SceneObject* above = TransformingParent();
    // Under a parent at x = 10 scaled by 2, a world x of 16 becomes a local x of 3.
    const glm::vec3 local =
        above != nullptr ? glm::vec3(above->WorldToLocalMatrix() * glm::vec4(p, 1.0f)) : p;
    // Under a parent scaled to 0 there is no local position that puts it there.
    WF_CHECK_ARG(IsFinite(local), BadTransform("world position", p) +
                                      ", and its parent's transform cannot be undone");
    SetLocalPosition(local);
}

void SceneObject::SetWorldRotation(const glm::quat& r) {
    WF_CHECK_ARG(IsFinite(r), BadTransform("world rotation", r));
    // Undoes the parent's turn first: under a parent with yaw 90, a world yaw of 120 becomes a
    // local yaw of 30. SetLocalRotation normalises the product.
    SetLocalRotation(parent_ != nullptr ? glm::inverse(parent_->WorldRotation()) * r : r);
}

void SceneObject::SetWorldEuler(const glm::vec3& degrees) {
    // Checked before the conversion, so the message shows the angles that were passed and not a
    // quaternion made from them.
    WF_CHECK_ARG(IsFinite(degrees), BadTransform("world Euler angles", degrees));
    SetWorldRotation(EulerToQuat(degrees));
}

void SceneObject::RotateLocal(const glm::vec3& degrees) {
    WF_CHECK_ARG(IsFinite(degrees), BadTransform("local turn in Euler angles", degrees));
    // The new turn is multiplied on the right, which makes it about the object's own axes; on the
    // left it would be about the parent's. Normalising on each call keeps rounding errors from
    // building up over many small turns.
    SetLocalRotation(localRotation_ * EulerToQuat(degrees));
}

// With the path root, A and the object B, the name is "A/B". A null `at` stands for the last
// object in the path, giving "A". With an empty path the object is the root and is named by
// itself.
void SceneObject::Validation::Fault(const SceneObject* at, std::string_view what) {
    if (Full()) {
        return;
    }
    // Named from the walk's own path: a broken parent link could send Path() round a cycle.
    std::string name = path.empty() && at != nullptr ? at->name_ : std::string();
    for (size_t i = 1; i < path.size(); ++i) {  // the root has no name in paths
        name += path[i]->name_ + "/";
    }
    if (at != nullptr && !path.empty()) {
        name += at->name_;
    } else if (!name.empty()) {
        name.pop_back();
    }
    faults->push_back("\"" + name + "\" " + std::string(what));
}

// v.pass must differ from 0 and from the numbers of earlier walks, or objects not yet reached in
// this one would look visited. The updaters are recounted from the lists, and the recount is
// returned instead of the stored number, so a wrong counter below doesn't by itself produce faults
// above.
int SceneObject::ValidateSubtree(Validation& v, const SceneObject* parent, bool parentShown,
                                 bool parentQueued) const {
    if (validationPass_ == v.pass) {
        v.Fault(this, "is reached twice (listed twice, or in a cycle of parents)");
        return 0;  // counted where it was first reached
    }
    validationPass_ = v.pass;
    ValidateSelf(v, parent);
    const bool queued = parentQueued || destroyQueued_;
    const bool shown = parentShown && shownSelf_;
    const int own = ValidateComponents(v, shown, queued);
    if (own != ownUpdaters_) {
        v.Fault(this, "counts " + std::to_string(ownUpdaters_) +
                          " components that update, but has " + std::to_string(own));
    }
    const int subtree = own + ValidateChildren(v, shown, queued);
    if (subtree != updatersInSubtree_) {
        v.Fault(this, "counts " + std::to_string(updatersInSubtree_) +
                          " components that update in its subtree, but has " +
                          std::to_string(subtree));
    }
    return subtree;
}

void SceneObject::ValidateSelf(Validation& v, const SceneObject* parent) const {
    if (parent_ != parent) {
        v.Fault(this, parent_ == nullptr ? "has no parent, but is listed as a child"
                                         : "names \"" + parent_->name_ +
                                               "\" as its parent, but is listed by another");
    }
    if (engine_ != v.engine) {
        v.Fault(this, "is in a live scene, but names another engine or none");
    }
    // The length is tested only for finite transforms, so a NaN rotation is reported once.
    if (!IsFinite(localPosition_) || !IsFinite(localScale_) || !IsFinite(localRotation_)) {
        v.Fault(this, "has a transform that is not finite");
    } else if (!IsUnit(localRotation_)) {
        v.Fault(this, "has a rotation that is not of length 1");
    }
    // DropLeavingChildren clears both marks, so the walk must not run between MarkLeaving and that
    // call.
    if (detachPending_ || compactPending_) {
        v.Fault(this, "is marked by a destruction pass that has ended");
    }
    if (v.settled && destroyQueued_) {
        v.Fault(this, "was destroyed, but is still in the tree after the frame");
    }
}

int SceneObject::ValidateComponents(Validation& v, bool shown, bool queued) const {
    int own = 0;
    for (const auto& c : components_) {
        if (!c) {
            v.Fault(this, "lists an empty component");
            continue;
        }
        const Component& k = *c;
        // Components carry the pass number too, which also catches one listed by two different
        // objects. A repeat is not counted among the updaters.
        if (k.validationPass_ == v.pass) {
            v.Fault(this, "lists its " + k.TypeName() + " twice, or shares it");
            continue;
        }
        k.validationPass_ = v.pass;
        own += k.updates_ ? 1 : 0;
        ValidateComponent(v, k, shown, queued);
    }
    return own;
}

void SceneObject::ValidateComponent(Validation& v, const Component& k, bool shown,
                                    bool queued) const {
    if (k.owner_ != this) {
        v.Fault(this, "lists a " + k.TypeName() + " that names another owner");
    }
    for (const SequenceId id : k.sequences_) {
        if (!v.engine->scheduler_.Knows(id)) {
            v.Fault(this,
                    "has a " + k.TypeName() + " holding a sequence id that was never handed out");
            // One bad id is reported per component, so a long list can't fill the report.
            break;
        }
    }
    if (k.active_ && !k.created_) {
        v.Fault(this, "has an active " + k.TypeName() + " that was never created");
    }
    if (k.destroyed_ && (k.active_ || !k.destroyQueued_)) {
        v.Fault(this, "has a destroyed " + k.TypeName() + " that is still active or not queued");
    }
    // Passed over when the object or an ancestor is queued, as the leftover object is reported by
    // ValidateSelf already.
    if (v.settled && k.destroyQueued_ && !queued) {
        v.Fault(this, "still has its " + k.TypeName() + " that was destroyed");
    }
    // What is queued for destruction stays as it was until the destruction pass.
    if (!queued && !k.destroyQueued_ && k.active_ != (shown && k.enabled_)) {
        v.Fault(this, "has a " + k.TypeName() +
                          (k.active_ ? " that is active, but is disabled or hidden"
                                     : " that is enabled and shown, but not active"));
    }
}

int SceneObject::ValidateChildren(Validation& v, bool shown, bool queued) const {
    int updaters = 0;
    // The path holds this object while its children are checked, so a fault with a null object
    // names it as the owner of the empty entry. The pop after the loop must match, or later
    // siblings would get wrong names.
    v.path.push_back(this);
    for (const auto& child : children_) {
        if (!child) {
            v.Fault(nullptr, "lists an empty child");
            continue;
        }
        updaters += child->ValidateSubtree(v, this, shown, queued);
    }
    v.path.pop_back();
    return updaters;
}

// The w of 1 makes the matrix's translation count, so this is for points; a direction would be
// shifted by the object's position.
glm::vec3 SceneObject::LocalToWorld(const glm::vec3& p) const {
    return glm::vec3(WorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 SceneObject::WorldToLocal(const glm::vec3& p) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(p, 1.0f));
}

}  // namespace wf
