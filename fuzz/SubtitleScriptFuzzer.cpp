// A subtitle list as the subtitle runner shows it, line after line in the dropdown's
// language, switched off and on again on the way. A list it cannot read is one error
// line naming the list, and the scene goes on.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/ScratchFolder.h"
#include "platform/Dropdown.h"
#include "platform/TextLabel.h"
#include "playback/SubScript.h"

using namespace wf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder scratch("subscript");
    scratch.Empty();
    fuzz::FuzzEngine fuzz(scratch.File("cache"));
    auto& box = fuzz.MakeObject("Subtitles").AddComponent<TextLabel>("");
    auto& language = fuzz.MakeObject("SubsLanguage").AddComponent<Dropdown>();
    auto& runner = fuzz.MakeObject("Runner").AddComponent<SubScript>();
    runner.textMBox = box.Owner();
    runner.subsLanguage = language;
    runner.jsonText = std::string(fuzz::AsText(data, size));
    fuzz.StepFrames(1, 1.0 / 30.0);

    // The language changes while the run goes on; -1 and 5 name no entry.
    for (const int index : {0, 3, -1, 5, 1}) {
        language.SetSelectedIndex(index);
        fuzz.Press([&] { runner.SwitchSubsOn(); });
        fuzz.StepFrames(3, 5.0);
        fuzz.Press([&] { runner.SwitchSubsOff(); });
    }
    fuzz::RequireErrorsName(fuzz.GetLog(), "subtitle list");
    return 0;
}
