// A subtitle list as the timeline's subtitle clip imports it (in the language of the
// preference "Language") and shows it as the timeline plays, seeks and loops. A list it
// cannot import leaves the clip out with one error line naming the clip.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "catalogue/JSONImporter.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/ScratchFolder.h"
#include "platform/PlatformError.h"
#include "platform/TextLabel.h"
#include "platform/TimelinePlayer.h"
#include "playback/SubtitleAsset.h"

using namespace wf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder scratch("subtrack");
    const std::string text(fuzz::AsText(data, size));

    // The importer alone: a PlatformError is its one way to refuse.
    for (const char* code : {"en", "pt", "it", ""}) {
        MemoryPreferences prefs;
        prefs.SetString("Language", code);
        try {
            const Subtitles lines = JSONImporter::ImportSubtitles(text, prefs);
            (void)lines;
        } catch (const PlatformError&) {
        }
    }

    scratch.Empty();
    fuzz::FuzzEngine fuzz(scratch.File("cache"));
    fuzz.Prefs().SetString("Language", "en");
    fuzz.MakeObject("Subtitle").AddComponent<TextLabel>("");
    auto asset = std::make_shared<SubtitleAsset>();
    asset->uiText.exposedName = "Subtitle";
    asset->subtitlesId = text;
    auto timeline = std::make_shared<TimelineAsset>();
    timeline->tracks.push_back({"Subtitles", "", {{"lines", 0.5, 20.0, asset}}});
    auto& player = fuzz.MakeObject("Director").AddComponent<TimelinePlayer>();
    player.timeline = timeline;
    player.wrapMode = TimelinePlayer::WrapMode::Loop;
    fuzz.StepFrames(1, 1.0 / 30.0);
    fuzz.Press([&] { player.Play(); });
    fuzz.StepFrames(6, 1.7);
    fuzz.Press([&] { player.Seek(3.0); });
    fuzz.StepFrames(3, 9.0);
    fuzz::RequireErrorsName(fuzz.GetLog(), "subtitle clip");
    return 0;
}
