#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/Json.h"

namespace wf::host {

// One thing a content file gets wrong.
struct ContentProblem {
    std::string file;   // the file as given
    std::string entry;  // the story, language or subtitle entry; empty for the whole file
    std::string what;
};

// Checks content files before they ship: story catalogues (a JSON array of stories),
// character files (an object with "id", "name", "figure", "narration" and "sentences"),
// sentence files (an object of language objects with "sentence" and "time") and
// subtitle lists (an object with "subtitles"); the kind is told from the content.
// Thumbnails, and the clips and sentence files characters name, are looked up in
// <contentRoot>; a character file's problems read as the story scene logs them.
class ContentChecker {
  public:
    explicit ContentChecker(std::string contentRoot) : contentRoot_(std::move(contentRoot)) {}

    void CheckFile(const std::string& path);
    // Checks text as if it were the file `name`.
    void CheckText(const std::string& name, const std::string& text);
    // The checks across files, once every file is checked: each story of the checked
    // catalogues has a character (a checked character file, or one in
    // <contentRoot>/Characters, whose id begins the story's id).
    void Finish();

    const std::vector<ContentProblem>& Problems() const { return problems_; }

  private:
    void CheckCatalogue(const std::string& file, const Json& json);
    void CheckSentences(const std::string& file, const Json& json);
    void CheckSubtitles(const std::string& file, const Json& json);
    void CheckCharacter(const std::string& file, const Json& json);
    void CheckStory(const std::string& file, const Json& story, size_t index,
                    std::unordered_set<std::string>& seenIds);
    void Problem(const std::string& file, const std::string& entry, const std::string& what);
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

// Checks the files and prints one line per problem to `out` (misuse to `err`); returns 1
// when there is any problem, 0 when the files are clean, 2 on misuse.
int RunCheck(const CheckOptions& options, std::FILE* out, std::FILE* err);

// `wayfable check [--json] [--content DIR] FILE...`; argv starts after "check". Reads the
// options and runs RunCheck.
int RunCheckCommand(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace wf::host
