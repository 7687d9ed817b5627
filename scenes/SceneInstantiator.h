#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/PlatformError.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// A scene part described as data, then built: each node with its name, its components
// and their settings, and its bindings to other nodes, in one block, top-down. Bindings
// name their target by path from the root the description is built under, and are
// resolved once the whole description stands, so a node may bind to one built after it.

// What a node does with the node at a path once everything is built: fill a reference,
// add a handler to an event.
struct NodeBinding {
    std::string path;
    std::function<void(SceneObject& self, SceneObject& target)> bind;
    // An optional target (one another part builds only sometimes) is skipped when absent;
    // any other missing target fails the build, naming the path.
    bool optional = false;
};

struct NodeDescription {
    std::string name;
    std::string tag;  // kept when empty
    int layer = -1;   // kept when negative
    bool hidden = false;
    // The node is already in the tree (made by the scene or an earlier part): it is
    // found by name, never made twice, and its description adds to it.
    bool existing = false;
    // Each adds one component and fills its settings, in this order.
    std::vector<std::function<void(SceneObject&)>> components;
    std::vector<NodeDescription> children;
    std::vector<NodeBinding> bindings;
};

// Where a node sits in the layout: `place` runs on the node at `path` (from the object
// the layout is applied to), then the inner places run on paths from that node. A path
// that is not there fails naming it, unless the place is optional.
struct LayoutPlace {
    std::string path;
    std::function<void(SceneObject&)> place;
    std::vector<LayoutPlace> inner;
    bool optional = false;
};

class SceneInstantiator {
  public:
    // Builds `description` under `root` and then resolves its bindings from `root`. Throws
    // a PlatformError naming the path of a reference that cannot be resolved.
    static SceneObject& Instantiate(SceneObject& root, const NodeDescription& description);
    // The same for several nodes side by side under `root`; all are built before any
    // binding is resolved.
    static void Instantiate(SceneObject& root, const std::vector<NodeDescription>& nodes);

    // Builds `description` onto `object` itself (its name aside): a template's fresh
    // object, say. Its bindings resolve from `object`.
    static void Fill(SceneObject& object, const NodeDescription& description);

    // Applies the places in order; throws a PlatformError naming the first path that is
    // not there and not optional.
    static void LayOut(SceneObject& base, const std::vector<LayoutPlace>& places);

    // The node at `path` under `base`, or a PlatformError naming the full path.
    static SceneObject& Require(SceneObject& base, std::string_view path);
};

// --- Shorthands for descriptions -----------------------------------------------------

// A component of type T with its settings filled by `fill` (which may be left out).
template <typename T, typename Fill>
std::function<void(SceneObject&)> With(Fill fill) {
    return [fill](SceneObject& object) { fill(object.AddComponent<T>()); };
}
template <typename T>
std::function<void(SceneObject&)> With() {
    return [](SceneObject& object) { object.AddComponent<T>(); };
}

// One node per item of `items`, in their order, each described by `describe(item, index)`:
// a node repeated for each entry of a list (the language panel's controls, one per
// language). Nodes splices them among a node's other children.
template <typename Items, typename Describe>
std::vector<NodeDescription> Repeated(const Items& items, Describe describe) {
    std::vector<NodeDescription> nodes;
    size_t index = 0;
    for (const auto& item : items) {
        nodes.push_back(describe(item, index++));
    }
    return nodes;
}

namespace detail {
inline void AppendNodes(std::vector<NodeDescription>& to, NodeDescription node) {
    to.push_back(std::move(node));
}
inline void AppendNodes(std::vector<NodeDescription>& to, std::vector<NodeDescription> nodes) {
    for (NodeDescription& node : nodes) {
        to.push_back(std::move(node));
    }
}
}  // namespace detail

// Children in the order given: single nodes and lists of them (Repeated's).
template <typename... Parts>
std::vector<NodeDescription> Nodes(Parts... parts) {
    std::vector<NodeDescription> nodes;
    (detail::AppendNodes(nodes, std::move(parts)), ...);
    return nodes;
}

// The target of a binding as the field wants it: the object itself, or its component.
template <typename T>
T& TargetAs(SceneObject& target, const std::string& path) {
    if constexpr (std::is_same_v<T, SceneObject>) {
        return target;
    } else {
        if (T* component = target.GetComponent<T>()) {
            return *component;
        }
        throw PlatformError("\"" + target.Path() + "\" (bound as \"" + path +
                            "\") has not the component the binding needs");
    }
}

// Fills `field` of this node's component C with the node at `path` (or its component T).
template <typename C, typename T>
NodeBinding Bind(std::string path, Ref<T> C::*field, bool optional = false) {
    return {path,
            [field, path](SceneObject& self, SceneObject& target) {
                self.RequireComponent<C>().*field = TargetAs<T>(target, path);
            },
            optional};
}

// Calls `fn(self's C, target's T)`: any other wiring between two nodes (handlers on an
// event, several fields at once).
template <typename C, typename T, typename Fn>
NodeBinding Link(std::string path, Fn fn, bool optional = false) {
    return {path,
            [fn, path](SceneObject& self, SceneObject& target) {
                fn(TargetAs<C>(self, self.Path()), TargetAs<T>(target, path));
            },
            optional};
}

}  // namespace wf
