/*
 * Validates story content files and prints what is wrong with them. RunCheckCommand turns the
 * command line into options, and RunCheck hands the files one by one to a ContentChecker, which
 * parses each, picks a check by the shape of its JSON and appends findings to a single problem
 * list. Catalogue stories and character ids are also remembered on the way, because the files may
 * come in either order. Finish compares the two and so must run after the last file and before the
 * problems are read. A bad value adds a problem and checking goes on, so one run can report many.
 */
#include "host/ContentChecker.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include <fmt/format.h>

#include "backends/AtomicFile.h"
#include "backends/ContentResources.h"
#include "host/DeviceHost.h"
#include "platform/NumberText.h"
#include "platform/PlatformError.h"
#include "platform/Utf8Text.h"
#include "scenes/CharacterFile.h"

namespace wf::host {

namespace {

// Keys of the translated texts in catalogues and subtitle lists. CheckStory and CheckSubtitles ask
// for all five, so a code added here makes files without it fail.
const char* const kLanguageCodes[] = {"en", "pt", "es", "fr", "it"};
// Keys of a sentence file. CheckText also recognises such a file by them: a file whose sole
// language is not listed here is refused as an unknown kind.
const char* const kSentenceLanguages[] = {"English", "Portuguese", "French",
                                          "Spanish", "Italian",    "German"};

// Waits are whole seconds in 32-bit integers; a longer time cannot be waited for.
constexpr double kLongestWait = 2147483647.0;

// Decimal text as the catalogue writes coordinates: an optional minus, digits, and an
// optional point with digits. No comma (the directions link separates with one), no
// exponent, no spaces.
bool IsDecimalText(const std::string& text) {
    // Walks the text once with i. "-9.14" passes the minus, one digit, the point and two digits,
    // and ends at its size, 5. "38." fails for want of a digit after the point, ".5" for want of
    // one before it, and "1e3" because i stops at the "e".
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    const size_t intStart = i;
    // The cast is needed because isdigit takes the value of an unsigned char; a byte above 127 can
    // be negative as a plain char, and the call would be undefined.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    if (i == intStart) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        const size_t fracStart = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i == fracStart) {
            return false;
        }
    }
    return i == text.size();
}

// Story ids name resource files: letters, digits, '_', '-' and '.', not starting with '.'.
bool IsSafeResourceName(const std::string& id) {
    if (id.empty() || id.front() == '.') {
        return false;
    }
    for (const char c : id) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) {
            return false;
        }
    }
    // Two points in a row are refused anywhere, so "a..b" fails though each of its characters
    // passed the loop.
    return id.find("..") == std::string::npos;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

void ContentChecker::Problem(const std::string& file, const std::string& entry,
                             const std::string& what) {
    problems_.push_back({file, entry, what});
}

// A folder is read at the first question about it and the answer kept for the life of the checker,
// so files added later are not seen. Names are compared whole, extension included, which is why
// callers append ".png" or ".json".
bool ContentChecker::Listed(const std::string& folder, const std::string& name) {
    auto it = listings_.find(folder);
    if (it == listings_.end()) {
        std::unordered_set<std::string> names;
        std::error_code ec;
        // The constructor and increment report errors through ec instead of throwing. A folder
        // that is absent or unreadable yields an empty set, which is cached as well, so names in
        // it count as not there.
        for (auto entry = std::filesystem::directory_iterator(
                 std::filesystem::path(contentRoot_) / folder, ec);
             !ec && entry != std::filesystem::directory_iterator(); entry.increment(ec)) {
            names.insert(entry->path().filename().string());
        }
        it = listings_.emplace(folder, std::move(names)).first;
    }
    return it->second.count(name) != 0;
}

// A file that cannot be read becomes a problem with an empty entry, meaning the whole file, and
// the caller can go on to the next one.
void ContentChecker::CheckFile(const std::string& path) {
    std::string text;
    try {
        text = ReadWholeFile(path);
    } catch (const PlatformError& e) {
        Problem(path, "", e.what());
        return;
    }
    CheckText(path, text);
}

// The kinds are tried from top to bottom and the first match wins: an object with both "id" and
// "subtitles" is checked as a character file. One of "id", "figure" or "narration" is enough, so a
// character file that lacks the others still gets its detailed problems.
void ContentChecker::CheckText(const std::string& name, const std::string& text) {
    Json json;
    try {
        json = ParseJson(text, name);
    } catch (const PlatformError& e) {
        Problem(name, "", e.what());
        return;
    }
    if (json.is_array()) {
        CheckCatalogue(name, json);
    } else if (json.is_object() &&
               (json.contains("id") || json.contains("figure") || json.contains("narration"))) {
        CheckCharacter(name, json);
    } else if (json.is_object() && json.contains("subtitles")) {
        CheckSubtitles(name, json);
    } else if (json.is_object() && [&] {
                   for (const char* lang : kSentenceLanguages) {
                       if (json.contains(lang))
                           return true;
                   }
                   return false;
               }()) {
        CheckSentences(name, json);
    } else {
        Problem(name, "",
                "is not a story catalogue, a character file, a sentence file or a subtitle list");
    }
}

void ContentChecker::CheckCatalogue(const std::string& file, const Json& json) {
    // Lives for this one catalogue, so ids are compared within a file and not between two
    // catalogues.
    std::unordered_set<std::string> seenIds;
    for (size_t i = 0; i < json.size(); ++i) {
        if (!json[i].is_object()) {
            Problem(file, fmt::format("entry {}", i + 1), "is not a JSON object");
            continue;
        }
        CheckStory(file, json[i], i, seenIds);
    }
}

// Fields are checked independently, so one story can add several problems. They are labelled with
// the story's id or, when it has none, with its place counted from 1: index 0 becomes "entry 1".
void ContentChecker::CheckStory(const std::string& file, const Json& story, size_t index,
                                std::unordered_set<std::string>& seenIds) {
    const std::string id = ReadText(story, "StoryId");
    const std::string entry = id.empty() ? fmt::format("entry {}", index + 1) : id;
    if (id.empty()) {
        Problem(file, entry, "has no \"StoryId\" text");
    } else {
        if (!seenIds.insert(id).second) {
            Problem(file, entry, "\"StoryId\" is used by an earlier story");
        }
        // Kept for Finish even when the id is a repeat or fails the name test below; the search
        // for a character runs for it all the same.
        stories_.emplace_back(file, id);
        if (!IsSafeResourceName(id)) {
            Problem(file, entry,
                    "\"StoryId\" is not safe as a resource name (use letters, digits, '_', '-' and "
                    "'.')");
        } else {
            // Decoded as the app decodes it, so a damaged or oversized picture shows here.
            // The folder's listing first: most of a large catalogue may have no picture.
            try {
                // The listing tests short-circuit: with neither ID nor ID.png in the folder,
                // LoadPicture is not called. A picture that comes back empty counts as missing,
                // while one that throws is reported by the catch as impossible to show.
                if ((!Listed("Thumbnail", id) && !Listed("Thumbnail", id + ".png")) ||
                    !ContentResources(contentRoot_).LoadPicture("Thumbnail/" + id)) {
                    Problem(file, entry, "has no thumbnail Thumbnail/" + id + ".png");
                }
            } catch (const std::exception& e) {
                Problem(file, entry,
                        std::string("has a thumbnail that cannot be shown: ") + e.what());
            }
        }
    }
    const std::string city = ReadText(story, "City");
    if (city.empty()) {
        Problem(file, entry, "has no \"City\" text");
    }
    // A story set "Everywhere" may leave out its coordinates, but those it does give are checked
    // like the rest.
    const bool everywhere = city == "Everywhere";
    for (const auto& [key, limit] :
         {std::pair<const char*, double>{"Latitude", 90.0}, {"Longitude", 180.0}}) {
        const auto it = story.find(key);
        if (it == story.end()) {
            if (!everywhere) {
                Problem(file, entry, fmt::format("has no \"{}\"", key));
            }
            continue;
        }
        // A JSON number such as 38.7075 is refused too: coordinates have to be quoted text.
        if (!it->is_string()) {
            Problem(file, entry, fmt::format("\"{}\" must be decimal text, e.g. \"38.7075\"", key));
            continue;
        }
        const std::string text = it->get<std::string>();
        // Tested before IsDecimalText, which would also refuse "38,7075" but with a message that
        // does not say what to change.
        if (text.find(',') != std::string::npos) {
            Problem(file, entry,
                    fmt::format("\"{}\" {} contains a comma; write the decimal point as '.'", key,
                                Quoted(text)));
        } else if (!IsDecimalText(text)) {
            Problem(file, entry,
                    fmt::format("\"{}\" {} is not a decimal number", key, Quoted(text)));
        } else {
            // The form is settled by now and the range is left. The limits themselves are allowed:
            // "90" passes as a latitude and "90.5" does not, though it is a valid longitude.
            double value = 0;
            ParseFloat(text.data(), text.data() + text.size(), value);
            if (value < -limit || value > limit) {
                Problem(file, entry,
                        fmt::format("\"{}\" {} is outside -{} to {}", key, text, limit, limit));
            }
        }
    }
    for (const char* map : {"StoryName", "CharacterName", "Description"}) {
        const auto it = story.find(map);
        if (it == story.end() || !it->is_object()) {
            Problem(file, entry, fmt::format("has no \"{}\" object", map));
            continue;
        }
        for (const char* code : kLanguageCodes) {
            const auto text = it->find(code);
            // The tests depend on their order: the key must exist before its type is read, and be
            // text before it is taken as a string. An empty text counts as missing here, unlike in
            // a subtitle.
            if (text == it->end() || !text->is_string() || text->get<std::string>().empty()) {
                Problem(file, entry, fmt::format("\"{}\" has no \"{}\" text", map, code));
            }
        }
    }
}

// Languages the file does not have are skipped without a problem. A language with a broken shape
// is reported once and left, and the loop goes on with the next, so its faults do not hide those
// of the others.
void ContentChecker::CheckSentences(const std::string& file, const Json& json) {
    for (const char* lang : kSentenceLanguages) {
        const auto it = json.find(lang);
        if (it == json.end()) {
            continue;
        }
        if (!it->is_object()) {
            Problem(file, lang, "is not an object with \"sentence\" and \"time\"");
            continue;
        }
        const auto sentences = it->find("sentence");
        const auto times = it->find("time");
        if (sentences == it->end() || !sentences->is_array()) {
            Problem(file, lang, "has no \"sentence\" list");
            continue;
        }
        if (times == it->end() || !times->is_array()) {
            Problem(file, lang, "has no \"time\" list");
            continue;
        }
        for (size_t i = 0; i < sentences->size(); ++i) {
            if (!(*sentences)[i].is_string()) {
                Problem(file, lang, fmt::format("sentence {} is not text", i + 1));
            }
        }
        for (size_t i = 0; i < times->size(); ++i) {
            const auto& t = (*times)[i];
            // The type is tested first because a value that is not a number cannot be read as a
            // double. 0 and fractions such as 2.5 pass; -1 gets the same message as text.
            if (!t.is_number() || t.get<double>() < 0) {
                Problem(file, lang, fmt::format("time {} is not a number of seconds", i + 1));
            } else if (t.get<double>() > kLongestWait) {
                Problem(file, lang,
                        fmt::format("time {} is more than {} seconds", i + 1, kLongestWait));
            }
        }
        // Sentences and times pair up by position, so the lists must be equally long: three
        // sentences with two times give "has 3 sentences but 2 times".
        if (sentences->size() != times->size()) {
            Problem(file, lang,
                    fmt::format("has {} sentences but {} times", sentences->size(), times->size()));
        }
    }
}

void ContentChecker::CheckSubtitles(const std::string& file, const Json& json) {
    // Read without looking for the key, since CheckText calls this after it has seen "subtitles"
    // in the object.
    const auto& list = json["subtitles"];
    if (!list.is_array()) {
        Problem(file, "", "\"subtitles\" is not a list");
        return;
    }
    // Times accepted so far, used to find repeats. Both 2 and 2.0 are read as the double 2, so
    // they clash.
    std::set<double> times;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string entry = fmt::format("subtitle {}", i + 1);
        const auto& line = list[i];
        if (!line.is_object()) {
            Problem(file, entry, "is not an object with \"time\" and \"text\"");
            continue;
        }
        const auto time = line.find("time");
        // At most one time problem is reported per subtitle, and the texts are checked even then.
        // fabs bounds the time on both sides, so a negative time within the limit is accepted
        // here, while CheckSentences refuses it.
        if (time == line.end() || !time->is_number()) {
            Problem(file, entry, "has no \"time\" number");
        } else if (std::fabs(time->get<double>()) > kLongestWait) {
            Problem(file, entry,
                    fmt::format("time {} is beyond {} seconds", time->get<double>(), kLongestWait));
        } else if (!times.insert(time->get<double>()).second) {
            Problem(file, entry,
                    fmt::format("time {} is used by an earlier subtitle", time->get<double>()));
        }
        const auto text = line.find("text");
        if (text == line.end() || !text->is_object()) {
            Problem(file, entry, "has no \"text\" object");
            continue;
        }
        for (const char* code : kLanguageCodes) {
            const auto t = text->find(code);
            if (t == text->end() || !t->is_string()) {
                Problem(file, entry, fmt::format("\"text\" has no \"{}\" line", code));
            }
        }
    }
}

void ContentChecker::CheckCharacter(const std::string& file, const Json& json) {
    namespace fs = std::filesystem;
    // The file name without folder and extension, "ana" for "Characters/ana.json", which
    // CharacterFile::Check receives along with the content.
    const std::string fileId = fs::path(file).stem().string();
    const auto problems = CharacterFile::Check(json, fileId);
    for (const auto& p : problems) {
        Problem(file, p.entry, p.what);
    }
    const std::string id = ReadText(json, "id");
    // Ids that fail this test are not remembered, which fits Finish: it skips story prefixes that
    // fail the same test.
    if (CharacterFile::IsSafeId(id)) {
        for (const auto& [other, otherFile] : characters_) {
            if (other == id) {
                Problem(
                    file, "id",
                    fmt::format("{} is the id of the character in {} too", Quoted(id), otherFile));
                // One clash is enough. With three files sharing an id, the second and the third
                // are each reported against the first.
                break;
            }
        }
        characters_.emplace_back(id, file);
    }
    // The files it names, as the story scene reads them.
    const ContentResources content(contentRoot_);
    // Checks one file that the character names. Existence is tested before reading, so an absent
    // file gets the wording of CharacterFile::Missing and a file that fails to read gets the text
    // of its exception. The callbacks drop what they load; they run for the errors alone.
    auto named = [&](const char* entry, const Json* value, const std::string& what,
                     const std::function<void(const std::string&)>& read) {
        if (value == nullptr || !value->is_string() ||
            !CharacterFile::IsSafeContentPath(value->get<std::string>())) {
            return;  // reported above
        }
        const std::string path = value->get<std::string>();
        if (!content.Exists(path)) {
            const auto missing = CharacterFile::Missing(entry, what, path);
            Problem(file, missing.entry, missing.what);
            return;
        }
        try {
            read(path);
        } catch (const std::exception& e) {
            Problem(file, entry, e.what());
        }
    };
    if (const auto narration = json.find("narration");
        narration != json.end() && narration->is_object()) {
        for (const char* code : CharacterFile::kNarrationLanguages) {
            const auto clip = narration->find(code);
            // A language without a clip is passed as null, which the helper skips. The pointer
            // otherwise refers into json, which outlives the call.
            named("narration", clip == narration->end() ? nullptr : &*clip,
                  fmt::format("the \"{}\" clip", code),
                  [&](const std::string& path) { content.LoadAudioClip(path); });
        }
    }
    if (const auto sentences = json.find("sentences"); sentences != json.end()) {
        // This proves that the named file parses as a JSON object. Its languages and times are
        // checked by CheckSentences when the file itself is given to the checker.
        named("sentences", &*sentences, "the sentence file",
              [&](const std::string& path) { ParseJsonObject(content.LoadText(path), path); });
    }
}

// Tries each beginning of a story's id, shortest first, as a character id. For the story "ana-01"
// that is "a", "an", "ana" and so on, and a character "ana" ends the search at length 3. Run it
// once: a second call would add the same problems again.
void ContentChecker::Finish() {
    namespace fs = std::filesystem;
    for (const auto& [file, storyId] : stories_) {
        bool told = false;
        for (size_t length = 1; length <= storyId.size() && !told; ++length) {
            const std::string prefix = storyId.substr(0, length);
            if (!CharacterFile::IsSafeId(prefix)) {
                continue;
            }
            std::error_code ec;
            // The cached listing rules out most prefixes without touching the file system. The
            // second test keeps a folder named like a character file from counting, and ec keeps
            // it from throwing.
            told = Listed(CharacterFile::kFolder, prefix + ".json") &&
                   fs::is_regular_file(fs::path(contentRoot_) / CharacterFile::PathOf(prefix), ec);
            // Characters from the checked files count even when they lie outside the content root.
            for (const auto& character : characters_) {
                told = told || character.first == prefix;
            }
        }
        if (!told) {
            Problem(file, storyId,
                    "no character tells this story: a character file Characters/ID.json is "
                    "needed whose id begins the story's id");
        }
    }
}

int RunCheckCommand(int argc, char** argv, std::FILE* out, std::FILE* err) {
    CheckOptions options;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json") {
            // Options may stand before, between or after the files; the loop does not stop at the
            // first file.
            options.json = true;
        } else if (arg == "--content" && i + 1 < argc) {
            // Takes the next argument as the folder and steps over it. When --content is the last
            // argument, this branch is not entered and the next one refuses it as unknown.
            options.content = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(err, "wayfable check: unknown option \"%s\"\n", arg.c_str());
            return 2;
        } else {
            options.files.push_back(arg);
        }
    }
    return RunCheck(options, out, err);
}

int RunCheck(const CheckOptions& options, std::FILE* out, std::FILE* err) {
    if (options.files.empty()) {
        std::fprintf(err, "usage: wayfable check [--json] [--content DIR] FILE...\n");
        return 2;
    }
    const bool json = options.json;
    ContentChecker checker(options.content.empty() ? DefaultContentRoot() : options.content);
    for (const auto& f : options.files) {
        checker.CheckFile(f);
    }
    // Adds its findings behind those of the files, so stories without a character are printed
    // last.
    checker.Finish();
    for (const auto& p : checker.Problems()) {
        // File names, ids and quoted texts come from outside and may not be UTF-8; the
        // output is, and says where it replaced bytes.
        if (json) {
            Json j = Json::object();
            j["file"] = p.file;
            j["entry"] = p.entry;
            j["problem"] = p.what;
            if (const size_t replaced = Utf8Text::RepairTree(j); replaced != 0) {
                j[Utf8Text::kNoteKey] = Utf8Text::Note(replaced);
            }
            std::fprintf(out, "%s\n", j.dump().c_str());
            continue;
        }
        size_t replaced = 0;
        // The entry is left out when it is empty. A second story without an id prints as:
        // stories.json: entry 2: has no "StoryId" text.
        std::string line = Utf8Text::Repair(
            p.entry.empty() ? p.file + ": " + p.what : p.file + ": " + p.entry + ": " + p.what,
            &replaced);
        if (replaced != 0) {
            line += " (" + Utf8Text::Note(replaced) + ")";
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
    return checker.Problems().empty() ? 0 : 1;
}

}  // namespace wf::host
