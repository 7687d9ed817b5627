// The story catalogue as the stories list imports it: the whole text, then each
// record's texts in every language and its coordinates as the list measures them.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "catalogue/JSONImporter.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Log.h"
#include "platform/PlatformError.h"

using namespace wf;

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

    Log log;
    for (const auto& story : all) {
        fuzz::Require(story->isDisabled && story->distance == -1.0f,
                      "an imported story is not disabled and without a distance");
        for (const char* language : {"en", "pt", "es", "fr", "it", "", "de"}) {
            story->InLanguage(story->StoryName, language, log);
            story->InLanguage(story->CharacterName, language, log);
            story->InLanguage(story->Description, language, log);
        }
        float latitude = 0.0f;
        float longitude = 0.0f;
        const bool hasLatitude = StoriesList::ParseCoordinate(story->Latitude, latitude);
        const bool hasLongitude = StoriesList::ParseCoordinate(story->Longitude, longitude);
        fuzz::Require(!hasLatitude || std::isfinite(latitude),
                      "a latitude read as a number is not finite: " + story->Latitude);
        fuzz::Require(!hasLongitude || std::isfinite(longitude),
                      "a longitude read as a number is not finite: " + story->Longitude);
        if (hasLatitude && hasLongitude) {
            const glm::vec2 plane = StoriesList::SphereDistance({latitude, longitude});
            fuzz::Require(std::isfinite(plane.x) && std::isfinite(plane.y),
                          "a story's place is not finite on the plane");
        }
    }
    return 0;
}
