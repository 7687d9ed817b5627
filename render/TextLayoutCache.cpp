// The laid-out texts kept between frames, least recently used first out.

#include "render/TextLayoutCache.h"

#include <algorithm>
#include <cstring>

namespace wf {

// Get hashes the key, checks the stored fields in full, then moves the hit to the list's front or
// makes an entry there and drops the excess from the back. List and index change together, with
// one index item per entry. Capacity is at least 1, so the entry just returned survives eviction.
TextLayoutCache::TextLayoutCache(size_t capacity) : capacity_(std::max<size_t>(1, capacity)) {}

namespace {

uint32_t Bits(float v) {
    uint32_t bits = 0;
    // The bits rather than a cast to integer, which would hash 10.25 and 10.75 alike.
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

uint64_t TextLayoutCache::Hash(const Key& key) {
    uint64_t h = std::hash<std::string_view>{}(key.text);
    auto mix = [&h](uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(key.rich ? 1u : 0u);
    mix(static_cast<uint32_t>(key.pixelSize));
    mix(Bits(key.width));
    mix(Bits(key.height));
    return h;
}

bool TextLayoutCache::Matches(const Entry& entry, const Key& key) {
    return entry.text == key.text && entry.rich == key.rich && entry.pixelSize == key.pixelSize &&
           entry.width == key.width && entry.height == key.height;
}

const TextLayout::Block& TextLayoutCache::Get(const Key& key,
                                              const std::function<TextLayout::Block()>& make) {
    const uint64_t hash = Hash(key);
    if (auto it = index_.find(hash); it != index_.end()) {
        if (Matches(*it->second, key)) {
            // Splicing relinks the node without copying it, so the iterator in the index stays
            // valid.
            entries_.splice(entries_.begin(), entries_, it->second);
            return entries_.front().block;
        }
        // Another text with the same hash: the newer one takes its place.
        entries_.erase(it->second);
        // Goes before make runs, so a throw there leaves no iterator to a freed node.
        index_.erase(it);
    }
    entries_.push_front({hash, std::string(key.text), key.rich, key.pixelSize, key.width,
                         key.height, make()});
    index_[hash] = entries_.begin();
    while (entries_.size() > capacity_) {
        index_.erase(entries_.back().hash);
        entries_.pop_back();
    }
    return entries_.front().block;
}

void TextLayoutCache::Clear() {
    entries_.clear();
    index_.clear();
}

}  // namespace wf
