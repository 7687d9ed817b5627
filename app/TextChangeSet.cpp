#include "app/TextChangeSet.h"

#include "app/LanguageCode.h"
#include "platform/Engine.h"

namespace wf {

void TextChangeSet::OnEnable() {
    // Shown again after its start: the language may have changed while it was hidden.
    if (read_ != nullptr) {
        read_->Follow(*this);
        Refresh();
    }
}

void TextChangeSet::OnStart() {
    read_ = &SettingsFrameRead::Of(GetEngine());
    read_->Follow(*this);
    Refresh();
}

void TextChangeSet::OnDisable() {
    if (read_ != nullptr) {
        read_->Unfollow(*this);
    }
}

void TextChangeSet::Refresh() {
    const SettingsFrameRead::Snapshot* file = read_->Get(GetEngine());
    if (file == nullptr || file->version == seenVersion_) {
        return;
    }
    seenVersion_ = file->version;
    language_ = file->language;
    const int index = LanguageIndex(language_);
    if (index < 0) {
        return;
    }
    for (const Entry& entry : entries) {
        TextLabel* label = entry.label.Get();
        if (label == nullptr || entry.texts == nullptr) {
            continue;  // a label that has gone, or one the scene left without texts
        }
        const std::string& text = (*entry.texts)[static_cast<size_t>(index)];
        if (label->text != text) {
            label->SetText(text);
        }
    }
}

}  // namespace wf
