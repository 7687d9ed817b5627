/*
 * Plays a timed subtitle list, held as JSON text, into a label. SwitchSubsOn shows the box and
 * starts SubsStart, which waits for the gap between neighbouring entries' times before it writes a
 * line. SwitchSubsOff ends the component's sequences, then empties and hides the box. The position
 * in the list is the member `i`, which a run that reaches its end sets back to 0.
 */
#include "playback/SubScript.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/TextLabel.h"

namespace wf {

namespace {

// Indexed by the subtitle dropdown. The order differs from the sentence files of
// CharactersManager: index 2 is Spanish here and French there.
constexpr std::array<const char*, 5> kCodes = {"en", "pt", "es", "fr", "it"};

// Entry `index` of "subtitles", or nullptr outside the array.
const Json* EntryAt(const Json& list, int64_t index) {
    // Looked up without an object check, so `list` must be a JSON object, as SubsStart's parse is
    // meant to give.
    const auto it = list.find("subtitles");
    if (it == list.end() || !it->is_array() || index < 0 ||
        index >= static_cast<int64_t>(it->size())) {
        return nullptr;
    }
    return &(*it)[static_cast<size_t>(index)];
}

int64_t EntryCount(const Json& list) {
    const auto it = list.find("subtitles");
    return it != list.end() && it->is_array() ? static_cast<int64_t>(it->size()) : 0;
}

// An entry's time in whole seconds (fraction dropped toward zero); absent is 0.
int64_t WholeSecondsOf(const Json* entry) {
    if (entry == nullptr || !entry->is_object()) {
        return 0;
    }
    const auto it = entry->find("time");
    if (it == entry->end() || !it->is_number()) {
        return 0;
    }
    // The limits keep the cast in range and let two times be subtracted without overflow.
    return static_cast<int64_t>(std::clamp(std::trunc(it->get<double>()), -4e15, 4e15));
}

// A missing entry, text or language gives an empty line, which blanks the label instead of
// failing.
std::string LineOf(const Json* entry, const char* code) {
    if (entry == nullptr || !entry->is_object()) {
        return {};
    }
    const auto text = entry->find("text");
    if (text == entry->end() || !text->is_object()) {
        return {};
    }
    const auto line = text->find(code);
    return line != text->end() && line->is_string() ? line->get<std::string>() : std::string();
}

}  // namespace

void SubScript::SwitchSubsOn() {
    textMBox->Show();
    StartSequence(SubsStart());
}

void SubScript::SwitchSubsOff() {
    // The runs end first, so nothing is written into the box after this.
    StopAllSequences();
    SceneObject& box = *textMBox;
    box.RequireComponent<TextLabel>().SetText("");
    box.Hide();
}

Sequence SubScript::SubsStart() {
    // Parsed once per run and kept in the sequence, so the entry pointers stay valid across the
    // waits.
    const Json list = ParseJsonObject(jsonText, "The subtitle list of \"" + Owner().Path() + "\"");
    Log& log = GetEngine().GetLog();
    while (i <= EntryCount(list)) {
        // Times count from the start of the list, so the wait is a difference: with times 2 and 5
        // the first wait is 2 - 0, as index -1 counts as 0, and the second is 5 - 2 = 3.
        const int64_t wait =
            WholeSecondsOf(EntryAt(list, i)) - WholeSecondsOf(EntryAt(list, i - 1));
        timeToWait = static_cast<int32_t>(std::clamp<int64_t>(wait, INT32_MIN, INT32_MAX));
        co_await WaitSeconds(timeToWait);
        // Read again after each wait, so a change of language takes effect with the next line.
        const int language = subsLanguage->SelectedIndex();
        if (language >= 0 && language < static_cast<int>(kCodes.size())) {
            textMBox->RequireComponent<TextLabel>().SetText(
                LineOf(EntryAt(list, i), kCodes[static_cast<size_t>(language)]));
            ++i;
        }
        log.Info(std::to_string(i) + "dentro");
        log.Info(std::to_string(EntryCount(list)));
    }
    log.Info(std::to_string(i) + "fora");
    log.Info("saiu");
    textMBox->RequireComponent<TextLabel>().SetText("");
    textMBox->Hide();
    // Lets the next SwitchSubsOn begin at the first entry.
    i = 0;
    co_await NextFrame();
}

}  // namespace wf
