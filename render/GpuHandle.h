#pragma once

// The renderer's handles to what it keeps on the GPU, and the pool that hands them out.
// A handle is a slot index and the slot's generation: a handle kept after its slot was
// freed (and perhaps reused) finds nothing, the way the engine's sequence ids do. The
// pool is plain data; the stores that use it own the GL objects of their slots.

#include <cassert>
#include <cstdint>
#include <optional>
#include <vector>

namespace wf {

template <typename Tag>
struct GpuHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0 never names a live slot: a default handle is empty
    bool Valid() const { return generation != 0; }
    bool operator==(const GpuHandle&) const = default;
};

struct MeshTag;
struct TextureTag;
using MeshHandle = GpuHandle<MeshTag>;
using TextureHandle = GpuHandle<TextureTag>;

template <typename Tag, typename T>
class GpuHandlePool {
  public:
    using Handle = GpuHandle<Tag>;

    Handle Add(T value) {
        uint32_t slot = 0;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[slot];
        s.value = std::move(value);
        ++live_;
        return {slot, s.generation};
    }

    // The value a handle names, or null for an empty or stale one.
    T* Get(Handle handle) {
        if (handle.slot >= slots_.size()) {
            return nullptr;
        }
        Slot& s = slots_[handle.slot];
        return s.value && s.generation == handle.generation ? &*s.value : nullptr;
    }

    // Frees the slot; every handle to it goes stale. A stale handle is ignored.
    void Remove(Handle handle) {
        if (Get(handle) == nullptr) {
            return;
        }
        Slot& s = slots_[handle.slot];
        s.value.reset();
        // Skip 0 on wrap-around, so that no live slot has the empty handle's generation.
        s.generation = s.generation == UINT32_MAX ? 1 : s.generation + 1;
        free_.push_back(handle.slot);
        assert(live_ > 0);
        --live_;
    }

    // Calls fn(handle, value) for every live slot; fn may remove the slot it is given.
    template <typename Fn>
    void ForEach(Fn&& fn) {
        for (uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].value) {
                fn(Handle{i, slots_[i].generation}, *slots_[i].value);
            }
        }
    }

    size_t Size() const { return live_; }

  private:
    struct Slot {
        std::optional<T> value;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

}  // namespace wf
