#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "catalogue/StoryRule.h"
#include "platform/Json.h"

namespace wf {
class ContentResources;
}

namespace wf::host {

// One thing a content file gets wrong.
struct ContentProblem {
    std::string file;   // the file as given
    std::string entry;  // the story, language or subtitle entry; empty for the whole file
    std::string what;
    // Where in the file, for what is found at a place (text that is not JSON, a line of a
    // recording or a track); 0 when not known.
    int line = 0;
    int column = 0;
};

// Checks content files before they ship: story catalogues (a JSON array of stories),
// character files (an object with "id", "name", "figure", "narration" and "sentences"),
// sentence files (an object of language objects with "sentence" and "time"), subtitle
// lists (an object with "subtitles"), AR recordings (JSON Lines of frames), tracks (GPX
// or NMEA) and models (glTF binaries). The kind is told from the content, and from the
// extensions ".jsonl", ".gpx" and ".nmea". Recordings, tracks and models are read by the
// app's own readers, whose complaints become problems. Thumbnails, and the clips, sentence
// files and models characters name, are looked up in <contentRoot>; a character's model
// must have the clips "Idle" and "Talking" and the morph target "MouthOpen"; a character
// file's problems read as the story scene logs them.
class ContentChecker {
  public:
    // What a shipped model may weigh; the reader's own limit is far above it.
    static constexpr size_t kMaxModelBytes = 150u * 1024u;
    // What a character's model must have: the clips the animator picks, and the target
    // the lip-sync opens.
    static constexpr const char* kCharacterClips[] = {"Idle", "Talking"};
    static constexpr const char* kMouthTarget = "MouthOpen";

    explicit ContentChecker(std::string contentRoot) : contentRoot_(std::move(contentRoot)) {}

    void CheckFile(const std::string& path);
    // Checks text as if it were the file `name`.
    void CheckText(const std::string& name, const std::string& text);
    // The checks across files, once every file is checked: each story of the checked
    // catalogues has a character (a checked character file, or one in
    // <contentRoot>/Characters, whose id begins the story's id).
    void Finish();

    const std::vector<ContentProblem>& Problems() const { return problems_; }

    // The members of a story that its checks read, from either JSON reader.
    using StoryFields = StoryRule::Fields;

  private:
    void CheckJson(const std::string& file, const std::string& text);
    // Text that ParseJson refused: where and why, in the check's words.
    void NotJson(const std::string& file, std::string_view text, const std::string& error);
    // The catalogue through simdjson's tree, the fast way; false, having reported nothing,
    // when simdjson does not take the text (the JSON tree then reads it).
    bool CheckCatalogueFast(const std::string& file, const std::string& text);
    void CheckCatalogue(const std::string& file, const Json& json);
    void CheckRecording(const std::string& file, const std::string& text);
    void CheckTrack(const std::string& file, const std::string& text, bool gpx);
    // A picture (a thumbnail) and a sound clip (a narration), decoded as the app decodes them.
    void CheckPicture(const std::string& file, const std::string& bytes);
    void CheckClip(const std::string& file, const std::string& bytes);
    // A model read as the app reads it, within the shipped size; a character's must have
    // its clips and mouth target. Problems go to `file` under `entry`.
    void CheckModel(const std::string& file, const std::string& entry, const std::string& name,
                    const std::string& bytes, bool character);
    void CheckSentences(const std::string& file, const Json& json);
    void CheckSubtitles(const std::string& file, const Json& json);
    // A character file: its own rule, then its id against the others checked, then the
    // files it names, each read as the story scene reads it.
    void CheckCharacter(const std::string& file, const Json& json);
    void CheckCharacterId(const std::string& file, const Json& json);
    // The file a character's `entry` names (`value`, left alone when it is not a safe
    // content path, which the character's own check reports): missing, or what `read`
    // throws, is a problem of that entry.
    void CheckNamed(const std::string& file, const ContentResources& content, const char* entry,
                    const Json* value, const std::string& what,
                    const std::function<void(const std::string&)>& read);
    void CheckNarration(const std::string& file, const ContentResources& content, const Json& json);
    void CheckCharacterModels(const std::string& file, const ContentResources& content,
                              const Json& json);
    void CheckSentenceFile(const std::string& file, const ContentResources& content,
                           const Json& json);
    void CheckStory(const std::string& file, const StoryFields& story, size_t index,
                    std::unordered_set<std::string>& seenIds);
    void Problem(const std::string& file, const std::string& entry, const std::string& what,
                 int line = 0, int column = 0);
    // Whether <contentRoot>/<folder> has an entry of that name; each folder is listed once,
    // so that a large catalogue costs no file look-up per story for what is not there.
    bool Listed(const std::string& folder, const std::string& name);

    std::string contentRoot_;
    std::vector<ContentProblem> problems_;
    // Entry names of each folder listed, by folder.
    std::map<std::string, std::unordered_set<std::string>> listings_;
    std::vector<std::pair<std::string, std::string>> stories_;     // catalogue file, story id
    std::vector<std::pair<std::string, std::string>> characters_;  // character id, file
};

// What `wayfable check` was asked to do, as the command line gives it.
struct CheckOptions {
    bool json = false;
    std::string content;  // empty: the default content root
    std::vector<std::string> files;
};

// Checks the files and prints one line per problem to `out`, then (in text) a summary line
// such as "9 files, no problems"; misuse goes to `err`. Returns 1 when there is any
// problem, 0 when the files are clean, 2 on misuse (no file, a content folder that is not
// there).
int RunCheck(const CheckOptions& options, std::FILE* out, std::FILE* err);

}  // namespace wf::host
