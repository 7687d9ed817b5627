// A character's sentence file as the characters manager shows it: read when the
// subtitles start, then one sentence after another in the chosen language. Whatever the
// file holds, a failure is one error line naming the sentence file, and the scene goes on.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/ScratchFolder.h"
#include "platform/Dropdown.h"
#include "platform/TextLabel.h"
#include "playback/CharactersManager.h"

using namespace wf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder scratch("sentences");
    scratch.Empty();
    scratch.Write(std::string("cache/") + CharactersManager::kSentenceFolder + "/FUZ.json",
                  fuzz::AsText(data, size));

    fuzz::FuzzEngine fuzz(scratch.File("cache"));
    auto& box = fuzz.MakeObject("Subtitles").AddComponent<TextLabel>("");
    auto& subsLanguage = fuzz.MakeObject("SubsLanguage").AddComponent<Dropdown>();
    auto& audioLanguage = fuzz.MakeObject("AudioLanguage").AddComponent<Dropdown>();
    auto& manager = fuzz.MakeObject("Manager").AddComponent<CharactersManager>();
    manager.textMBox = box.Owner();
    manager.subsLanguage = subsLanguage;
    manager.audioLanguage = audioLanguage;
    manager.characterName = "FUZ";
    fuzz.StepFrames(1, 1.0 / 30.0);

    // Every dropdown entry and one outside them; a few long frames run several sentences.
    for (int language = -1; language <= 6; ++language) {
        subsLanguage.SetSelectedIndex(language);
        fuzz.Press([&] { manager.StartSubs(); });
        fuzz.StepFrames(4, 7.0);
        fuzz.Press([&] { manager.StopSubs(); });
        fuzz::Require(manager.RunningSentenceSequences() == 0,
                      "a sentence run goes on after StopSubs");
    }
    fuzz::RequireErrorsName(fuzz.GetLog(), "sentence file");
    return 0;
}
