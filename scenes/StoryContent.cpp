#include "scenes/StoryContent.h"

#include <algorithm>
#include <any>
#include <set>

#include <fmt/format.h>

#include "backends/ModelReader.h"
#include "catalogue/JSONImporter.h"
#include "platform/Engine.h"
#include "platform/Resources.h"

namespace wf {

namespace {

// The files a character names, read after its character file: the sentence file and
// the narration clips.
constexpr size_t kFilesPerCharacter = 1 + CharacterFile::kNarrationLanguages.size();

// The character ids the catalogue's stories call for, found as files, in catalogue order.
std::vector<std::string> CharacterIds(const Resources& resources, const std::string& catalogue) {
    std::vector<std::string> ids;
    std::set<std::string> tried;
    // The stories the list shows: one broken entry leaves the others' characters in (the
    // list has said what is wrong with it).
    std::vector<StoryRule::Problem> refused;
    for (const auto& story : JSONImporter::ImportKeptStories(catalogue, refused)) {
        const std::string& storyId = story->StoryId;
        const size_t longest = std::min(storyId.size(), CharacterFile::kMaxIdLength);
        for (size_t length = 1; length <= longest; ++length) {
            std::string prefix = storyId.substr(0, length);
            if (!CharacterFile::IsSafeId(prefix) || !tried.insert(prefix).second) {
                continue;
            }
            if (resources.Exists(CharacterFile::PathOf(prefix))) {
                ids.push_back(std::move(prefix));
            }
        }
    }
    return ids;
}

// The files the character file of this id names (none when there is no such file, or it
// cannot be read).
std::vector<std::string> NamedFiles(const Resources& resources, const std::string& id) {
    const std::string path = CharacterFile::PathOf(id);
    if (!CharacterFile::IsSafeId(id) || !resources.Exists(path)) {
        return {};
    }
    try {
        const CharacterFile character = CharacterFile::Parse(resources.LoadText(path), path);
        std::vector<std::string> named(character.narration.begin(), character.narration.end());
        named.push_back(character.sentences);
        named.push_back(character.model);
        for (const auto& [storyId, model] : character.objects) {
            named.push_back(model);
        }
        return named;
    } catch (const std::exception&) {
        return {};
    }
}

// Reads the files one character names (its sentence file, clips and models), one step
// each; what is missing or refused is a problem naming the character's file.
// `told`: the character is one of the story's being opened (or no story was named), so a
// missing file is a problem; another character's missing file was not brought, and is not.
void ReadCharacterFiles(const Resources& resources, StoryContent::Character& character, bool told,
                        std::vector<std::string>& problems, const std::function<void()>& step) {
    const CharacterFile& file = character.file;
    const std::string path = CharacterFile::PathOf(file.id);
    auto problem = [&](const CharacterFile::Problem& p) {
        problems.push_back(CharacterFile::Line(path, p));
    };
    auto missing = [&](const std::string& entry, std::string_view what, const std::string& at) {
        if (told) {
            problem(CharacterFile::Missing(entry, what, at));
        }
    };
    if (!resources.Exists(file.sentences)) {
        missing("sentences", "the sentence file", file.sentences);
    } else {
        try {
            std::string text = resources.LoadText(file.sentences);
            ParseJsonObject(text, file.sentences);  // a broken file is not installed
            character.sentencesText = std::move(text);
        } catch (const std::exception& e) {
            problem({"sentences", e.what()});
        }
    }
    step();
    for (size_t slot = 0; slot < file.narration.size(); ++slot) {
        const std::string& clip = file.narration[slot];
        const std::string what =
            fmt::format("the \"{}\" clip", CharacterFile::kNarrationLanguages[slot]);
        if (!resources.Exists(clip)) {
            missing("narration", what, clip);
        } else {
            try {
                character.clips[slot] = resources.LoadAudioClip(clip);
            } catch (const std::exception& e) {
                problem({"narration", e.what()});
            }
        }
        step();
    }
    // A model that is missing or refused leaves the figure (or no object) in its place.
    auto readModel = [&](const std::string& entry, const std::string& what,
                         const std::string& model) -> ModelPtr {
        ModelPtr read;
        if (!resources.Exists(model)) {
            missing(entry, what, model);
        } else {
            try {
                read = ModelReader::Read(resources.LoadText(model), model);
            } catch (const std::exception& e) {
                problem({entry, e.what()});
            }
        }
        step();
        return read;
    };
    if (!file.model.empty()) {
        character.model = readModel("model", "the model", file.model);
    }
    for (const auto& [story, model] : file.objects) {
        if (ModelPtr read =
                readModel("objects", fmt::format("the model of \"{}\"", story), model)) {
            character.objects.emplace(story, std::move(read));
        }
    }
}

}  // namespace

StoryContent StoryContent::Read(const Resources* resources,
                                const std::function<void(float)>& progress,
                                std::string_view storyId) {
    StoryContent content;
    if (resources == nullptr) {
        return content;
    }
    std::vector<std::string> ids;
    try {
        ids = CharacterIds(*resources, resources->LoadText(kCatalogue));
    } catch (const std::exception& e) {
        content.problems.push_back(std::string("The story scene has no characters: ") + e.what());
    }
    for (const std::string& id : ids) {
        const std::string path = CharacterFile::PathOf(id);
        try {
            content.characters.push_back({CharacterFile::Parse(resources->LoadText(path), path)});
        } catch (const std::exception& e) {
            content.problems.push_back(e.what());
        }
    }
    size_t models = 0;
    for (const Character& character : content.characters) {
        models += (character.file.model.empty() ? 0 : 1) + character.file.objects.size();
    }
    // One step for the catalogue, one per character file, one per file each names and one
    // per model. The character files are short and read first, so that the bar's whole is
    // known before its first step.
    const size_t steps = 1 + ids.size() * (1 + kFilesPerCharacter) + models;
    size_t done = 0;
    auto step = [&](size_t count = 1) {
        if (count == 0) {
            return;
        }
        done += count;
        if (progress) {
            progress(static_cast<float>(done) / static_cast<float>(steps));
        }
    };
    for (size_t i = 0; i < 1 + ids.size(); ++i) {
        step();
    }
    // The characters that could not be read name no files: their steps are done at once.
    step((ids.size() - content.characters.size()) * kFilesPerCharacter);

    for (Character& character : content.characters) {
        const bool told = storyId.empty() || storyId.starts_with(character.file.id);
        ReadCharacterFiles(*resources, character, told, content.problems, [&] { step(); });
    }
    return content;
}

std::vector<std::string> StoryContent::FilesOf(
    const Resources& resources, const std::vector<StoriesList::StoryPtr>& stories,
    std::map<std::string, std::vector<std::string>>& named) {
    std::set<std::string> files;
    for (const auto& story : stories) {
        const std::string& id = story->StoryId;
        for (size_t length = 1; length <= std::min(id.size(), CharacterFile::kMaxIdLength);
             ++length) {
            const std::string prefix = id.substr(0, length);
            auto [at, fresh] = named.try_emplace(prefix);
            if (fresh) {
                at->second = NamedFiles(resources, prefix);
            }
            for (const std::string& file : at->second) {
                if (!file.empty() && CharacterFile::IsSafeContentPath(file)) {
                    files.insert(file);
                }
            }
        }
    }
    return {files.begin(), files.end()};
}

std::vector<std::string> StoryContent::FilesOf(const Resources& resources,
                                               const StoriesList::StoryPtr& story) {
    std::map<std::string, std::vector<std::string>> named;
    return FilesOf(resources, {story}, named);
}

StoryContent StoryContent::ForScene(Engine& engine) {
    // The pointer form of any_cast gives null for empty data or another type instead of throwing.
    // The content is returned as a copy, leaving the engine's own in place.
    if (const auto* preloaded = std::any_cast<StoryContent>(&engine.PreloadedData())) {
        return *preloaded;
    }
    return Read(engine.GetServices().resources);
}

// The pointer leads into `characters`, so it lasts only while this object lives and that vector is
// not changed.
const StoryContent::Character* StoryContent::Find(std::string_view id) const {
    for (const Character& character : characters) {
        if (character.file.id == id) {
            return &character;
        }
    }
    return nullptr;
}

}  // namespace wf
