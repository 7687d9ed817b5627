/*
 * Builds described nodes in two passes: the first walks the descriptions depth-first, adding
 * objects and components and collecting the bindings in a list, and the second resolves that list
 * against the finished tree. LayOut is separate and works on objects that already stand. A missing
 * target throws with its path, and nothing is rolled back, so objects built before the throw stay
 * in the tree.
 */
#include "scenes/SceneInstantiator.h"

namespace wf {

namespace {

// A path under `base` as the scene names it ("Canvas/Menu"; the root's own path is empty).
std::string Under(const SceneObject& base, std::string_view path) {
    const std::string prefix = base.Path();
    return prefix.empty() ? std::string(path) : prefix + "/" + std::string(path);
}

// `binding` points into the caller's description, so the description must stay alive and unchanged
// until Resolve has run. Each public call keeps its list local, which holds it to that.
struct PendingBinding {
    Ref<SceneObject> self;
    const NodeBinding* binding;
};

// Declared ahead because Build and BuildOnto call each other.
void BuildOnto(SceneObject& object, const NodeDescription& node,
               std::vector<PendingBinding>& pending);

SceneObject& Build(SceneObject& parent, const NodeDescription& node,
                   std::vector<PendingBinding>& pending) {
    SceneObject* object = nullptr;
    if (node.existing) {
        object = parent.FindChild(node.name);
        if (object == nullptr) {
            throw PlatformError("\"" + Under(parent, node.name) + "\" is not there to add to");
        }
    } else {
        object = &parent.AddChild(node.name);
    }
    BuildOnto(*object, node, pending);
    return *object;
}

// Components are added before the children exist, so a component's `fill` cannot look for its
// node's children; that wiring belongs in a binding.
void BuildOnto(SceneObject& objectRef, const NodeDescription& node,
               std::vector<PendingBinding>& pending) {
    SceneObject* object = &objectRef;
    if (!node.tag.empty()) {
        object->SetTag(node.tag);
    }
    if (node.layer >= 0) {
        object->SetLayer(node.layer);
    }
    for (const auto& add : node.components) {
        add(*object);
    }
    // Bindings resolve in the order they are read: a node's before its children's.
    for (const NodeBinding& binding : node.bindings) {
        pending.push_back({*object, &binding});
    }
    for (const NodeDescription& child : node.children) {
        Build(*object, child, pending);
    }
    // A false `hidden` changes nothing: an existing node that is already hidden stays so.
    if (node.hidden) {
        object->Hide();
    }
}

void Resolve(SceneObject& root, const std::vector<PendingBinding>& pending) {
    for (const PendingBinding& p : pending) {
        SceneObject* target = root.FindPath(p.binding->path);
        if (target == nullptr) {
            if (p.binding->optional) {
                continue;
            }
            throw PlatformError("\"" + p.self->Path() + "\" is bound to \"" + p.binding->path +
                                "\", which is not there");
        }
        p.binding->bind(*p.self, *target);
    }
}

}  // namespace

SceneObject& SceneInstantiator::Instantiate(SceneObject& root, const NodeDescription& description) {
    std::vector<PendingBinding> pending;
    SceneObject& object = Build(root, description, pending);
    Resolve(root, pending);
    return object;
}

void SceneInstantiator::Instantiate(SceneObject& root, const std::vector<NodeDescription>& nodes) {
    std::vector<PendingBinding> pending;
    for (const NodeDescription& node : nodes) {
        Build(root, node, pending);
    }
    Resolve(root, pending);
}

void SceneInstantiator::Fill(SceneObject& object, const NodeDescription& description) {
    std::vector<PendingBinding> pending;
    BuildOnto(object, description, pending);
    // Paths start at the object itself. A child "Label" is bound as "Label" here, while
    // Instantiate, resolving from the parent, needs the node's own name in front, as in
    // "Card/Label".
    Resolve(object, pending);
}

void SceneInstantiator::LayOut(SceneObject& base, const std::vector<LayoutPlace>& places) {
    for (const LayoutPlace& place : places) {
        SceneObject* object = base.FindPath(place.path);
        if (object == nullptr) {
            if (place.optional) {
                // Skipping an absent optional place skips its inner places too, even those not
                // marked optional.
                continue;
            }
            throw PlatformError("The layout places \"" + Under(base, place.path) +
                                "\", which is not there");
        }
        // A place without a function only serves as the starting point for its inner paths.
        if (place.place) {
            place.place(*object);
        }
        LayOut(*object, place.inner);
    }
}

SceneObject& SceneInstantiator::Require(SceneObject& base, std::string_view path) {
    if (SceneObject* object = base.FindPath(path)) {
        return *object;
    }
    throw PlatformError("\"" + Under(base, path) + "\" is not there");
}

}  // namespace wf
