/*
 * Keeps texts by language code as views and walks them as one list in code order, although they
 * lie in two places: five slots with a bit mask, and a sorted vector for other codes. Set and
 * SetView settle what keeps the bytes alive, then Put files the view. find and the iterator
 * describe a place as a pair of positions, one in each store, and Load turns that pair into an
 * entry. None of the five codes ever enters the vector, and the merge relies on that.
 */
#include "catalogue/Translation.h"

#include <algorithm>
#include <stdexcept>

namespace wf {

namespace {
// The slots in code order: en, es, fr, it, pt.
constexpr int kSorted[5] = {0, 2, 3, 4, 1};
}  // namespace

Translation::const_iterator::const_iterator(const Translation* map, int slot, size_t other)
    : map_(map), slot_(slot), other_(other) {
    Load();
}

// Leaves slot_ on a filled slot or at 5, so two iterators at the same entry hold the same pair and
// compare equal.
void Translation::const_iterator::Load() {
    // Skip the empty slots; then the entry is the smaller code of the next slot and the
    // next other code.
    while (slot_ < 5 && (map_->present_ & (1u << kSorted[slot_])) == 0) {
        ++slot_;
    }
    const bool slotLeft = slot_ < 5;
    const bool otherLeft = other_ < map_->others_.size();
    // With es and pt filled and nl among the others, es < nl gives es, then nl < pt gives nl, then
    // pt is left.
    if (slotLeft && (!otherLeft || kCodes[kSorted[slot_]] < map_->others_[other_].first)) {
        entry_ = {kCodes[kSorted[slot_]], map_->texts_[kSorted[slot_]]};
    } else if (otherLeft) {
        entry_ = map_->others_[other_];
    } else {
        entry_ = {};
    }
}

Translation::const_iterator& Translation::const_iterator::operator++() {
    // The code shown tells which store the entry came from, as no code is in both; only that side
    // moves on.
    if (slot_ < 5 && entry_.first == kCodes[kSorted[slot_]]) {
        ++slot_;
    } else {
        ++other_;
    }
    Load();
    return *this;
}

Translation::Translation(
    std::initializer_list<std::pair<std::string_view, std::string_view>> texts) {
    for (const auto& [code, text] : texts) {
        Set(code, text);
    }
}

int Translation::SlotOf(std::string_view code) {
    for (int i = 0; i < 5; ++i) {
        if (kCodes[i] == code) {
            return i;
        }
    }
    return -1;
}

void Translation::Put(std::string_view code, std::string_view text) {
    if (const int slot = SlotOf(code); slot >= 0) {
        texts_[slot] = text;
        present_ |= static_cast<uint8_t>(1u << slot);
        return;
    }
    // This is where the code is or belongs, so inserting here keeps the order that the binary
    // searches in find need.
    const auto it =
        std::lower_bound(others_.begin(), others_.end(), code,
                         [](const Entry& e, std::string_view c) { return e.first < c; });
    if (it != others_.end() && it->first == code) {
        it->second = text;
        return;
    }
    // The code is a view too: into the same storage as its text when it came with the
    // text from a catalogue, copied otherwise (see Set).
    others_.insert(it, Entry{code, text});
}

void Translation::Set(std::string_view code, std::string_view text) {
    if (!owned_) {
        owned_ = std::make_shared<std::forward_list<std::string>>();
    }
    // List nodes never move, so views into earlier strings hold as more are added, also in copies
    // of this map that share the list. A replaced text stays in the list until the last sharer
    // goes.
    owned_->emplace_front(text);
    const std::string_view ownText = owned_->front();
    std::string_view ownCode = code;
    if (const int slot = SlotOf(code); slot >= 0) {
        ownCode = kCodes[slot];
    } else {
        // Put stores the view of a new code, which must outlive the caller's string.
        owned_->emplace_front(code);
        ownCode = owned_->front();
    }
    Put(ownCode, ownText);
}

void Translation::SetView(std::string_view code, std::string_view text,
                          const std::shared_ptr<const void>& keep) {
    // keep_ holds one buffer, and replacing it could free bytes that earlier views point into.
    if (keep_ && keep_ != keep) {
        Set(code, text);  // a second buffer: copy rather than keep two alive
        return;
    }
    keep_ = keep;
    if (const int slot = SlotOf(code); slot >= 0) {
        Put(kCodes[slot], text);
    } else {
        // This code may be stored as a view, so `keep` must keep it valid like the text.
        Put(code, text);
    }
}

Translation::const_iterator Translation::find(std::string_view code) const {
    if (const int slot = SlotOf(code); slot >= 0) {
        if ((present_ & (1u << slot)) == 0) {
            return end();
        }
        int sorted = 0;
        while (kSorted[sorted] != slot) {
            ++sorted;
        }
        // The others that sort before this code come first in the walk.
        const auto before =
            std::lower_bound(others_.begin(), others_.end(), code,
                             [](const Entry& e, std::string_view c) { return e.first < c; });
        // With de and nl among the others, fr gives the pair (2, 1): the slots en and es and the
        // other code de sort before it. Walking from begin() reaches the same pair.
        return const_iterator(this, sorted, static_cast<size_t>(before - others_.begin()));
    }
    const auto it =
        std::lower_bound(others_.begin(), others_.end(), code,
                         [](const Entry& e, std::string_view c) { return e.first < c; });
    if (it == others_.end() || it->first != code) {
        return end();
    }
    // The slots whose codes sort before this one come first in the walk.
    int sorted = 0;
    while (sorted < 5 && kCodes[kSorted[sorted]] < code) {
        ++sorted;
    }
    return const_iterator(this, sorted, static_cast<size_t>(it - others_.begin()));
}

size_t Translation::size() const {
    size_t n = others_.size();
    for (int i = 0; i < 5; ++i) {
        // Adds the bit itself: a mask of 5 (binary 101) counts en and es.
        n += (present_ >> i) & 1u;
    }
    return n;
}

Translation::Text Translation::at(std::string_view code) const {
    const auto it = find(code);
    if (it == end()) {
        throw std::out_of_range("no text for the language \"" + std::string(code) + "\"");
    }
    return it->second;
}

bool Translation::operator==(const Translation& other) const {
    if (present_ != other.present_ || others_.size() != other.others_.size()) {
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        if (((present_ >> i) & 1u) != 0 && texts_[i] != other.texts_[i]) {
            return false;
        }
    }
    // Both vectors are in code order, so equal contents line up by index whatever order they were
    // set in.
    for (size_t i = 0; i < others_.size(); ++i) {
        if (others_[i].first != other.others_[i].first ||
            others_[i].second != other.others_[i].second) {
            return false;
        }
    }
    return true;
}

}  // namespace wf
