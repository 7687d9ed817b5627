/*
 * Start and every update go through Refresh, which copies the shared settings read when its text
 * has changed, picks the text for that language and sets the label only if it differs. The stored
 * path serves the accessor; the shared read finds the file itself.
 */
#include "app/TextChange.h"

#include "app/SettingsFile.h"
#include "app/SettingsFrameRead.h"
#include "platform/Engine.h"

namespace wf {

void TextChange::OnStart() {
    path = SettingsFile::PathIn(GetEngine().Files());
    Refresh();
}

void TextChange::OnUpdate() {
    Refresh();
}

void TextChange::Refresh() {
    Engine& engine = GetEngine();
    // The file as read in this frame, shared with the other labels.
    const SettingsFrameRead::Snapshot* file = SettingsFrameRead::Of(engine).Get(engine);
    if (file == nullptr) {
        return;
    }
    // Comparing the raw text avoids copying the parsed object on frames where nothing changed.
    if (jsonString != file->text) {
        jsonString = file->text;
        savedJson = file->object;
        language = file->language;
    }
    const std::string* text = TextFor(language);
    if (text == nullptr) {
        return;
    }
    TextLabel& label = *textToTranslate;
    if (label.text != *text) {
        label.SetText(*text);
    }
}

// Returns a pointer to a member, valid as long as this component; an empty translation is still
// returned and blanks the label.
const std::string* TextChange::TextFor(const std::string& code) const {
    if (code == "en") {
        return &textEnglish;
    }
    if (code == "pt") {
        return &textPortuguese;
    }
    if (code == "fr") {
        return &textFrench;
    }
    if (code == "es") {
        return &textSpanish;
    }
    if (code == "it") {
        return &textItalian;
    }
    return nullptr;
}

}  // namespace wf
