#include "app/TextChange.h"

#include "app/SettingsFrameRead.h"
#include "platform/Engine.h"

namespace wf {

namespace {
const Json kNoFile = Json::object();
const std::string kNoText;
}  // namespace

const Json& TextChange::SavedJson() const {
    const auto* file = seen_ && read_ != nullptr ? read_->Get(GetEngine()) : nullptr;
    return file != nullptr ? file->object : kNoFile;
}

const std::string& TextChange::JsonString() const {
    const auto* file = seen_ && read_ != nullptr ? read_->Get(GetEngine()) : nullptr;
    return file != nullptr ? file->text : kNoText;
}

const std::string& TextChange::Path() const {
    return read_ != nullptr ? read_->Path() : kNoText;
}

void TextChange::OnEnable() {
    // Shown again after its start: the language may have changed while it was hidden.
    if (read_ != nullptr) {
        read_->Follow(*this);
        Refresh();
    }
}

void TextChange::OnStart() {
    read_ = &SettingsFrameRead::Of(GetEngine());
    read_->Follow(*this);
    Refresh();
}

void TextChange::OnDisable() {
    if (read_ != nullptr) {
        read_->Unfollow(*this);
    }
}

void TextChange::Refresh() {
    // The file as read in this frame, shared with the other labels.
    const SettingsFrameRead::Snapshot* file = read_->Get(GetEngine());
    if (file == nullptr || file->version == seenVersion_) {
        return;
    }
    seenVersion_ = file->version;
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
