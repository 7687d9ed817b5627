/*
 * Reads the entries of a JSON story array into flat fields and checks those fields for missing or
 * unusable content. ForEachFast parses raw text with simdjson, while ForEach walks an already
 * parsed tree; both pass through ReadMember, with a small reader type hiding how each library's
 * values are asked, so one set of rules serves both. The visitor gets each entry's index and its
 * fields. Check turns such fields into a list of problems, and Line formats one of them for
 * output.
 */
#include "catalogue/StoryRule.h"

#include <cctype>

#include <fmt/format.h>
#include <simdjson.h>

namespace wf {

namespace {

// A code's position here is its index in a map's `texts`. The count of five is written out in
// CodeSlot and CheckMaps too, so all of them must change together.
constexpr const char* kLanguageCodes[] = {"en", "pt", "es", "fr", "it"};

// The slot of a language code in kLanguageCodes, or -1.
int CodeSlot(std::string_view code) {
    for (int i = 0; i < 5; ++i) {
        if (code == kLanguageCodes[i]) {
            return i;
        }
    }
    return -1;
}

// The slot of a localised map's key in kMapKeys, or -1 for a member that is not such a map.
int MapSlot(std::string_view key) {
    for (int i = 0; i < 3; ++i) {
        if (key == StoryRule::kMapKeys[static_cast<size_t>(i)]) {
            return i;
        }
    }
    return -1;
}

// Reads one member of a story into the fields; `Reader` is how a reader's value is asked.
template <typename Reader, typename Value>
void ReadMember(std::string_view key, const Value& value, StoryRule::Fields& story) {
    using Coordinate = StoryRule::Fields::Coordinate;
    if (key == "StoryId") {
        story.id = Reader::Text(value);
    } else if (key == "City") {
        story.city = Reader::Text(value);
    } else if (key == "Latitude" || key == "Longitude") {
        Coordinate& c = story.coordinates[key == "Latitude" ? 0 : 1];
        // Presence is noted whatever the value's type, so a coordinate given as a JSON number is
        // present with `text` false and an empty value, unlike an absent one.
        c.present = true;
        c.text = Reader::IsText(value);
        c.value = Reader::Text(value);
    } else if (const int slot = MapSlot(key); slot >= 0) {
        auto& map = story.maps[slot];
        // A repeated key starts afresh, so the last map wins and no texts of the earlier one
        // remain.
        map = {};
        map.object = Reader::ForEachMember(value, [&](std::string_view code, const Value& text) {
            // A listed language with a value that is not text counts as having none; only other
            // codes are noted as not text, and just the first. {"en": 5, "de": 7} leaves
            // `texts[0]` false and sets `notText` to "de".
            if (const int i = CodeSlot(code); i >= 0) {
                map.texts[i] = !Reader::Text(text).empty();
            } else if (!Reader::IsText(text) && !map.hasNotText) {
                map.notText = code;
                map.hasNotText = true;
            }
        });
    }
}

// Values of the JSON tree.
struct TreeReader {
    static bool IsText(const Json& v) { return v.is_string(); }
    static std::string_view Text(const Json& v) {
        return v.is_string() ? std::string_view(v.get_ref<const std::string&>())
                             : std::string_view();
    }
    template <typename Fn>
    static bool ForEachMember(const Json& v, Fn&& fn) {
        // Needed because items() also iterates arrays, with their indexes as keys, and single
        // values.
        if (!v.is_object()) {
            return false;
        }
        for (const auto& [key, member] : v.items()) {
            fn(key, member);
        }
        return true;
    }
};

// Values of simdjson's tree.
struct DomReader {
    static bool IsText(const simdjson::dom::element& v) { return v.is_string(); }
    static std::string_view Text(const simdjson::dom::element& v) {
        std::string_view text;
        // get() returns an error code, non-zero when the value is not a string, so other types
        // read as empty text.
        return v.get_string().get(text) ? std::string_view() : text;
    }
    template <typename Fn>
    static bool ForEachMember(const simdjson::dom::element& v, Fn&& fn) {
        simdjson::dom::object object;
        if (v.get_object().get(object)) {
            return false;
        }
        for (const auto field : object) {
            fn(field.key, field.value);
        }
        return true;
    }
};

}  // namespace

static_assert(StoryRule::kPadding >= simdjson::SIMDJSON_PADDING);

// False means the text was not taken, and it is returned before `fn` has run at all, so a caller
// can fall back to ForEach without visiting a story twice. Text that is valid JSON but not an
// array also gives false. The strings read are views into the local parser's memory, so a visitor
// must copy what it keeps.
bool StoryRule::ForEachFast(std::string_view text, const Visit& fn, size_t capacity) {
    // simdjson's tree takes what ParseJson takes, bar numbers beyond 64-bit integers (it
    // refuses those; ParseJson reads them as doubles) and a byte-order mark: such text is
    // left to the JSON tree.
    simdjson::dom::parser parser;
    // Sets the nesting limit before parsing; text nested deeper than kJsonMaxDepth fails to parse.
    if (parser.allocate(text.size(), kJsonMaxDepth)) {
        return false;
    }
    simdjson::dom::array array;
    // A copy of a large catalogue costs as much memory again as its text.
    const bool padded = capacity >= text.size() + kPadding;
    // The last argument lets simdjson copy the text into a padded buffer. Without the copy it may
    // read past the text's end, so `capacity` must count bytes that are really readable from
    // `text.data()`.
    if (parser.parse(text.data(), text.size(), !padded).get_array().get(array)) {
        return false;
    }
    size_t index = 0;
    for (const simdjson::dom::element entry : array) {
        Fields story;
        const bool object = DomReader::ForEachMember(
            entry, [&](std::string_view key, const simdjson::dom::element& v) {
                ReadMember<DomReader>(key, v, story);
            });
        // An entry that is not an object is still visited, with null, so indexes keep matching
        // positions in the array.
        fn(index, object ? &story : nullptr);
        ++index;
    }
    return true;
}

void StoryRule::ForEach(const Json& array, const Visit& fn) {
    if (!array.is_array()) {
        return;
    }
    for (size_t i = 0; i < array.size(); ++i) {
        Fields story;
        const bool object = TreeReader::ForEachMember(
            array[i],
            [&](std::string_view key, const Json& v) { ReadMember<TreeReader>(key, v, story); });
        fn(i, object ? &story : nullptr);
    }
}

// Counts from one for people: a story without an id at index 0 is "entry 1".
std::string StoryRule::EntryName(const Fields& story, size_t index) {
    return story.id.empty() ? fmt::format("entry {}", index + 1) : std::string(story.id);
}

bool StoryRule::IsSafeResourceName(std::string_view id) {
    if (id.empty() || id.front() == '.') {
        return false;
    }
    for (const char c : id) {
        // The cast matters: isalnum is undefined for negative values, which the bytes of non-ASCII
        // text can be where char is signed.
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) {
            return false;
        }
    }
    // Single dots inside a name pass, double ones do not: "a.b" is accepted and "a..b" refused.
    return id.find("..") == std::string_view::npos;
}

// The result tells whether the id can serve as a resource name, not whether it is unique: a
// repeated id is reported but can still give true. An id both repeated and unsafe yields two
// problems.
bool StoryRule::CheckId(const Fields& story, const std::string& entry,
                        std::unordered_set<std::string>& seenIds, std::vector<Problem>& out) {
    if (story.id.empty()) {
        out.push_back({entry, "has no \"StoryId\" text"});
        return false;
    }
    if (!seenIds.emplace(story.id).second) {
        out.push_back({entry, "\"StoryId\" is used by an earlier story"});
    }
    if (!IsSafeResourceName(story.id)) {
        out.push_back({entry,
                       "\"StoryId\" is not safe as a resource name (use letters, digits, '_', '-' "
                       "and '.')"});
        return false;
    }
    return true;
}

void StoryRule::CheckCity(const Fields& story, const std::string& entry,
                          std::vector<Problem>& out) {
    if (story.city.empty()) {
        out.push_back({entry, "has no \"City\" text"});
    }
}

void StoryRule::CheckMaps(const Fields& story, const std::string& entry,
                          std::vector<Problem>& out) {
    for (size_t m = 0; m < kMapKeys.size(); ++m) {
        if (!story.maps[m].object) {
            out.push_back({entry, fmt::format("has no \"{}\" object", kMapKeys[m])});
            // One problem is enough for a missing map; going on would add one for each language as
            // well.
            continue;
        }
        if (story.maps[m].hasNotText) {
            out.push_back({entry, fmt::format("\"{}\" \"{}\" is not text", kMapKeys[m],
                                              story.maps[m].notText)});
        }
        for (size_t i = 0; i < 5; ++i) {
            if (!story.maps[m].texts[i]) {
                out.push_back({entry, fmt::format("\"{}\" has no \"{}\" text", kMapKeys[m],
                                                  kLanguageCodes[i])});
            }
        }
    }
}

// `seenIds` carries the ids from one story to the next, so use one set for a whole catalogue and
// check in order; the later story is the one reported as a repeat. A bad id does not stop the
// other checks.
std::vector<StoryRule::Problem> StoryRule::Check(const Fields& story, size_t index,
                                                 std::unordered_set<std::string>& seenIds) {
    std::vector<Problem> out;
    const std::string entry = EntryName(story, index);
    CheckId(story, entry, seenIds, out);
    CheckCity(story, entry, out);
    CheckMaps(story, entry, out);
    return out;
}

std::string StoryRule::Line(const std::string& file, const Problem& problem) {
    return fmt::format("{}: {}: {}", file, problem.entry, problem.what);
}

}  // namespace wf
