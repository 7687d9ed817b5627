#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalogue/StoriesList.h"
#include "platform/AudioClip.h"
#include "platform/Model.h"
#include "scenes/CharacterFile.h"

namespace wf {

class Engine;
class Resources;

// What the story scene reads from the content before it is built: its characters with
// their narration clips, sentence files and models (the character's own and its stories'
// objects). The scene's preload reads it on the loading
// worker (so the loading bar follows the reading), and the builder makes the character
// objects and controls from it.
//
// The characters are those of the catalogue's stories: for every story id, each character
// file "Characters/<prefix>.json" whose id begins that story id (the rule that decides which
// characters a story shows), in the order the catalogue first names them.
class StoryContent {
  public:
    struct Character {
        CharacterFile file;
        std::array<AudioClipPtr, 4> clips;  // by narration slot; null when it could not be read
        std::string sentencesText;          // empty when it could not be read
        ModelPtr model;                     // null without one, or when it was refused
        std::map<std::string, ModelPtr> objects;  // by story id; only those read
    };

    std::vector<Character> characters;
    // One error line per file that could not be read or is broken, naming it.
    std::vector<std::string> problems;

    // The catalogue whose stories decide which characters are read.
    static constexpr const char* kCatalogue = "Catalogue/stories";

    // Reads the content through `resources` (none: an empty content), reporting the share
    // done after each file. Safe on a worker thread: it touches only `resources`.
    // With `storyId` (the story being opened), a file that is missing is a problem only
    // when it belongs to one of that story's characters: a host that fetches each story's
    // files as it opens (the phone's browser) has not brought the others'. The others' files
    // that are there are read as always.
    static StoryContent Read(const Resources* resources,
                             const std::function<void(float)>& progress = {},
                             std::string_view storyId = {});
    // What the story scene reads for these stories: for each, every character whose id
    // begins the story's id (the rule by which the scene picks its characters) and the
    // files it names, each once, sorted. A character file that cannot be read names
    // nothing; the story scene reports it when it loads. `named` keeps what each prefix
    // gave, for calls over many stories that share characters.
    static std::vector<std::string> FilesOf(const Resources& resources,
                                            const std::vector<StoriesList::StoryPtr>& stories,
                                            std::map<std::string, std::vector<std::string>>& named);
    static std::vector<std::string> FilesOf(const Resources& resources,
                                            const StoriesList::StoryPtr& story);
    // What the scene being built got from its preload; read here (on the main thread)
    // when it has none, as when a test builds the scene without its preload.
    static StoryContent ForScene(Engine& engine);

    // The character with this id, or nullptr.
    const Character* Find(std::string_view id) const;
};

}  // namespace wf
