/*
 * Shows one of five stored texts in a label, chosen by the language code in the shared settings
 * reading. Refresh takes a new snapshot, remembers its language and updates the label; the
 * accessors go back to the shared reading instead of copying it. Until a first snapshot has been
 * taken, SavedJson and JsonString return empty constants.
 */
#include "app/TextChange.h"

#include "app/SettingsFrameRead.h"
#include "platform/Engine.h"

namespace wf {

namespace {
const Json kNoFile = Json::object();
const std::string kNoText;
}  // namespace

const Json& TextChange::SavedJson() const {
    const auto* file = seen_ && Reading() != nullptr ? Reading()->Get(GetEngine()) : nullptr;
    return file != nullptr ? file->object : kNoFile;
}

const std::string& TextChange::JsonString() const {
    const auto* file = seen_ && Reading() != nullptr ? Reading()->Get(GetEngine()) : nullptr;
    return file != nullptr ? file->text : kNoText;
}

const std::string& TextChange::Path() const {
    return Reading() != nullptr ? Reading()->Path() : kNoText;
}

void TextChange::Refresh() {
    // The file as read in this frame, shared with the other labels.
    const SettingsFrameRead::Snapshot* file = NewReading();
    if (file == nullptr) {
        return;
    }
    // Set before the lookup: with an unlisted code such as "de", SavedJson can still give the
    // file's object while the label keeps its text.
    seen_ = true;
    language = file->language;
    const std::string* text = TextFor(language);
    if (text == nullptr) {
        return;
    }
    TextLabel& label = *textToTranslate;
    if (label.text != *text) {
        label.SetText(*text);
    }
}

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
