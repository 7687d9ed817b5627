#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Log.h"

namespace wf {

// A list of handlers that a scene binds to a control or a component's event. Each
// handler runs on its own: one that throws (anything at all) is logged as an error and
// the others still run. A handler bound to a component is skipped once that component is gone.
template <typename... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    void Add(Handler handler) { handlers_.push_back({std::move(handler), {}, false}); }

    // Binds a member of a component (or any object held by a shared pointer).
    template <typename T, typename Fn>
    void Add(T& target, Fn fn) {
        std::weak_ptr<void> alive = std::static_pointer_cast<void>(target.shared_from_this());
        T* raw = &target;
        handlers_.push_back(
            {[raw, fn](Args... args) { std::invoke(fn, raw, args...); }, std::move(alive), true});
    }

    void Clear() { handlers_.clear(); }
    bool Empty() const { return handlers_.empty(); }
    size_t Size() const { return handlers_.size(); }

    void Invoke(Log& log, Args... args) const {
        // Copy: a handler may bind or clear handlers of this very event.
        const auto handlers = handlers_;
        for (const auto& h : handlers) {
            if (h.bound && h.alive.expired()) {
                continue;
            }
            try {
                h.fn(args...);
            } catch (const std::exception& e) {
                log.Error(e.what());
            } catch (...) {
                // Anything thrown stops here, as at every boundary of the engine.
                log.Error("An unknown failure (not a std::exception) in an event handler");
            }
        }
    }

  private:
    struct Entry {
        Handler fn;
        std::weak_ptr<void> alive;
        bool bound;
    };
    std::vector<Entry> handlers_;
};

}  // namespace wf
