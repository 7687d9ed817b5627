#pragma once

#include <map>
#include <string>

#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

class Engine;

// Resolves a timeline's exposed references against the scene that plays it: a name bound
// on the player comes first; any other name is taken as an object path from the scene
// root ("Canvas/Subtitles").
class TimelineResolver {
  public:
    TimelineResolver(const Engine* engine, const std::map<std::string, Ref<SceneObject>>* bindings)
        : engine_(engine), bindings_(bindings) {}

    // The object, or nullptr when the name leads nowhere.
    SceneObject* ResolveObject(const std::string& name) const;

    // A component on the resolved object; empty when there is no object or no such component.
    template <typename T>
    Ref<T> Resolve(const std::string& name) const {
        if (SceneObject* object = ResolveObject(name)) {
            return Ref<T>(object->GetComponent<T>());
        }
        return {};
    }

  private:
    const Engine* engine_;
    const std::map<std::string, Ref<SceneObject>>* bindings_;
};

// A reference from a timeline asset to something in a scene, held as a name until the
// graph is built.
template <typename T>
struct TimelineExposedRef {
    std::string exposedName;

    Ref<T> Resolve(const TimelineResolver& resolver) const {
        return resolver.Resolve<T>(exposedName);
    }
};

}  // namespace wf
