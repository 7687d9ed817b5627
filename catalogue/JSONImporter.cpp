#include "catalogue/JSONImporter.h"

#include "app/LanguageCode.h"
#include "catalogue/CatalogueReader.h"
#include "platform/Preferences.h"

#include <optional>
#include <string>
#include <unordered_set>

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

namespace {

// What the catalogue's rule says of each entry of one half (or both): per entry a byte (a
// catalogue may hold 100,000), the problems only where there are.
struct Ruling {
    enum : unsigned char { kVisited = 1, kInEverywhere = 2 };
    std::vector<unsigned char> ruled;
    std::vector<std::pair<size_t, std::vector<StoryRule::Problem>>> problemsAt;
    std::unordered_set<std::string> seenIds;

    // The rule's visit of the entries of the half `everywhere` names (both when empty).
    StoryRule::Visit Visitor(std::optional<bool> everywhere) {
        return [this, everywhere](size_t index, const StoryRule::Fields* fields) {
            if (ruled.size() <= index) {
                ruled.resize(index + 1, 0);
            }
            // An entry without a City, or no object at all, is in the half with a place.
            const bool inEverywhere =
                fields != nullptr && fields->city == JSONImporter::kEverywhere;
            if (everywhere && inEverywhere != *everywhere) {
                return;
            }
            ruled[index] = kVisited | (inEverywhere ? kInEverywhere : 0);
            std::vector<StoryRule::Problem> problems;
            if (fields == nullptr) {
                problems.push_back({"entry " + std::to_string(index + 1), "is not a JSON object"});
            } else {
                problems = StoryRule::Check(*fields, index, seenIds);
            }
            if (!problems.empty()) {
                problemsAt.emplace_back(index, std::move(problems));
            }
        };
    }
};

// The records the object mapper reads, by entry (null where it refused one), and what it
// refused of which entries.
struct Records {
    std::vector<JSONImporter::StoryPtr> stories;
    std::vector<StoryRule::Problem> unread;
    std::vector<size_t> unreadAt;
};

Records ReadRecords(std::string_view json) {
    Records records;
    try {
        records.stories = JSONImporter::ImportStoriesList(json);
        return records;
    } catch (const PlatformError&) {
        // A member of the wrong type refuses the whole text there; here each entry is read
        // on its own, so that one broken story leaves the others listed. Text that is not
        // an array of stories is refused as before.
        const Json array = ParseJson(json, "story catalogue");
        if (!array.is_array()) {
            throw;
        }
        records.stories.resize(array.size());
        for (size_t i = 0; i < array.size(); ++i) {
            auto story = std::make_shared<StoriesList::Story>();
            try {
                array[i].get_to(*story);
            } catch (const PlatformError& e) {
                // Named as the rule names an entry it takes: by its id.
                const auto id = array[i].find("StoryId");
                records.unread.push_back(
                    {id != array[i].end() && id->is_string() && !id->get<std::string>().empty()
                         ? id->get<std::string>()
                         : "entry " + std::to_string(i + 1),
                     e.what()});
                records.unreadAt.push_back(i);
                continue;
            }
            story->isDisabled = true;
            story->distance = -1.0f;
            records.stories[i] = std::move(story);
        }
    }
    return records;
}

// The records the rule visited and takes, in order; what it refuses (or the mapper could
// not read) goes to `refused`, or to `refusedEverywhere` for the half without a place.
std::vector<JSONImporter::StoryPtr> KeepRuled(Ruling& ruling, Records& records,
                                              std::vector<StoryRule::Problem>& refused,
                                              std::vector<StoryRule::Problem>* refusedEverywhere) {
    std::vector<JSONImporter::StoryPtr> out;
    out.reserve(records.stories.size());
    size_t nextUnread = 0;
    size_t nextProblems = 0;
    std::vector<StoryRule::Problem> problems;
    for (size_t index = 0; index < records.stories.size() && index < ruling.ruled.size(); ++index) {
        if (!(ruling.ruled[index] & Ruling::kVisited)) {
            continue;
        }
        // Entries are visited in order, so their problems come in order too.
        problems.clear();
        if (nextProblems < ruling.problemsAt.size() &&
            ruling.problemsAt[nextProblems].first == index) {
            problems = std::move(ruling.problemsAt[nextProblems++].second);
        }
        while (nextUnread < records.unreadAt.size() && records.unreadAt[nextUnread] < index) {
            ++nextUnread;
        }
        if (problems.empty() && nextUnread < records.unreadAt.size() &&
            records.unreadAt[nextUnread] == index) {
            // The rule takes it, the record does not (a member the rule does not read).
            problems.push_back(records.unread[nextUnread]);
        }
        if (problems.empty() && records.stories[index] != nullptr) {
            out.push_back(std::move(records.stories[index]));
        }
        const bool inEverywhere = (ruling.ruled[index] & Ruling::kInEverywhere) != 0;
        auto& into = refusedEverywhere != nullptr && inEverywhere ? *refusedEverywhere : refused;
        into.insert(into.end(), problems.begin(), problems.end());
    }
    return out;
}

}  // namespace

std::vector<JSONImporter::StoryPtr> JSONImporter::ImportKeptStories(
    std::string_view json, std::vector<StoryRule::Problem>& refused, std::optional<bool> everywhere,
    std::vector<StoryRule::Problem>* refusedEverywhere, size_t capacity) {
    // What the rule says of each entry, gathered before the records are read when the fast
    // pass can: its parse is freed before the records are made, so that the two do not
    // add up at the import's peak.
    Ruling ruling;
    const StoryRule::Visit visit = ruling.Visitor(everywhere);
    const bool ruledFirst = StoryRule::ForEachFast(json, visit, capacity);
    if (ruledFirst) {
        ruling.seenIds = {};  // its memory is not needed while the records are made
    }
    Records records = ReadRecords(json);
    if (!ruledFirst) {
        StoryRule::ForEach(ParseJson(json, "story catalogue"), visit);
    }
    return KeepRuled(ruling, records, refused, refusedEverywhere);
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

Subtitles JSONImporter::ImportSubtitles(std::string_view json, const Preferences& preferences,
                                        std::vector<SubtitleList::Problem>* problems) {
    const SubtitleList read = SubtitleList::Read(ParseJson(json, "subtitle list"));
    if (read.Refused()) {
        throw PlatformError(read.problems.front().what);
    }
    if (problems != nullptr) {
        *problems = read.problems;
    }
    // Every kept entry has a line in each of the app's languages; any other language has
    // none in any entry.
    const std::string language = preferences.GetString(kLanguagePreference);
    if (!IsLanguageCode(language)) {
        throw PlatformError("The subtitle list has no \"" + language +
                            "\" text: its lines are in \"en\", \"pt\", \"es\", \"fr\" and \"it\"");
    }
    Subtitles result;
    for (const auto& entry : read.list.subtitles) {
        result.textLines.emplace(entry.time, entry.text.at(language));
    }
    return result;
}

}  // namespace wf
