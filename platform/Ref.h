#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/PlatformError.h"

namespace wf {

std::string TypeNameOf(const std::type_info& type);

// A reference from one scene object or component to another. It knows when its target
// is gone: an optional reference is tested (`if (ref)`) and its step skipped; reaching
// through an empty one throws, so a required reference that the scene left unset fails
// the step that uses it.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& target) : target_(target) {}
    template <typename U>
    Ref(const std::shared_ptr<U>& target) : target_(target) {}
    template <typename U>
    Ref(const Ref<U>& other) : target_(other.Weak()) {}
    // From a live object: anything that can hand out a shared pointer to itself.
    Ref(T& target) : target_(std::static_pointer_cast<T>(target.shared_from_this())) {}
    Ref(T* target) {
        if (target != nullptr) {
            target_ = std::static_pointer_cast<T>(target->shared_from_this());
        }
    }

    explicit operator bool() const { return !target_.expired(); }
    bool IsSet() const { return !target_.expired(); }

    // The target, or nullptr when it is gone or was never set.
    T* Get() const { return target_.lock().get(); }

    // The target; throws when it is gone or was never set.
    T& Required() const {
        T* t = Get();
        if (t == nullptr) {
            throw PlatformError("The reference to " + TypeNameOf(typeid(T)) +
                                " has not been set or its object has been destroyed");
        }
        return *t;
    }
    T* operator->() const { return &Required(); }
    T& operator*() const { return Required(); }

    const std::weak_ptr<T>& Weak() const { return target_; }
    void Reset() { target_.reset(); }

    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

  private:
    std::weak_ptr<T> target_;
};

}  // namespace wf
