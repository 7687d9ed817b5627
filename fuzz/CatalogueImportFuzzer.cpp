// The story catalogue as the stories list imports it: the whole text, then each
// record's texts in every language and its coordinates as the list measures them.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "catalogue/JSONImporter.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/PlatformError.h"

using namespace wf;

namespace {

struct Reading {
    bool number = false;
    float value = 0.0f;
};

// A coordinate as the list reads it. A number is within the limit; decimal text is out of
// range exactly when its value (read again as a double, well away from the limit, where
// the float's rounding cannot tip it) is beyond the limit, however many digits it has.
Reading Read(const std::string& text, float limit, const char* what) {
    Reading r;
    const auto reading = StoriesList::ParseCoordinate(text, limit, r.value);
    r.number = reading == StoriesList::Coordinate::Number;
    fuzz::Require(!r.number || std::fabs(r.value) <= limit,
                  std::string("a ") + what + " read as a number is beyond its range: " + text);
    fuzz::Require(r.number || r.value == 0.0f,
                  std::string("a ") + what + " that is no number has a value: " + text);
    if (reading != StoriesList::Coordinate::NotDecimal && !text.empty()) {
        double wide = 0.0;
        ParseFloat(text.data(), text.data() + text.size(), wide);  // +-infinity beyond a double
        if (std::fabs(wide) > limit * 1.001) {
            fuzz::Require(reading == StoriesList::Coordinate::OutOfRange,
                          std::string("a ") + what + " beyond its range is not refused: " + text);
        } else if (std::fabs(wide) < limit * 0.999) {
            fuzz::Require(r.number,
                          std::string("a ") + what + " within its range is refused: " + text);
        }
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    std::vector<JSONImporter::StoryPtr> all;
    try {
        all = JSONImporter::ImportStoriesList(text);
    } catch (const PlatformError&) {
        return 0;  // refused with a message: what a bad catalogue must get
    }
    // The two lists of the start scene split the same catalogue between them.
    const auto with = JSONImporter::ImportStoriesWithLocation(text);
    const auto without = JSONImporter::ImportStoriesWithoutLocation(text);
    fuzz::Require(with.size() + without.size() == all.size(),
                  "the stories with and without a place do not add up to the catalogue");

    // What the app itself imports: the entries that keep the story rule, in one pass for
    // both halves (as the start scene does) and in one pass per half (as a list alone
    // does). Both must keep the same entries and refuse the same problems.
    std::vector<StoryRule::Problem> refusedPlaced;
    std::vector<StoryRule::Problem> refusedEverywhere;
    const auto kept = JSONImporter::ImportKeptStories(text, refusedPlaced, {}, &refusedEverywhere);
    std::vector<StoryRule::Problem> refusedOnlyPlaced;
    std::vector<StoryRule::Problem> refusedOnlyEverywhere;
    const auto keptPlaced = JSONImporter::ImportKeptStories(text, refusedOnlyPlaced, false);
    const auto keptEverywhere = JSONImporter::ImportKeptStories(text, refusedOnlyEverywhere, true);
    fuzz::Require(kept.size() <= all.size(), "more stories kept than the catalogue holds");
    fuzz::Require(keptPlaced.size() + keptEverywhere.size() == kept.size(),
                  "the kept stories with and without a place do not add up to those kept");
    fuzz::Require(refusedOnlyPlaced.size() == refusedPlaced.size() &&
                      refusedOnlyEverywhere.size() == refusedEverywhere.size(),
                  "one import for both halves refuses other problems than one per half");

    Log log;
    for (const auto& story : all) {
        fuzz::Require(story->isDisabled && story->distance == -1.0f,
                      "an imported story is not disabled and without a distance");
        for (const char* language : {"en", "pt", "es", "fr", "it", "", "de"}) {
            story->InLanguage(story->StoryName, language, log);
            story->InLanguage(story->CharacterName, language, log);
            story->InLanguage(story->Description, language, log);
        }
        const Reading latitude = Read(story->Latitude, StoriesList::kLatitudeLimit, "latitude");
        const Reading longitude = Read(story->Longitude, StoriesList::kLongitudeLimit, "longitude");
        if (latitude.number && longitude.number) {
            const glm::vec2 plane = StoriesList::SphereDistance({latitude.value, longitude.value});
            fuzz::Require(std::isfinite(plane.x) && std::isfinite(plane.y),
                          "a story's place is not finite on the plane");
        }
    }
    return 0;
}
