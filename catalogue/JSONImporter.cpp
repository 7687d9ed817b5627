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
    for (const auto& [code, text] : it->items()) {
        if (!text.is_string()) {
            throw PlatformError(std::string("\"") + key + "\" \"" + code + "\" must be a string");
        }
        out.Set(code, text.get_ref<const std::string&>());
    }
}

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

// A record made with its values at creation and filled from the entry; throws the object
// mapper's PlatformError for an entry it refuses.
JSONImporter::StoryPtr ReadStory(const Json& entry) {
    auto story = std::make_shared<StoriesList::Story>();
    entry.get_to(*story);
    // The run-time members are the list's to set, whatever the catalogue says.
    story->isDisabled = true;
    story->distance = -1.0f;
    return story;
}

// What StoryRule says of each entry, in the half of the catalogue asked for: a byte per
// entry (a catalogue may hold 100,000), the problems only where there are.
class RuleVerdicts {
  public:
    explicit RuleVerdicts(std::optional<bool> everywhere) : everywhere_(everywhere) {}

    void Visit(size_t index, const StoryRule::Fields* fields);
    // The ids seen so far are needed only while entries are visited.
    void ForgetIds() { seenIds_ = {}; }

    size_t Size() const { return ruled_.size(); }
    bool Visited(size_t index) const { return (ruled_[index] & kVisited) != 0; }
    bool InEverywhere(size_t index) const { return (ruled_[index] & kInEverywhere) != 0; }
    // The problems of a visited entry, handed over once; entries are asked in order, as
    // they were visited.
    std::vector<StoryRule::Problem> TakeProblems(size_t index);

  private:
    enum : unsigned char { kVisited = 1, kInEverywhere = 2 };

    std::optional<bool> everywhere_;
    std::vector<unsigned char> ruled_;
    std::vector<std::pair<size_t, std::vector<StoryRule::Problem>>> problemsAt_;
    size_t nextProblems_ = 0;
    std::unordered_set<std::string> seenIds_;
};

void RuleVerdicts::Visit(size_t index, const StoryRule::Fields* fields) {
    if (ruled_.size() <= index) {
        ruled_.resize(index + 1, 0);
    }
    // An entry without a City, or no object at all, is in the half with a place.
    const bool inEverywhere = fields != nullptr && fields->city == JSONImporter::kEverywhere;
    if (everywhere_ && inEverywhere != *everywhere_) {
        // Ids belong to the whole catalogue, not to a half: an entry of the other half
        // still takes its id, so that one half alone refuses the same repeats as one
        // import of both halves.
        if (fields != nullptr && !fields->id.empty()) {
            seenIds_.emplace(fields->id);
        }
        return;
    }
    ruled_[index] = kVisited | (inEverywhere ? kInEverywhere : 0);
    std::vector<StoryRule::Problem> problems;
    if (fields == nullptr) {
        problems.push_back({"entry " + std::to_string(index + 1), "is not a JSON object"});
    } else {
        problems = StoryRule::Check(*fields, index, seenIds_);
    }
    if (!problems.empty()) {
        problemsAt_.emplace_back(index, std::move(problems));
    }
}

std::vector<StoryRule::Problem> RuleVerdicts::TakeProblems(size_t index) {
    if (nextProblems_ < problemsAt_.size() && problemsAt_[nextProblems_].first == index) {
        return std::move(problemsAt_[nextProblems_++].second);
    }
    return {};
}

// The records of a catalogue by entry: null where the object mapper refused the entry,
// with what it said.
struct Records {
    std::vector<JSONImporter::StoryPtr> stories;
    std::vector<StoryRule::Problem> unread;
    std::vector<size_t> unreadAt;
    size_t nextUnread = 0;

    // What the mapper said of entry `index`, or null when it took it; entries are asked in
    // order.
    const StoryRule::Problem* UnreadAt(size_t index) {
        while (nextUnread < unreadAt.size() && unreadAt[nextUnread] < index) {
            ++nextUnread;
        }
        return nextUnread < unreadAt.size() && unreadAt[nextUnread] == index ? &unread[nextUnread]
                                                                             : nullptr;
    }
};

// Each entry of the array on its own, so that one broken story leaves the others listed.
void ReadEachEntry(const Json& array, Records& records) {
    records.stories.resize(array.size());
    for (size_t i = 0; i < array.size(); ++i) {
        try {
            records.stories[i] = ReadStory(array[i]);
        } catch (const PlatformError& e) {
            // Named as the rule names an entry it takes: by its id.
            const auto id = array[i].find("StoryId");
            records.unread.push_back(
                {id != array[i].end() && id->is_string() && !id->get<std::string>().empty()
                     ? id->get<std::string>()
                     : "entry " + std::to_string(i + 1),
                 e.what()});
            records.unreadAt.push_back(i);
        }
    }
}

Records ReadRecords(std::string_view json) {
    Records records;
    try {
        records.stories = JSONImporter::ImportStoriesList(json);
    } catch (const PlatformError&) {
        // A member of the wrong type refuses the whole text there; here each entry is read
        // on its own. Text that is not an array of stories is refused as before.
        const Json array = ParseJson(json, "story catalogue");
        if (!array.is_array()) {
            throw;
        }
        ReadEachEntry(array, records);
    }
    return records;
}

}  // namespace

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
        if (!array[i].is_object()) {
            throw PlatformError(EntryName(i, array[i]) + " is not a JSON object");
        }
        try {
            stories.push_back(ReadStory(array[i]));
        } catch (const PlatformError& e) {
            throw PlatformError(EntryName(i, array[i]) + ": " + e.what());
        }
    }
    return stories;
}

std::vector<JSONImporter::StoryPtr> JSONImporter::ImportKeptStories(
    std::string_view json, std::vector<StoryRule::Problem>& refused, std::optional<bool> everywhere,
    std::vector<StoryRule::Problem>* refusedEverywhere, size_t capacity) {
    // What the rule says of each entry is gathered before the records are read when the
    // fast pass can: its parse is freed before the records are made, so that the two do
    // not add up at the import's peak.
    RuleVerdicts verdicts(everywhere);
    const StoryRule::Visit visit = [&](size_t index, const StoryRule::Fields* fields) {
        verdicts.Visit(index, fields);
    };
    const bool ruledFirst = StoryRule::ForEachFast(json, visit, capacity);
    if (ruledFirst) {
        verdicts.ForgetIds();  // their memory is not needed while the records are made
    }
    Records records = ReadRecords(json);
    if (!ruledFirst) {
        StoryRule::ForEach(ParseJson(json, "story catalogue"), visit);
    }

    // An entry is kept when the rule takes it and the mapper made its record.
    std::vector<StoryPtr> out;
    out.reserve(records.stories.size());
    for (size_t index = 0; index < records.stories.size() && index < verdicts.Size(); ++index) {
        if (!verdicts.Visited(index)) {
            continue;
        }
        std::vector<StoryRule::Problem> problems = verdicts.TakeProblems(index);
        const StoryRule::Problem* unread = records.UnreadAt(index);
        if (problems.empty() && unread != nullptr) {
            // The rule takes it, the record does not (a member the rule does not read).
            problems.push_back(*unread);
        }
        if (problems.empty() && records.stories[index] != nullptr) {
            out.push_back(std::move(records.stories[index]));
        }
        auto& into = refusedEverywhere != nullptr && verdicts.InEverywhere(index)
                         ? *refusedEverywhere
                         : refused;
        into.insert(into.end(), problems.begin(), problems.end());
    }
    return out;
}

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
