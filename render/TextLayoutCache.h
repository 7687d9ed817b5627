#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "render/TextLayout.h"

namespace wf {

// Keeps the laid-out text of the labels drawn lately, so that a label is parsed, shaped
// and wrapped once and not every frame. A text is found by everything its layout depends
// on: the text and whether it is rich, the pixel size asked for, and the room it is fitted
// into. At most `capacity` layouts are kept; beyond that the least recently used goes (a
// list scrolled through thousands of cards keeps only the cards seen lately).
class TextLayoutCache {
  public:
    static constexpr size_t kCapacity = 512;

    struct Key {
        std::string_view text;
        bool rich = false;
        int pixelSize = 0;
        float width = 0.0f;
        float height = 0.0f;
    };

    explicit TextLayoutCache(size_t capacity = kCapacity);

    // The layout kept for `key`, made by `make` when there is none. The reference holds
    // until the next call.
    const TextLayout::Block& Get(const Key& key, const std::function<TextLayout::Block()>& make);
    size_t Size() const { return entries_.size(); }
    void Clear();

  private:
    struct Entry {
        uint64_t hash = 0;
        std::string text;
        bool rich = false;
        int pixelSize = 0;
        float width = 0.0f;
        float height = 0.0f;
        TextLayout::Block block;
    };
    static uint64_t Hash(const Key& key);
    static bool Matches(const Entry& entry, const Key& key);

    size_t capacity_;
    // Most recently used first.
    std::list<Entry> entries_;
    std::unordered_map<uint64_t, std::list<Entry>::iterator> index_;
};

}  // namespace wf
