/*
 * Checks content files and collects their faults as problems, each with a file, an entry, a text
 * and, where known, a line and column. RunCheck hands each file to CheckFile, which reads it
 * within a size limit; CheckText then picks a check by signature, name ending or first character,
 * and CheckJson tells the kinds of JSON apart by their shape. The checks lean on the same readers
 * and rules as the app and report what those refuse. Stories and characters are gathered on the
 * way, so Finish must come after the last file: a story's character may be in a later one.
 */
#include "desktop/ContentChecker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>

#include <fmt/format.h>

#include "backends/AtomicFile.h"
#include "backends/AudioDecoder.h"
#include "backends/ContentResources.h"
#include "backends/ModelReader.h"
#include "backends/PictureDecoder.h"
#include "backends/SimulatedAREngine.h"
#include "backends/TrackLocation.h"
#include "catalogue/StoryRule.h"
#include "catalogue/SubtitleList.h"
#include "desktop/DeviceHost.h"
#include "platform/JsonSyntax.h"
#include "platform/NumberText.h"
#include "platform/PlatformError.h"
#include "platform/Utf8Text.h"
#include "playback/SentenceFile.h"
#include "scenes/CharacterFile.h"

namespace wf::host {

namespace {

// Decimal text as the catalogue writes coordinates: an optional minus, digits, and an
// optional point with digits. No comma (the directions link separates with one), no
// exponent, no spaces.
bool IsDecimalText(const std::string& text) {
    // A single index walks the text, and the text is good only if it stands at the end after the
    // last part. So "-9.13" passes, "-", ".5" and "5." fail for want of a digit, and "9.1 " fails
    // because a space is left over.
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    const size_t intStart = i;
    // The cast matters for bytes above 127: where char is signed they are negative, and isdigit is
    // undefined for such values.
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

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The readers' and decoders' messages name the file ("Picture \"X\" could not be
// decoded"), which the problem's line gives already; what follows the name is kept.
std::string AfterName(const std::string& message, const std::string& name) {
    const std::string quoted = Quoted(name) + " ";
    // The closing quote and the space are part of what is searched for, so the cut falls exactly
    // at the next word: "Picture \"a.png\" could not be decoded" becomes "could not be decoded". A
    // message without the name is kept whole.
    const size_t at = message.find(quoted);
    return at == std::string::npos ? message : message.substr(at + quoted.size());
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool EndsWith(const std::string& text, std::string_view end) {
    // The sizes are compared first because the subtraction would wrap round for a text shorter
    // than the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Splits a reader's message "<prefix><line>: <what>" into its line and what; false when
// it does not read so.
bool SplitAtLine(const std::string& message, const std::string& prefix, int& line,
                 std::string& what) {
    if (message.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const char* const end = message.data() + message.size();
    const auto [rest, ec] = std::from_chars(message.data() + prefix.size(), end, line);
    if (ec != std::errc() || line < 1 || end - rest < 2 || rest[0] != ':' || rest[1] != ' ') {
        return false;
    }
    what.assign(rest + 2, end);
    return true;
}

}  // namespace

void ContentChecker::Problem(const std::string& file, const std::string& entry,
                             const std::string& what, int line, int column) {
    // Problems keep the order in which they are found, and RunCheck prints them in that order. It
    // shows a line or column only when it is above 0.
    problems_.push_back({file, entry, what, line, column});
}

bool ContentChecker::Listed(const std::string& folder, const std::string& name) {
    // Each folder is read once and its names kept, so a catalogue with thousands of stories costs
    // one reading and not one per story. Files added during the run are not seen, and names must
    // match byte for byte, even where the file system ignores case.
    auto it = listings_.find(folder);
    if (it == listings_.end()) {
        std::unordered_set<std::string> names;
        std::error_code ec;
        // With an error code the iterator does not throw. A folder that is missing or cannot be
        // read ends the loop, and its names, none or those read so far, are kept as its listing.
        for (auto entry = std::filesystem::directory_iterator(
                 std::filesystem::path(contentRoot_) / folder, ec);
             !ec && entry != std::filesystem::directory_iterator(); entry.increment(ec)) {
            names.insert(entry->path().filename().string());
        }
        it = listings_.emplace(folder, std::move(names)).first;
    }
    return it->second.count(name) != 0;
}

void ContentChecker::CheckFile(const std::string& path) {
    std::string text;
    try {
        // A recording may be as long as the AR engine takes one, a track as long as the
        // track reader takes one, a clip as long as the sound decoder takes one.
        uint64_t limit = FileSystem::kMaxReadBytes;
        // The endings are compared as written, so "walk.GPX" gets the general limit. The larger
        // catalogue limit needs the file to lie directly in a folder called Catalogue.
        if (EndsWith(path, ".jsonl")) {
            limit = SimulatedAREngine::kMaxRecordingBytes;
        } else if (EndsWith(path, ".gpx") || EndsWith(path, ".nmea")) {
            limit = TrackLocation::kMaxTrackBytes;
        } else if (EndsWith(path, ".ogg") || EndsWith(path, ".wav")) {
            limit = kMaxAudioFileBytes;
        } else if (EndsWith(path, ".glb")) {
            limit = ModelReader::kMaxFileBytes;
        } else if (EndsWith(path, ".json") &&
                   std::filesystem::path(path).parent_path().filename() == "Catalogue") {
            // A catalogue may be as large as the app reads one.
            limit = ContentResources::kMaxCatalogueBytes;
        }
        text = ReadWholeFile(path, limit);
    } catch (const FileReadError& e) {
        // A file that cannot be read is one problem of its own, and RunCheck goes on to the next
        // file.
        Problem(path, "", e.Reason());
        return;
    }
    try {
        CheckText(path, text);
    } catch (const std::bad_alloc&) {
        // The file was read; what its check builds did not fit. The next file may.
        Problem(path, "", "could not be checked: out of memory");
    }
}

void ContentChecker::CheckText(const std::string& name, const std::string& text) {
    // Binary content first, by its signature: pictures and sound clips.
    const auto startsWith = [&text](std::string_view magic) {
        // substr shortens its count to what is there, so a text shorter than the signature simply
        // compares unequal.
        return std::string_view(text).substr(0, magic.size()) == magic;
    };
    // Signatures come before names: a PNG picture called "x.json" is checked as a picture.
    if (PictureDecoder::LooksLikePng(text)) {
        CheckPicture(name, text);
        return;
    }
    if (startsWith("\xFF\xD8\xFF")) {
        Problem(name, "", "is a JPEG picture; the app shows PNG pictures only");
        return;
    }
    if (startsWith("OggS") || startsWith("RIFF")) {
        CheckClip(name, text);
        return;
    }
    if (ModelReader::LooksLikeModel(text)) {
        // A model given by itself may be any object, so it is not held to the animations and the
        // mouth that a character needs.
        CheckModel(name, "", name, text, false);
        return;
    }
    std::string_view body = text;
    // The mark is passed over only to choose the check; the checks below still get the whole text.
    if (body.substr(0, 3) == kByteOrderMark) {
        body.remove_prefix(3);
    }
    const size_t first = body.find_first_not_of(" \t\r\n");
    // A file of white space alone, with or without the mark, ends here. The tests of body[first]
    // below and CheckJson rely on there being a character to look at.
    if (first == std::string_view::npos) {
        Problem(name, "", "is empty");
        return;
    }
    // The name's ending wins over the first character. Under another name, '<' means GPX and '$'
    // means NMEA, and what remains is treated as JSON, so plain text is reported as faulty JSON.
    if (EndsWith(name, ".jsonl")) {
        CheckRecording(name, text);
    } else if (EndsWith(name, ".gpx") || EndsWith(name, ".nmea")) {
        CheckTrack(name, text, EndsWith(name, ".gpx"));
    } else if (body[first] == '<') {
        CheckTrack(name, text, true);
    } else if (body[first] == '$') {
        CheckTrack(name, text, false);
    } else {
        CheckJson(name, text);
    }
}

void ContentChecker::CheckPicture(const std::string& file, const std::string& bytes) {
    try {
        // The decoded picture is dropped; the check is whether decoding throws.
        PictureDecoder::Decode(bytes, file);
    } catch (const PlatformError& e) {
        Problem(file, "", AfterName(e.what(), file));
    }
}

void ContentChecker::CheckClip(const std::string& file, const std::string& bytes) {
    try {
        DecodeAudioBytes(bytes, file);
    } catch (const PlatformError& e) {
        Problem(file, "", AfterName(e.what(), file));
    }
}

void ContentChecker::CheckModel(const std::string& file, const std::string& entry,
                                const std::string& name, const std::string& bytes, bool character) {
    // Checked on its own, the file is named by the problem's line already.
    auto what = [&](const std::string& message) {
        // An empty entry means the model is the checked file itself. For a model named by a
        // character file, `file` is the character file and `name` the model's path, so the message
        // must keep the name or the reader could not tell which model is meant.
        return entry.empty() ? AfterName(message, name) : message;
    };
    auto problem = [&](const std::string& text) {
        Problem(file, entry, what(fmt::format("Model \"{}\" {}", name, text)));
    };
    // Too large a model is reported but still read, so one run shows its other faults as well.
    if (bytes.size() > kMaxModelBytes) {
        problem(fmt::format("is {} bytes; a model of the content is at most {} ({} KB)",
                            bytes.size(), kMaxModelBytes, kMaxModelBytes / 1024));
    }
    ModelPtr model;
    try {
        model = ModelReader::Read(bytes, name);
    } catch (const PlatformError& e) {
        Problem(file, entry, what(e.what()));
        return;
    }
    if (!character) {
        return;
    }
    // Each missing animation gives its own problem, so they can all be mended in one go.
    for (const char* clip : kCharacterClips) {
        if (model->FindClip(clip) == nullptr) {
            problem(fmt::format("has no animation \"{}\"", clip));
        }
    }
    if (!model->HasMorphTarget(kMouthTarget)) {
        problem(fmt::format("has no morph target \"{}\" for the mouth", kMouthTarget));
    }
}

void ContentChecker::CheckJson(const std::string& name, const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // `first` is valid because CheckText has already turned away empty text. A text with a byte
    // order mark has the mark's first byte here, not '[', and so takes the full parse below.
    if (text[first] == '[' && CheckCatalogueFast(name, text)) {
        return;
    }
    Json json;
    try {
        json = ParseJson(text, name);
    } catch (const PlatformError& e) {
        // Several lines of JSON, the first an object on its own: a recording's frames.
        const size_t end = text.find('\n', first);
        // Frames on separate lines, such as {"time":1} and then {"time":2}, fail as one JSON text,
        // but the first line parses alone as an object, so the file is checked as a recording. In
        // an indented file the first line is often just "{", which does not parse, and the fault
        // is reported for the whole text.
        if (end != std::string::npos &&
            text.find_first_not_of(" \t\r\n", end) != std::string::npos) {
            try {
                if (ParseJson(std::string_view(text).substr(first, end - first), name)
                        .is_object()) {
                    CheckRecording(name, text);
                    return;
                }
            } catch (const PlatformError&) {
                // not a line of JSON on its own: the whole text is reported below
            }
        }
        NotJson(name, text, e.what());
        return;
    }
    // The first test that fits decides, so the order counts: an object with both "id" and
    // "subtitles" is checked as a character file, and "time" is looked at only when nothing else
    // fits.
    if (json.is_array()) {
        CheckCatalogue(name, json);
    } else if (json.is_object() &&
               (json.contains("id") || json.contains("figure") || json.contains("narration"))) {
        CheckCharacter(name, json);
    } else if (json.is_object() && json.contains("subtitles")) {
        CheckSubtitles(name, json);
    } else if (SentenceFile::HasLanguage(json)) {
        CheckSentences(name, json);
    } else if (json.is_object() && json.contains("time")) {
        CheckRecording(name, text);  // a recording of one frame
    } else {
        Problem(name, "",
                "is not a story catalogue, a character file, a sentence file, a subtitle list or "
                "an AR recording");
    }
}

void ContentChecker::NotJson(const std::string& file, std::string_view text,
                             const std::string& error) {
    // Only refused text is gone through a second time, to find the line and column of the fault.
    if (const auto fault = JsonSyntax::Find(text)) {
        Problem(file, "", fault->what, fault->line, fault->column);
    } else {
        Problem(file, "", error);  // the reader's own words, should the two ever differ
    }
}

bool ContentChecker::CheckCatalogueFast(const std::string& file, const std::string& text) {
    std::unordered_set<std::string> seenIds;
    // A false sends CheckJson on to the full parse, which goes through the stories from the start.
    // It must therefore come before the first callback, or problems and stories would be recorded
    // twice.
    return StoryRule::ForEachFast(text, [&](size_t index, const StoryRule::Fields* story) {
        if (story == nullptr) {
            Problem(file, fmt::format("entry {}", index + 1), "is not a JSON object");
        } else {
            CheckStory(file, *story, index, seenIds);
        }
    });
}

void ContentChecker::CheckCatalogue(const std::string& file, const Json& json) {
    // The set lives as long as one catalogue, so ids are compared within a file and not between
    // files.
    std::unordered_set<std::string> seenIds;
    StoryRule::ForEach(json, [&](size_t index, const StoryRule::Fields* story) {
        if (story == nullptr) {
            // Indexes start at 0 and the entries shown at 1, so index 0 is "entry 1".
            Problem(file, fmt::format("entry {}", index + 1), "is not a JSON object");
        } else {
            CheckStory(file, *story, index, seenIds);
        }
    });
}

void ContentChecker::CheckStory(const std::string& file, const StoryFields& story, size_t index,
                                std::unordered_set<std::string>& seenIds) {
    // The stories list's own rule, with what only the check looks at (the thumbnail, the
    // place) in between.
    const std::string id(story.id);
    const std::string entry = StoryRule::EntryName(story, index);
    std::vector<StoryRule::Problem> rule;
    // Passes on what the last rule found and empties the list, so that nothing is reported twice.
    // Calling it after each rule keeps a story's problems in the order of the checks.
    auto report = [&] {
        for (const auto& p : rule) {
            Problem(file, p.entry, p.what);
        }
        rule.clear();
    };
    const bool safe = StoryRule::CheckId(story, entry, seenIds, rule);
    report();
    // An id that failed the rule is kept too, so Finish still looks for its character. An empty id
    // has no beginning that could match one.
    if (!id.empty()) {
        stories_.emplace_back(file, id);
    }
    // The id becomes part of a path below, so only one that passed the rule gets that far.
    if (safe) {
        // Decoded as the app decodes it, so a damaged or oversized picture shows here.
        // The folder's listing first: most of a large catalogue may have no picture.
        try {
            // For the id "A1" the listing must hold "A1" or "A1.png" before the picture is loaded.
            // A file that is listed but gives no picture is reported in the same words as a
            // missing one.
            if ((!Listed("Thumbnail", id) && !Listed("Thumbnail", id + ".png")) ||
                !ContentResources(contentRoot_).LoadPicture("Thumbnail/" + id)) {
                Problem(file, entry, "has no thumbnail Thumbnail/" + id + ".png");
            }
        } catch (const std::exception& e) {
            // Catching std::exception takes in running out of memory as well, so one huge picture
            // costs a problem for its story and the rest of the catalogue is still checked.
            Problem(file, entry, std::string("has a thumbnail that cannot be shown: ") + e.what());
        }
    }
    StoryRule::CheckCity(story, entry, rule);
    report();
    // A story for everywhere may leave its coordinates out, but any it does give are checked like
    // the others.
    const bool everywhere = story.city == "Everywhere";
    const std::pair<const char*, double> limits[] = {{"Latitude", 90.0}, {"Longitude", 180.0}};
    for (int i = 0; i < 2; ++i) {
        const auto& [key, limit] = limits[i];
        // The two lists run side by side: coordinates[0] is the latitude and coordinates[1] the
        // longitude, in the order of `limits`.
        const StoryRule::Fields::Coordinate& c = story.coordinates[i];
        if (!c.present) {
            if (!everywhere) {
                Problem(file, entry, fmt::format("has no \"{}\"", key));
            }
            continue;
        }
        if (!c.text) {
            Problem(file, entry, fmt::format("\"{}\" must be decimal text, e.g. \"38.7075\"", key));
            continue;
        }
        const std::string text(c.value);
        // IsDecimalText would refuse a comma too; testing for it first lets "38,7075" get the
        // message that says how to write it.
        if (text.find(',') != std::string::npos) {
            Problem(file, entry,
                    fmt::format("\"{}\" {} contains a comma; write the decimal point as '.'", key,
                                Quoted(text)));
        } else if (!IsDecimalText(text)) {
            Problem(file, entry,
                    fmt::format("\"{}\" {} is not a decimal number", key, Quoted(text)));
        } else {
            double value = 0;
            ParseFloat(text.data(), text.data() + text.size(), value);
            // The limits themselves are allowed: a latitude of "90" passes and "90.5" is reported.
            if (value < -limit || value > limit) {
                Problem(file, entry,
                        fmt::format("\"{}\" {} is outside -{} to {}", key, text, limit, limit));
            }
        }
    }
    StoryRule::CheckMaps(story, entry, rule);
    report();
}

void ContentChecker::CheckRecording(const std::string& file, const std::string& text) {
    // The engine's errors read "<file> line <n>: <what>".
    const std::string prefix = file + " line ";
    std::vector<std::string_view> lines;
    // Afterwards lines[n - 1] is line n as the engine counts. The last line has no newline, so
    // find gives npos and min turns it into the text's size; "a\nb" gives two lines, and a closing
    // newline adds an empty one. The views point into `text` and copy nothing.
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(std::string_view(text).substr(at, end - at));
        at = end + 1;
    }
    SimulatedAREngine engine;
    for (const std::string& error : engine.LoadRecording(text, file)) {
        int line = 0;
        std::string what;
        // The number comes out of a message, so it is held against the count of lines before it is
        // used as an index. An error that does not fit is reported whole, without a line.
        if (!SplitAtLine(error, prefix, line, what) || static_cast<size_t>(line) > lines.size()) {
            Problem(file, "", error);
        } else if (const auto fault = JsonSyntax::Find(lines[line - 1])) {
            // A line that is not JSON says where, as a file that is not JSON does.
            Problem(
                file, "",
                fault->what == JsonSyntax::kEndOfText ? "unexpected end of the line" : fault->what,
                line, fault->column);
        } else {
            Problem(file, "", what, line);
        }
    }
    // This comes on top of the faults of single lines, which alone would not say that nothing is
    // left to replay.
    if (engine.FrameCount() == 0) {
        Problem(file, "", "has no frame the AR engine can replay");
    }
}

void ContentChecker::CheckTrack(const std::string& file, const std::string& text, bool gpx) {
    std::string_view body = text;
    if (body.substr(0, 3) == kByteOrderMark) {
        body.remove_prefix(3);  // as the track reader passes over it
    }
    const TrackLocation::Track track = gpx ? TrackLocation::ParseGpx(std::string(body), file)
                                           : TrackLocation::ParseNmea(std::string(body), file);
    // The reader's problems read "<file>:<line>: <what>".
    const std::string prefix = file + ":";
    for (const std::string& problem : track.problems) {
        int line = 0;
        std::string what;
        if (SplitAtLine(problem, prefix, line, what)) {
            Problem(file, "", what, line);
        } else {
            Problem(file, "", problem);
        }
    }
    if (track.points.empty()) {
        Problem(file, "", "has no track point with a position and a time");
    }
}

void ContentChecker::CheckSentences(const std::string& file, const Json& json) {
    // The character manager's own reading: what it leaves out is what is reported.
    for (const auto& p : SentenceFile::Read(json).problems) {
        Problem(file, p.entry, p.what);
    }
}

void ContentChecker::CheckSubtitles(const std::string& file, const Json& json) {
    // The app's readers' own rule: what they leave out is what is reported.
    for (const auto& p : SubtitleList::Read(json).problems) {
        Problem(file, p.entry, p.what);
    }
}

void ContentChecker::CheckCharacter(const std::string& file, const Json& json) {
    namespace fs = std::filesystem;
    // For "Characters/AB.json" this is "AB", which the character file's rule is given along with
    // the JSON.
    const std::string fileId = fs::path(file).stem().string();
    for (const auto& p : CharacterFile::Check(json, fileId)) {
        Problem(file, p.entry, p.what);
    }
    CheckCharacterId(file, json);
    // The files it names, as the story scene reads them.
    const ContentResources content(contentRoot_);
    // The paths inside the file are looked up under the content folder, not next to the checked
    // file, which may lie elsewhere.
    CheckNarration(file, content, json);
    CheckCharacterModels(file, content, json);
    CheckSentenceFile(file, content, json);
}

void ContentChecker::CheckCharacterId(const std::string& file, const Json& json) {
    const std::string id = ReadText(json, "id");
    if (!CharacterFile::IsSafeId(id)) {
        return;  // reported by the file's own check
    }
    // The search comes before this character is added, so it cannot meet itself. It stops at the
    // first match: if three files share an id, the second and the third are both reported against
    // the first.
    for (const auto& [other, otherFile] : characters_) {
        if (other == id) {
            Problem(file, "id",
                    fmt::format("{} is the id of the character in {} too", Quoted(id), otherFile));
            break;
        }
    }
    characters_.emplace_back(id, file);
}

void ContentChecker::CheckNamed(const std::string& file, const ContentResources& content,
                                const char* entry, const Json* value, const std::string& what,
                                const std::function<void(const std::string&)>& read) {
    // The path is tested before the file system is asked, so a path that breaks the rule is never
    // opened. Null stands for an entry that is not there.
    if (value == nullptr || !value->is_string() ||
        !CharacterFile::IsSafeContentPath(value->get<std::string>())) {
        return;  // reported by the file's own check
    }
    const std::string path = value->get<std::string>();
    if (!content.Exists(path)) {
        const auto missing = CharacterFile::Missing(entry, what, path);
        Problem(file, missing.entry, missing.what);
        return;
    }
    // `read` tells of a fault by throwing. Whatever it throws as a std::exception becomes a
    // problem of this entry, and the other files the character names are still checked.
    try {
        read(path);
    } catch (const std::exception& e) {
        Problem(file, entry, e.what());
    }
}

void ContentChecker::CheckNarration(const std::string& file, const ContentResources& content,
                                    const Json& json) {
    const auto narration = json.find("narration");
    if (narration == json.end() || !narration->is_object()) {
        return;
    }
    // The loop goes by the fixed list of languages, so a missing one is passed to CheckNamed as
    // null and other keys are not looked at here.
    for (const char* code : CharacterFile::kNarrationLanguages) {
        const auto clip = narration->find(code);
        CheckNamed(file, content, "narration", clip == narration->end() ? nullptr : &*clip,
                   fmt::format("the \"{}\" clip", code),
                   [&](const std::string& path) { content.LoadAudioClip(path); });
    }
}

void ContentChecker::CheckCharacterModels(const std::string& file, const ContentResources& content,
                                          const Json& json) {
    auto model = [&](const char* entry, const Json* value, const std::string& what,
                     bool character) {
        if (value == nullptr || !value->is_string() ||
            !EndsWith(value->get<std::string>(), ".glb")) {
            return;  // reported by the file's own check
        }
        // There are two ways to fail: CheckNamed reports a file that LoadText cannot read, while
        // CheckModel reports the faults of the model itself and may find several.
        CheckNamed(file, content, entry, value, what, [&](const std::string& path) {
            CheckModel(file, entry, path, content.LoadText(path), character);
        });
    };
    // The character's own, then its stories' objects.
    if (const auto it = json.find("model"); it != json.end()) {
        // Only the character's own model must have the animations and the mouth; the objects below
        // pass false.
        model("model", &*it, "the model", true);
    }
    const auto objects = json.find("objects");
    // A list over the limit is skipped whole, so none of its models is loaded.
    if (objects == json.end() || !objects->is_object() ||
        objects->size() > CharacterFile::kMaxObjects) {
        return;
    }
    for (const auto& [story, path] : objects->items()) {
        if (CharacterFile::IsSafeId(story)) {
            model("objects", &path, fmt::format("the model of {}", Quoted(story)), false);
        }
    }
}

void ContentChecker::CheckSentenceFile(const std::string& file, const ContentResources& content,
                                       const Json& json) {
    const auto sentences = json.find("sentences");
    // A character without a sentence file gives no problem here.
    if (sentences == json.end()) {
        return;
    }
    CheckNamed(
        file, content, "sentences", &*sentences, "the sentence file", [&](const std::string& path) {
            const std::string text = content.LoadText(path);
            try {
                // Only the form is tested, that the text is a JSON object. What the sentences say
                // is checked when the sentence file itself is given to the command.
                ParseJsonObject(text, path);
            } catch (const PlatformError&) {
                // Where the sentence file stops being JSON, as for a file checked
                // itself.
                if (const auto fault = JsonSyntax::Find(text)) {
                    // The problem is listed under the character file, so the place in the sentence
                    // file has to go into the text, as in "PATH:3:7: what".
                    throw PlatformError(
                        fmt::format("{}:{}:{}: {}", path, fault->line, fault->column, fault->what));
                }
                // Reached when the text has no fault of syntax; the reader's own error then goes
                // on to CheckNamed.
                throw;
            }
        });
}

void ContentChecker::Finish() {
    namespace fs = std::filesystem;
    for (const auto& [file, storyId] : stories_) {
        bool told = false;
        // Tries each beginning of the id, shortest first: for "AB1" that is "A", "AB" and "AB1".
        // One match is enough and ends the search.
        for (size_t length = 1; length <= storyId.size() && !told; ++length) {
            const std::string prefix = storyId.substr(0, length);
            if (!CharacterFile::IsSafeId(prefix)) {
                continue;
            }
            std::error_code ec;
            // The listing is asked first, which spares a call to the file system for most
            // beginnings. The second test then rules out a folder that has the name of a character
            // file.
            told = Listed(CharacterFile::kFolder, prefix + ".json") &&
                   fs::is_regular_file(fs::path(contentRoot_) / CharacterFile::PathOf(prefix), ec);
            // Characters checked in this run count as well, even when their files lie outside the
            // content folder.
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

int RunCheck(const CheckOptions& options, std::FILE* out, std::FILE* err) {
    // The status is 2 when the check cannot start, 1 when it found problems and 0 when it found
    // none.
    if (options.files.empty()) {
        std::fprintf(err, "usage: wayfable check [--json] [--content DIR] FILE...\n");
        return 2;
    }
    const std::string content = options.content.empty() ? DefaultContentRoot() : options.content;
    // Every file would otherwise report each thumbnail and clip as missing.
    std::error_code ec;
    if (!std::filesystem::is_directory(content, ec)) {
        const std::string why =
            std::filesystem::exists(content, ec) ? "is not a folder" : "does not exist";
        std::fprintf(err, "wayfable check: the content folder \"%s\" %s\n",
                     Utf8Text::Repair(content).c_str(), why.c_str());
        return 2;
    }
    ContentChecker checker(content);
    for (const auto& f : options.files) {
        checker.CheckFile(f);
    }
    // Finish can add problems of its own, so it has to run before the list is printed and counted.
    checker.Finish();
    for (const auto& p : checker.Problems()) {
        // File names, ids and quoted texts come from outside and may not be UTF-8; the
        // output is, and says where it replaced bytes.
        if (options.json) {
            Json j = Json::object();
            j["file"] = p.file;
            if (p.line > 0) {
                j["line"] = p.line;
            }
            if (p.column > 0) {
                j["column"] = p.column;
            }
            // The entry is written even when it is empty, so a reader of the stream can count on
            // the key; "line" and "column" are there only when known.
            j["entry"] = p.entry;
            j["problem"] = p.what;
            // The repair comes once all the texts are in the object and before it is written out.
            // The note is added only when something was replaced.
            if (const size_t replaced = Utf8Text::RepairTree(j); replaced != 0) {
                j[Utf8Text::kNoteKey] = Utf8Text::Note(replaced);
            }
            std::fprintf(out, "%s\n", j.dump().c_str());
            continue;
        }
        // A place in the file reads as compilers write it, so that an editor can go there.
        std::string where = p.file;
        if (p.line > 0) {
            // Appended in two steps: GCC 12 at -O3 warns wrongly about ":" + a temporary.
            where += ':';
            where += std::to_string(p.line);
            if (p.column > 0) {
                where += ':';
                where += std::to_string(p.column);
            }
        }
        size_t replaced = 0;
        std::string line = Utf8Text::Repair(
            p.entry.empty() ? where + ": " + p.what : where + ": " + p.entry + ": " + p.what,
            &replaced);
        if (replaced != 0) {
            line += " (" + Utf8Text::Note(replaced) + ")";
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
    // The JSON stream stays one kind of object: a reader counts the objects, the status
    // says whether there were any.
    const size_t files = options.files.size();
    const size_t problems = checker.Problems().size();
    if (!options.json) {
        std::fprintf(
            out, "%zu %s, %s\n", files, files == 1 ? "file" : "files",
            problems == 0
                ? "no problems"
                : fmt::format("{} {}", problems, problems == 1 ? "problem" : "problems").c_str());
    }
    return problems == 0 ? 0 : 1;
}

}  // namespace wf::host
