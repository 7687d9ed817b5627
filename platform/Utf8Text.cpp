/*
 * Replaces bytes that are not well-formed UTF-8 with U+FFFD, in single strings and in whole JSON
 * trees, and counts them. SequenceAt decides what is well formed; Repair walks a string with it,
 * and RepairTree applies Repair to string values and member names. The count decides whether a
 * tree node is rewritten at all, and Note turns it into a sentence for the output.
 */
#include "platform/Utf8Text.h"

#include <cstdint>
#include <vector>

namespace wf {

namespace {

// U+FFFD in UTF-8. It is well formed itself, so repairing a text again changes nothing; each
// replaced byte grows to three.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

size_t Utf8Text::SequenceAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        return 1;
    }
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // encode a surrogate.
        low = b0 == 0xE0 ? 0xA0 : 0x80;
        high = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        low = b0 == 0xF0 ? 0x90 : 0x80;
        high = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, before its missing bytes are
    // read.
    if (i + length > text.size()) {
        return 0;
    }
    // The second byte carries the range limits; the others are plain continuation bytes.
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

std::string Utf8Text::Repair(std::string_view text, size_t* replaced) {
    std::string out;
    out.reserve(text.size());
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceAt(text, i);
        if (length == 0) {
            out += kReplacement;
            ++count;
            // Only one byte is skipped, so a good character after a broken start survives: E2 82
            // 41 gives two replacements and then "A".
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    if (replaced != nullptr) {
        *replaced = count;
    }
    return out;
}

size_t Utf8Text::RepairTree(Json& json) {
    size_t total = 0;
    // A stack of its own: output trees may come from deeply nested input.
    std::vector<Json*> pending{&json};
    while (!pending.empty()) {
        Json* node = pending.back();
        pending.pop_back();
        if (node->is_string()) {
            size_t count = 0;
            std::string repaired = Repair(node->get_ref<const std::string&>(), &count);
            if (count != 0) {
                *node = std::move(repaired);
                total += count;
            }
        } else if (node->is_array()) {
            for (auto& item : *node) {
                pending.push_back(&item);
            }
        } else if (node->is_object()) {
            // Member names cannot be changed in place: a member with a bad name is moved.
            std::vector<std::string> badKeys;
            // The bad names are collected first, because erasing and inserting members during this
            // loop would upset its iterator.
            for (auto it = node->begin(); it != node->end(); ++it) {
                size_t count = 0;
                Repair(it.key(), &count);
                if (count != 0) {
                    badKeys.push_back(it.key());
                }
            }
            for (const std::string& key : badKeys) {
                size_t count = 0;
                std::string repaired = Repair(key, &count);
                total += count;
                // The value is moved out before the erase, which destroys the old member.
                Json value = std::move((*node)[key]);
                node->erase(key);
                (*node)[repaired] = std::move(value);
            }
            // Children are queued only after the renames; a pointer taken earlier to a renamed
            // member's value would dangle.
            for (auto& item : node->items()) {
                pending.push_back(&item.value());
            }
        }
    }
    return total;
}

std::string Utf8Text::Note(size_t replaced) {
    return std::to_string(replaced) + (replaced == 1 ? " byte that is" : " bytes that are") +
           " not UTF-8 " + (replaced == 1 ? "is" : "are") + " shown as U+FFFD";
}

}  // namespace wf
