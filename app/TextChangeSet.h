#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/SettingsFollower.h"
#include "platform/Ref.h"
#include "platform/TextLabel.h"

namespace wf {

// The fixed interface texts of several labels in the settings file's language, kept as
// TextChange keeps one label's, for an object that holds many: a card of a long list has
// one of these in place of a TextChange (and its five texts) per label. The labels take the
// file's language when the set starts, when it is shown again and when the file is read
// anew; a language outside the five, or no readable file, leaves them as they are.
class TextChangeSet : public SettingsFollower {
  public:
    // A label's texts in the order of kLanguageCodes (en, pt, es, fr, it).
    using Texts = std::array<std::string, 5>;
    struct Entry {
        Ref<TextLabel> label;
        // Not owned: the scenes' fixed texts are constants that outlive every scene.
        const Texts* texts = nullptr;
    };
    std::vector<Entry> entries;

    const std::string& CurrentLanguage() const { return language_; }

  private:
    void Refresh() override;

    std::string language_;
};

}  // namespace wf
