/*
 * Turns catalogue and subtitle text into records, and rejects a bad entry with a message that says
 * where it stands in its list. Catalogue text goes through the fast reader first and through the
 * JSON tree only when that reader gives no result; the two location imports filter the combined
 * result. Subtitle text goes through the tree into an intermediate list holding every language,
 * from which one language's lines are picked by time. The from_json functions check types and
 * throw PlatformError without a position, which their callers add while rethrowing.
 */
#include "catalogue/JSONImporter.h"

#include "app/LanguageCode.h"
#include "catalogue/CatalogueReader.h"
#include "catalogue/SubtitlesJSON.h"
#include "platform/Preferences.h"

#include <string>

#include "platform/Json.h"
#include "platform/PlatformError.h"

namespace wf {

namespace {

// Numbers entries from one, so index 1 with the StoryId "abc" gives "Story catalogue entry 2
// (abc)". It is also called for entries that failed their checks, so it must cope with a
// non-object and with an id that is absent or not a string; those get the number alone.
std::string EntryName(size_t index, const Json& entry) {
    std::string name = "Story catalogue entry " + std::to_string(index + 1);
    if (entry.is_object()) {
        const auto id = entry.find("StoryId");
        if (id != entry.end() && id->is_string()) {
            name += " (" + id->get<std::string>() + ")";
        }
    }
    return name;
}

// Only an absent member is optional: one that is present but null is not a string and throws.
void ReadTextMember(const Json& entry, const char* key, std::string& out) {
    const auto it = entry.find(key);
    if (it == entry.end()) {
        return;  // keeps its value at creation
    }
    if (!it->is_string()) {
        throw PlatformError(std::string("\"") + key + "\" must be a string");
    }
    out = it->get<std::string>();
}

void ReadTranslationMember(const Json& entry, const char* key, Translation& out) {
    const auto it = entry.find(key);
    if (it == entry.end()) {
        return;
    }
    if (!it->is_object()) {
        throw PlatformError(std::string("\"") + key +
                            "\" must be an object of texts by language code");
    }
    // Texts are set one by one, so a bad text throws after the earlier ones are already in `out`;
    // the caller drops the whole story then.
    for (const auto& [code, text] : it->items()) {
        if (!text.is_string()) {
            throw PlatformError(std::string("\"") + key + "\" \"" + code + "\" must be a string");
        }
        out.Set(code, text.get_ref<const std::string&>());
    }
}

// Keeps the catalogue's order. The vector is taken by value so that the kept pointers can be moved
// out of it, and `keep` sees the story before its pointer is moved.
template <typename Keep>
std::vector<JSONImporter::StoryPtr> Filter(std::vector<JSONImporter::StoryPtr> all, Keep keep) {
    std::vector<JSONImporter::StoryPtr> kept;
    kept.reserve(all.size());
    for (auto& story : all) {
        if (keep(*story)) {
            kept.push_back(std::move(story));
        }
    }
    return kept;
}

}  // namespace

// Found by the JSON library through the namespace of Story when get_to runs, so it has to stay in
// that namespace. Members not named here are ignored.
void from_json(const Json& entry, StoriesList::Story& story) {
    if (!entry.is_object()) {
        throw PlatformError("not a JSON object");
    }
    ReadTextMember(entry, "StoryId", story.StoryId);
    ReadTextMember(entry, "Latitude", story.Latitude);
    ReadTextMember(entry, "Longitude", story.Longitude);
    ReadTextMember(entry, "City", story.City);
    ReadTranslationMember(entry, "StoryName", story.StoryName);
    ReadTranslationMember(entry, "CharacterName", story.CharacterName);
    ReadTranslationMember(entry, "Description", story.Description);
}

std::vector<JSONImporter::StoryPtr> JSONImporter::ImportStoriesList(std::string_view json) {
    // An empty array still gives a result (an empty vector), so it returns here; only a refusal by
    // the fast reader falls through to the tree, which either accepts the text or throws the
    // detailed message.
    if (auto stories = CatalogueReader::Read(json)) {
        return std::move(*stories);
    }
    return ImportStoriesListThroughTree(json);
}

std::vector<JSONImporter::StoryPtr> JSONImporter::ImportStoriesListThroughTree(
    std::string_view json) {
    const Json array = ParseJson(json, "story catalogue");
    if (!array.is_array()) {
        throw PlatformError("The story catalogue is not a JSON array of stories");
    }
    std::vector<StoryPtr> stories;
    stories.reserve(array.size());
    for (size_t i = 0; i < array.size(); ++i) {
        auto story = std::make_shared<StoriesList::Story>();
        if (!array[i].is_object()) {
            throw PlatformError(EntryName(i, array[i]) + " is not a JSON object");
        }
        // A wrong City in the first story, with the id "abc", comes out as: Story catalogue entry
        // 1 (abc): "City" must be a string.
        try {
            array[i].get_to(*story);
        } catch (const PlatformError& e) {
            throw PlatformError(EntryName(i, array[i]) + ": " + e.what());
        }
        // The run-time members are the list's to set, whatever the catalogue says.
        story->isDisabled = true;
        story->distance = -1.0f;
        stories.push_back(std::move(story));
    }
    return stories;
}

// The exact opposite of the test in ImportStoriesWithoutLocation, so each story falls into one of
// the two lists and never both.
std::vector<JSONImporter::StoryPtr> JSONImporter::ImportStoriesWithLocation(std::string_view json) {
    return Filter(ImportStoriesList(json),
                  [](const StoriesList::Story& s) { return s.City != kEverywhere; });
}

std::vector<JSONImporter::StoryPtr> JSONImporter::ImportStoriesWithoutLocation(
    std::string_view json) {
    return Filter(ImportStoriesList(json),
                  [](const StoriesList::Story& s) { return s.City == kEverywhere; });
}

// --- Subtitle lists -----------------------------------------------------------------

namespace {
std::string SubtitleEntryName(size_t index) {
    return "Subtitle entry " + std::to_string(index + 1);
}

// std::to_string writes six decimals; trailing zeros go, but one digit stays after the point:
// 2.500000 becomes "2.5" and 3.000000 becomes "3.0".
std::string TimeText(double time) {
    std::string text = std::to_string(time);
    while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.') {
        text.pop_back();
    }
    return text;
}
}  // namespace

void from_json(const Json& json, SubtitlesJSON::SingleSubtitleJSON& entry) {
    if (!json.is_object()) {
        throw PlatformError("not a JSON object");
    }
    // The time is optional and otherwise keeps its value at creation, while the text below is
    // required.
    if (const auto time = json.find("time"); time != json.end()) {
        if (!time->is_number()) {
            throw PlatformError("\"time\" must be a number");
        }
        entry.time = time->get<double>();
    }
    const auto text = json.find("text");
    if (text == json.end()) {
        throw PlatformError("it has no \"text\"");
    }
    if (!text->is_object()) {
        throw PlatformError("\"text\" must be an object of lines by language code");
    }
    for (const auto& [code, line] : text->items()) {
        if (!line.is_string()) {
            throw PlatformError("\"text\" \"" + code + "\" must be a string");
        }
        entry.text[code] = line.get<std::string>();
    }
}

void from_json(const Json& json, SubtitlesJSON& list) {
    if (!json.is_object()) {
        throw PlatformError("The subtitle list is not a JSON object");
    }
    const auto subtitles = json.find("subtitles");
    if (subtitles == json.end() || !subtitles->is_array()) {
        throw PlatformError("The subtitle list has no \"subtitles\" array");
    }
    // Cleared only once the shape is known to be right, so a wrong shape leaves the list as it
    // was; a bad entry further on leaves just the entries before it.
    list.subtitles.clear();
    list.subtitles.reserve(subtitles->size());
    for (size_t i = 0; i < subtitles->size(); ++i) {
        SubtitlesJSON::SingleSubtitleJSON entry;
        try {
            (*subtitles)[i].get_to(entry);
        } catch (const PlatformError& e) {
            throw PlatformError(SubtitleEntryName(i) + ": " + e.what());
        }
        list.subtitles.push_back(std::move(entry));
    }
}

// All or nothing: a single entry without a text in the preferred language fails the whole import,
// and there is no fallback to another language.
Subtitles JSONImporter::ImportSubtitles(std::string_view json, const Preferences& preferences) {
    Subtitles result;
    SubtitlesJSON list;
    ParseJson(json, "subtitle list").get_to(list);
    const std::string language = preferences.GetString(kLanguagePreference);
    // The index of the entry that first used each time, kept so that a clash can name both. With
    // entries 0 and 2 at 4.5, the second emplace adds nothing and `at` points to index 0, so
    // "Subtitle entry 3" is reported against "Subtitle entry 1". Times clash only when exactly
    // equal as doubles.
    std::map<double, size_t> firstAt;
    for (size_t i = 0; i < list.subtitles.size(); ++i) {
        const auto& entry = list.subtitles[i];
        const auto line = entry.text.find(language);
        if (line == entry.text.end()) {
            throw PlatformError(SubtitleEntryName(i) + " (time " + TimeText(entry.time) +
                                ") has no \"" + language + "\" text");
        }
        const auto [at, added] = firstAt.emplace(entry.time, i);
        if (!added) {
            throw PlatformError(SubtitleEntryName(i) + " has the same time " +
                                TimeText(entry.time) + " as " + SubtitleEntryName(at->second));
        }
        result.textLines.emplace(entry.time, line->second);
    }
    return result;
}

}  // namespace wf
