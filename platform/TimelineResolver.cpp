/*
 * Turns an exposed name into a scene object, by binding first and then by path.
 */
#include "platform/TimelineResolver.h"

#include "platform/Engine.h"

namespace wf {

SceneObject* TimelineResolver::ResolveObject(const std::string& name) const {
    if (name.empty()) {
        return nullptr;
    }
    if (bindings_ != nullptr) {
        if (const auto it = bindings_->find(name); it != bindings_->end()) {
            // A bound name returns whatever its Ref gives; the path search is not tried.
            return it->second.Get();
        }
    }
    return engine_ != nullptr ? engine_->FindObject(name) : nullptr;
}

}  // namespace wf
