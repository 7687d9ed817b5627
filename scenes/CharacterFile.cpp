/*
 * Checks a character's JSON and turns it into a CharacterFile. Check passes one problem list down
 * through the helpers, which append to it and carry on, so a run reports several faults together.
 * Parse runs Check first and reads members only when that list is empty, so its later lines index
 * and convert without testing types again. A new member therefore needs its name in the member
 * list, a check, and a line in Parse.
 */
#include "scenes/CharacterFile.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/LanguageCode.h"
#include "platform/HexColor.h"
#include "platform/PlatformError.h"

namespace wf {

namespace {

// Check reports a key that is not listed here, which makes Parse throw. The message in Check
// spells out the same names by hand, so change both together.
constexpr std::array<const char*, 7> kMembers = {"id",      "name",      "figure",   "model",
                                                 "objects", "narration", "sentences"};
constexpr std::array<const char*, 3> kFigureMembers = {"body", "head", "height"};

// "#rrggbb" as a colour with channels from 0 to 1.
bool ParseColor(const Json& value, glm::vec3& out) {
    if (!value.is_string()) {
        return false;
    }
    const std::string text = value.get<std::string>();
    // One '#' and six digits: "#fff" has four characters and stops here.
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    const auto color = ParseHexColor(std::string_view(text).substr(1));
    if (!color) {
        return false;
    }
    // Written only on success; a refused value leaves the caller's colour as it was.
    out = glm::vec3(*color);
    return true;
}

// The comparison is exact, case included: "Models/LIS.GLB" does not end in ".glb".
bool HasExtension(std::string_view path, std::initializer_list<const char*> extensions) {
    for (const char* ext : extensions) {
        if (path.ends_with(ext)) {
            return true;
        }
    }
    return false;
}

std::string Quoted(std::string_view s) {
    return fmt::format("\"{}\"", s);
}

// Checks one content path member; `what` says what it names.
void CheckPath(const Json& value, const std::string& entry, std::string_view what,
               std::initializer_list<const char*> extensions, const char* example,
               std::vector<CharacterFile::Problem>& out) {
    // The type is tested before the read, because get throws on a value that is not a string.
    if (!value.is_string() || value.get<std::string>().empty()) {
        out.push_back({entry, fmt::format("{} must be a content path, e.g. {}", what, example)});
        return;
    }
    const std::string path = value.get<std::string>();
    // A path gets one problem at most, and leaving the folder outranks the extension: "../a.txt"
    // is reported for the first only.
    if (!CharacterFile::IsSafeContentPath(path)) {
        out.push_back({entry, fmt::format("{} {} leaves the content folder", what, Quoted(path))});
    } else if (!HasExtension(path, extensions)) {
        out.push_back({entry, fmt::format("{} {} must end in {}", what, Quoted(path),
                                          fmt::join(extensions, " or "))});
    }
}

}  // namespace

// The id goes in unchecked; CheckId calls this only once IsSafeId has passed the text.
std::string CharacterFile::PathOf(std::string_view id) {
    return fmt::format("{}/{}.json", kFolder, id);
}

bool CharacterFile::IsSafeId(std::string_view id) {
    if (id.empty() || id.size() > kMaxIdLength) {
        return false;
    }
    // The ranges are spelled out in ASCII, so the result does not depend on the locale. An
    // accented letter in UTF-8 is made of bytes outside them and fails.
    for (const char c : id) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

bool CharacterFile::IsSafeContentPath(std::string_view path) {
    // The empty test must stay first, since front() on an empty view is undefined. ".." is refused
    // anywhere in the text, not only as a folder, so "a..b.glb" fails too.
    return !path.empty() && path.front() != '/' && path.find("..") == std::string_view::npos &&
           path.find('\\') == std::string_view::npos && path.find('\0') == std::string_view::npos;
}

namespace {

using Problems = std::vector<CharacterFile::Problem>;

// Rules run from the most basic to the most specific and stop at the first that fails, so an id
// yields one problem at most. `id` must not be null; Check calls this only for a member it found.
void CheckId(const Json* id, std::string_view fileId, Problems& out) {
    const std::string text = id->is_string() ? id->get<std::string>() : std::string();
    if (!id->is_string() || text.empty()) {
        out.push_back({"id", "must be text, e.g. \"LIS\""});
    } else if (!CharacterFile::IsSafeId(text)) {
        out.push_back({"id", fmt::format("{} is not safe as a resource name (use up to {} "
                                         "letters, digits, '_' and '-')",
                                         Quoted(text), CharacterFile::kMaxIdLength)});
    } else if (!fileId.empty() && text != fileId) {
        // With "LIS" inside Characters/ANA.json, the message asks for Characters/LIS.json: the
        // member is taken as right and the file name as wrong.
        out.push_back({"id", fmt::format("{} is not the file's name: the file must be {}",
                                         Quoted(text), CharacterFile::PathOf(text))});
    }
}

void CheckName(const Json* name, Problems& out) {
    if (!name->is_object()) {
        out.push_back({"name", "must be an object with a text per language"});
    } else {
        // One problem per language lacking a text. Keys for other languages pass unreported,
        // unlike unknown keys in the figure and the narration.
        for (std::string_view code : kLanguageCodes) {
            const auto it = name->find(code);
            if (it == name->end() || !it->is_string() || it->get<std::string>().empty()) {
                out.push_back({"name", fmt::format("has no \"{}\" text", code)});
            }
        }
    }
}

void CheckFigure(const Json* figure, Problems& out) {
    if (!figure->is_object()) {
        out.push_back({"figure", "must be an object with \"body\", \"head\" and \"height\""});
    } else {
        for (const auto& [key, value] : figure->items()) {
            // `k` is a std::string, so == compares the text and not the pointers of the array.
            if (std::find_if(kFigureMembers.begin(), kFigureMembers.end(),
                             [&k = key](const char* m) { return k == m; }) ==
                kFigureMembers.end()) {
                out.push_back({"figure", fmt::format("\"{}\" is not part of a figure (body, "
                                                     "head, height)",
                                                     key)});
            }
        }
        for (const char* part : {"body", "head"}) {
            // Only a scratch value: the check uses the same ParseColor that Parse uses later, so
            // the two cannot disagree about what a colour is.
            glm::vec3 color;
            const auto it = figure->find(part);
            if (it == figure->end() || !ParseColor(*it, color)) {
                out.push_back({"figure", fmt::format("\"{}\" must be a colour \"#rrggbb\"", part)});
            }
        }
        const auto height = figure->find("height");
        // The order matters: end() must not be dereferenced, and get<double> throws on a value
        // that is not a number. NaN compares false with both limits, so the range tests alone
        // would let it through.
        if (height == figure->end() || !height->is_number() ||
            !std::isfinite(height->get<double>()) ||
            height->get<double>() < CharacterFile::kMinHeight ||
            height->get<double>() > CharacterFile::kMaxHeight) {
            out.push_back(
                {"figure", fmt::format("\"height\" must be a number of metres from "
                                       "{} to {}",
                                       CharacterFile::kMinHeight, CharacterFile::kMaxHeight)});
        }
    }
}

void CheckObjects(const Json& json, const Json* objects, Problems& out) {
    // Needed for the prefix test below: with id "LIS", the story "LIS01" passes and "ANA01" is
    // reported. An empty id turns that test off.
    const std::string id = ReadText(json, "id");
    if (!objects->is_object()) {
        out.push_back({"objects",
                       "must be an object with a model per story id, e.g. "
                       "{ \"LIS01\": \"Models/LIS01.glb\" }"});
    } else if (objects->size() > CharacterFile::kMaxObjects) {
        out.push_back({"objects", fmt::format("names {} stories; at most {} are read",
                                              objects->size(), CharacterFile::kMaxObjects)});
    } else {
        for (const auto& [story, path] : objects->items()) {
            if (!CharacterFile::IsSafeId(story)) {
                out.push_back({"objects", fmt::format("{} is not a story id", Quoted(story))});
            } else if (!id.empty() && !story.starts_with(id)) {
                out.push_back({"objects", fmt::format("{} is not a story of {}: its id does "
                                                      "not begin with {}",
                                                      Quoted(story), Quoted(id), Quoted(id))});
            } else {
                CheckPath(path, "objects", fmt::format("the model of {}", Quoted(story)), {".glb"},
                          "\"Models/LIS01.glb\"", out);
            }
        }
    }
}

void CheckNarration(const Json* narration, Problems& out) {
    if (!narration->is_object()) {
        out.push_back({"narration", "must be an object with a clip per narration language"});
    } else {
        // Two passes: this one finds keys that are no narration language, the next finds languages
        // without a usable clip. A clip filed under "it" gives a problem here and does not stand
        // in for another.
        for (const auto& [key, value] : narration->items()) {
            if (std::find_if(CharacterFile::kNarrationLanguages.begin(),
                             CharacterFile::kNarrationLanguages.end(), [&k = key](const char* m) {
                                 return k == m;
                             }) == CharacterFile::kNarrationLanguages.end()) {
                out.push_back({"narration", fmt::format("\"{}\" is not a narration language "
                                                        "(en, pt, es, fr)",
                                                        key)});
            }
        }
        for (const char* code : CharacterFile::kNarrationLanguages) {
            const auto it = narration->find(code);
            if (it == narration->end()) {
                out.push_back({"narration", fmt::format("has no \"{}\" clip", code)});
                // `it` is end() here, so going on to CheckPath would dereference it.
                continue;
            }
            CheckPath(*it, "narration", fmt::format("the \"{}\" clip", code), {".ogg", ".wav"},
                      "\"Narration/LIS_en.ogg\"", out);
        }
    }
}

}  // namespace

std::vector<CharacterFile::Problem> CharacterFile::Check(const Json& json,
                                                         std::string_view fileId) {
    std::vector<Problem> out;
    // What follows iterates and searches members, which needs an object. The empty entry makes
    // Line leave out the member part.
    if (!json.is_object()) {
        out.push_back({"", "is not a JSON object"});
        return out;
    }
    // Unknown keys are reported before the required members. For "nmae" in place of "name", Parse
    // therefore throws about the misspelt key, not about the missing one.
    for (const auto& [key, value] : json.items()) {
        if (std::find_if(kMembers.begin(), kMembers.end(),
                         [&k = key](const char* m) { return k == m; }) == kMembers.end()) {
            out.push_back({key,
                           "is not a member of a character file (id, name, figure, model, "
                           "objects, narration, sentences)"});
        }
    }
    // A required member: its value, or a problem in member order.
    auto member = [&](const char* key) -> const Json* {
        const auto it = json.find(key);
        if (it == json.end()) {
            out.push_back({key, "is missing"});
            return nullptr;
        }
        // Points into `json`, so it is valid only as long as the caller's document is.
        return &*it;
    };
    if (const Json* id = member("id")) {
        CheckId(id, fileId, out);
    }
    if (const Json* name = member("name")) {
        CheckName(name, out);
    }
    if (const Json* figure = member("figure")) {
        CheckFigure(figure, out);
    }
    // Absent is fine, but a model that is present must be a full path: "model": "" is a problem,
    // not a way to say none.
    if (const auto model = json.find("model"); model != json.end()) {
        CheckPath(*model, "model", "the model", {".glb"}, "\"Models/LIS.glb\"", out);
    }
    if (const auto objects = json.find("objects"); objects != json.end()) {
        // Takes the whole document as well, because the story ids are compared with the
        // character's id.
        CheckObjects(json, &*objects, out);
    }
    if (const Json* narration = member("narration")) {
        CheckNarration(narration, out);
    }
    if (const Json* sentences = member("sentences")) {
        CheckPath(*sentences, "sentences", "the sentence file", {".json"}, "\"SubsLib/LIS.json\"",
                  out);
    }
    return out;
}

CharacterFile CharacterFile::Parse(std::string_view text, const std::string& file) {
    const Json json = ParseJson(text, file);
    // The id the file's name gives: its name without folder and extension.
    std::string fileId = file.substr(file.find_last_of('/') + 1);
    // "Characters/LIS.json" became "LIS.json" above and becomes "LIS" here. Without a slash, npos
    // + 1 wraps to 0 and the whole name is kept; without a dot, rfind gives npos and nothing is
    // cut.
    fileId = fileId.substr(0, fileId.rfind('.'));
    const std::vector<Problem> problems = Check(json, fileId);
    if (!problems.empty()) {
        // Only the first problem is thrown; a caller that wants the whole list uses Check.
        throw PlatformError(Line(file, problems.front()));
    }
    CharacterFile character;
    // Indexing a const document cannot add a missing key, so from here on each required member
    // must have been proved present by Check.
    character.id = json["id"].get<std::string>();
    for (size_t i = 0; i < kLanguageCodes.size(); ++i) {
        // Stored by position in kLanguageCodes, which NameIn relies on. `name` has five places, so
        // the two must grow together.
        character.name[i] = json["name"][std::string(kLanguageCodes[i])].get<std::string>();
    }
    const Json& figure = json["figure"];
    // The result can be ignored, as CheckFigure has already parsed these same values with success.
    ParseColor(figure["body"], character.figure.body);
    ParseColor(figure["head"], character.figure.head);
    character.figure.height = figure["height"].get<float>();
    character.model = ReadText(json, "model");
    if (const auto objects = json.find("objects"); objects != json.end()) {
        for (const auto& [story, path] : objects->items()) {
            character.objects.emplace(story, path.get<std::string>());
        }
    }
    for (size_t i = 0; i < kNarrationLanguages.size(); ++i) {
        character.narration[i] = json["narration"][kNarrationLanguages[i]].get<std::string>();
    }
    character.sentences = json["sentences"].get<std::string>();
    return character;
}

std::string CharacterFile::Line(const std::string& file, const Problem& problem) {
    // Gives "Characters/LIS.json: is not a JSON object" without an entry, and
    // "Characters/LIS.json: id: is missing" with one.
    if (problem.entry.empty()) {
        return fmt::format("{}: {}", file, problem.what);
    }
    return fmt::format("{}: {}: {}", file, problem.entry, problem.what);
}

// Only words the problem; the caller has to find out that the file is not there.
CharacterFile::Problem CharacterFile::Missing(std::string entry, std::string_view what,
                                              std::string_view path) {
    return {std::move(entry), fmt::format("{} {} is not in the content", what, Quoted(path))};
}

const std::string& CharacterFile::NameIn(std::string_view language) const {
    const int index = LanguageIndex(language);
    // The sign is tested before the cast, since a negative index would become a huge size_t. The
    // reference is to this object's own member and must not outlive it.
    return name[static_cast<size_t>(index < 0 ? 0 : index)];
}

}  // namespace wf
