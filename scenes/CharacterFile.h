#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/LanguageCode.h"
#include "platform/Json.h"

namespace wf {

// A story character as its content file describes it. Each character has one file,
// "Characters/<id>.json", an object with exactly these members:
//
//   "id"         the character's id: the prefix of the ids of the stories it tells, the name
//                of its objects and of its sentence file in the cache (letters, digits, '_'
//                and '-'; the file is named after it)
//   "name"       its name in the five languages ("en", "pt", "es", "fr", "it"), as its
//                talk control shows it
//   "figure"     its look: "body" and "head" colours as "#rrggbb", "height" in metres; the
//                figure drawn when it has no model, or its model is refused
//   "model"      optional: its model, a content path such as "Models/LIS.glb"
//   "objects"    optional: the model of each story it tells that stands where the story
//                is placed, by story id, e.g. { "LIS01": "Models/LIS01.glb" }
//   "narration"  its narration clips by audio language ("en", "pt", "es", "fr": the four
//                narration slots), content paths such as "Narration/LIS_en.ogg"
//   "sentences"  its sentence file, a content path such as "SubsLib/LIS.json"
//
// The story scene reads the files when it loads and `wayfable check` checks them; both
// report a problem as the same line: "FILE: MEMBER: what is wrong".
class CharacterFile {
  public:
    struct Figure {
        glm::vec3 body{0.7f};
        glm::vec3 head{0.9f};
        float height = 0.9f;
    };
    struct Problem {
        std::string entry;  // the member, or empty for the whole file
        std::string what;
    };

    std::string id;
    std::array<std::string, 5> name;  // by language, in kLanguageCodes order
    Figure figure;
    std::string model;                           // empty: none
    std::map<std::string, std::string> objects;  // by story id
    std::array<std::string, 4> narration;        // by narration slot, in kNarrationLanguages order
    std::string sentences;

    static constexpr const char* kFolder = "Characters";
    // The narration slots' languages: slot 0 (the intro clip) English, then the three
    // story clips.
    static constexpr std::array<const char*, 4> kNarrationLanguages = {
        kNarrationCodes[0].data(), kNarrationCodes[1].data(), kNarrationCodes[2].data(),
        kNarrationCodes[3].data()};
    static constexpr float kMinHeight = 0.3f;
    static constexpr float kMaxHeight = 2.5f;
    static constexpr size_t kMaxIdLength = 64;
    // More story objects than any character tells stories.
    static constexpr size_t kMaxObjects = 64;

    // The content path of the character with this id: "Characters/<id>.json".
    static std::string PathOf(std::string_view id);
    // Letters, digits, '_' and '-', at most kMaxIdLength of them: safe as a resource and
    // file name and as an object name.
    static bool IsSafeId(std::string_view id);
    // A content path that stays inside the content folder: relative, no "..", no
    // backslash or NUL.
    static bool IsSafeContentPath(std::string_view path);

    // Every problem of a parsed file, in member order. `fileId` is the id its file name
    // gives ("LIS" for Characters/LIS.json); empty: not compared.
    static std::vector<Problem> Check(const Json& json, std::string_view fileId);
    // Reads a file's text; throws PlatformError with the file's first problem as
    // "FILE: MEMBER: what" (`file` names it, and its stem is the id it must hold).
    static CharacterFile Parse(std::string_view text, const std::string& file);
    // The problem as one line.
    static std::string Line(const std::string& file, const Problem& problem);
    // The problem of a file the character names that the content lacks; `what` says what
    // it is ("the \"fr\" clip", "the sentence file").
    static Problem Missing(std::string entry, std::string_view what, std::string_view path);

    // The name in a language code, English for a code that is none of the five.
    const std::string& NameIn(std::string_view language) const;
};

}  // namespace wf
