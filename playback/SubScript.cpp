#include "playback/SubScript.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/LanguageCode.h"
#include "catalogue/SubtitleList.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/TextLabel.h"

namespace wf {

namespace {

using Entry = SubtitlesJSON::SingleSubtitleJSON;

// Entry `index` of the kept entries, or nullptr outside them.
const Entry* EntryAt(const SubtitlesJSON& list, int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(list.subtitles.size())) {
        return nullptr;
    }
    return &list.subtitles[static_cast<size_t>(index)];
}

// An entry's time in whole seconds (fraction dropped toward zero); no entry is 0.
int64_t WholeSecondsOf(const Entry* entry) {
    return entry == nullptr ? 0 : static_cast<int64_t>(std::trunc(entry->time));
}

std::string LineOf(const Entry* entry, std::string_view code) {
    if (entry == nullptr) {
        return {};
    }
    const auto line = entry->text.find(std::string(code));
    return line != entry->text.end() ? line->second : std::string();
}

}  // namespace

void SubScript::SwitchSubsOn() {
    // A second run beside the first would step the same line index twice.
    if (running_) {
        return;
    }
    textMBox->Show();
    running_ = true;
    const SequenceId run = StartSequence(SubsStart());
    // A list that cannot be read fails the run before its first wait (the failure is
    // logged); it never ran, so nothing is told.
    if (!IsSequenceRunning(run)) {
        running_ = false;
        return;
    }
    onRunningChanged.Invoke(GetEngine().GetLog(), true);
}

void SubScript::SwitchSubsOff() {
    // The runs end first, so nothing is written into the box after this.
    StopAllSequences();
    SceneObject& box = *textMBox;
    box.RequireComponent<TextLabel>().SetText("");
    box.Hide();
    if (running_) {
        running_ = false;
        onRunningChanged.Invoke(GetEngine().GetLog(), false);
    }
}

Sequence SubScript::SubsStart() {
    const std::string name = "The subtitle list of \"" + Owner().Path() + "\"" +
                             (source.empty() ? "" : " (" + source + ")");
    const std::string file = source.empty() ? name : source;
    const SubtitleList read = SubtitleList::Read(ParseJsonObject(jsonText, name));
    Log& log = GetEngine().GetLog();
    if (read.Refused()) {
        // Nothing to show: the run closes at once, as for an empty list.
        log.Error(name + ": " + read.problems.front().what);
    }
    for (size_t k = read.Refused() ? 1 : 0; k < read.problems.size(); ++k) {
        log.Warning(SubtitleList::Line(file, read.problems[k]));
    }
    const SubtitlesJSON& list = read.list;
    const auto count = static_cast<int64_t>(list.subtitles.size());
    while (i <= count) {
        const int64_t wait =
            WholeSecondsOf(EntryAt(list, i)) - WholeSecondsOf(EntryAt(list, i - 1));
        timeToWait = static_cast<int32_t>(std::clamp<int64_t>(wait, INT32_MIN, INT32_MAX));
        co_await WaitSeconds(timeToWait);
        const int language = subsLanguage->SelectedIndex();
        if (language >= 0 && language < static_cast<int>(kLanguageCodes.size())) {
            textMBox->RequireComponent<TextLabel>().SetText(
                LineOf(EntryAt(list, i), kLanguageCodes[static_cast<size_t>(language)]));
            ++i;
        }
        log.Info(std::to_string(i) + "dentro");
        log.Info(std::to_string(count));
    }
    log.Info(std::to_string(i) + "fora");
    log.Info("saiu");
    textMBox->RequireComponent<TextLabel>().SetText("");
    textMBox->Hide();
    i = 0;
    running_ = false;
    onRunningChanged.Invoke(log, false);
    co_await NextFrame();
}

}  // namespace wf
