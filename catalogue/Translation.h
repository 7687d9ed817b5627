#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wf {

// A localised text: language code ("en", "pt", "es", "fr", "it") to text. Codes compare
// exactly. Read like a map ordered by code; the five codes of the app have fixed slots
// and any other code of a catalogue goes to a short list beside them.
//
// The texts are views: a catalogue's records share one buffer of all their texts (the
// catalogue reader's), which each map keeps alive; a text set by Set is copied into the
// map's own storage, shared by its copies. Texts never change once set, so copies share
// them freely.
class Translation {
  public:
    static constexpr std::array<std::string_view, 5> kCodes{"en", "pt", "es", "fr", "it"};

    // A text: a view that also converts to std::string where a caller needs one (so
    // `found ? it->second : fallbackString` is a string, as it was with a map of strings).
    struct Text : std::string_view {
        Text() = default;
        Text(std::string_view view) : std::string_view(view) {}
        operator std::string() const { return std::string(data(), size()); }
    };

    // One code and its text, as a map's element reads.
    struct Entry {
        std::string_view first;
        Text second;
    };

    // Walks the entries in code order.
    class const_iterator {
      public:
        const Entry& operator*() const { return entry_; }
        const Entry* operator->() const { return &entry_; }
        const_iterator& operator++();
        bool operator==(const const_iterator& other) const {
            return slot_ == other.slot_ && other_ == other.other_;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

      private:
        friend class Translation;
        const_iterator(const Translation* map, int slot, size_t other);
        void Load();

        const Translation* map_ = nullptr;
        int slot_ = 0;      // position in kSorted, 5 past the end
        size_t other_ = 0;  // position in others_
        Entry entry_;
    };

    Translation() = default;
    // Copies of the texts, by code; a later code replaces an earlier one.
    Translation(std::initializer_list<std::pair<std::string_view, std::string_view>> texts);

    // Sets the text of a code (replacing any), as a copy.
    void Set(std::string_view code, std::string_view text);
    // Sets the text of a code to a view that `keep` keeps valid (the catalogue reader's
    // buffer): no copy.
    void SetView(std::string_view code, std::string_view text,
                 const std::shared_ptr<const void>& keep);

    const_iterator find(std::string_view code) const;
    const_iterator begin() const { return const_iterator(this, 0, 0); }
    const_iterator end() const { return const_iterator(this, 5, others_.size()); }
    size_t count(std::string_view code) const { return find(code) != end() ? 1 : 0; }
    bool contains(std::string_view code) const { return find(code) != end(); }
    size_t size() const;
    bool empty() const { return present_ == 0 && others_.empty(); }
    // The text of a code; throws std::out_of_range when there is none.
    Text at(std::string_view code) const;

    bool operator==(const Translation& other) const;
    bool operator!=(const Translation& other) const { return !(*this == other); }

  private:
    // Slot of one of the five codes, or -1.
    static int SlotOf(std::string_view code);
    void Put(std::string_view code, std::string_view text);

    std::array<Text, 5> texts_{};
    uint8_t present_ = 0;               // bit i: slot i (kCodes[i]) has a text
    std::vector<Entry> others_;         // codes outside the five, in code order
    std::shared_ptr<const void> keep_;  // the buffer that views point into
    std::shared_ptr<std::forward_list<std::string>> owned_;  // texts copied in by Set
};

}  // namespace wf
