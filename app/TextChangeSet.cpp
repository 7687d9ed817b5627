#include "app/TextChangeSet.h"

#include "app/LanguageCode.h"
#include "platform/Engine.h"

namespace wf {

void TextChangeSet::Refresh() {
    const SettingsFrameRead::Snapshot* file = NewReading();
    if (file == nullptr) {
        return;
    }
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
