/*
 * Builds the interface's labels, picking the text to show through In. Both AddLabel members create
 * a child and hand it to the matching Attach, which adds the TextLabel and then registers all five
 * texts, with a TextChange on the same object or as an entry in a shared set. PlainLabel and the
 * free AddLabel register no translations.
 */
#include "scenes/UiText.h"

#include "app/LanguageCode.h"
#include "app/TextChange.h"
#include "app/TextChangeSet.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"

namespace wf {

const std::string& UiText::In(std::string_view language) const {
    const int index = LanguageIndex(language);
    // A negative index means an unknown code and falls back to slot 0, so "de" gives the English
    // text.
    return texts[static_cast<size_t>(index < 0 ? 0 : index)];
}

TextLabel& UiText::AddLabel(SceneObject& parent, const std::string& name,
                            std::string_view language) const {
    return Attach(parent.AddChild(name), language);
}

TextLabel& UiText::Attach(SceneObject& object, std::string_view language) const {
    auto& label = object.AddComponent<TextLabel>(In(language));
    auto& change = object.AddComponent<TextChange>();
    change.textToTranslate = label;
    // The slots follow kLanguageCodes, so a reordering there must be matched here.
    change.textEnglish = texts[0];
    change.textPortuguese = texts[1];
    change.textSpanish = texts[2];
    change.textFrench = texts[3];
    change.textItalian = texts[4];
    return label;
}

TextLabel& UiText::AddLabel(SceneObject& parent, const std::string& name, std::string_view language,
                            TextChangeSet& set) const {
    return Attach(parent.AddChild(name), language, set);
}

TextLabel& UiText::Attach(SceneObject& object, std::string_view language,
                          TextChangeSet& set) const {
    auto& label = object.AddComponent<TextLabel>(In(language));
    set.entries.push_back({label, &texts});
    return label;
}

std::function<void(SceneObject&)> UiText::Label(std::string_view language) const {
    // The code is held as a string because this runs later, when the viewed characters may be
    // gone.
    return [texts = *this, code = std::string(language)](SceneObject& object) {
        texts.Attach(object, code);
    };
}

std::function<void(SceneObject&)> PlainLabel(std::string text) {
    // The captured text is left intact by a run, so one description can fill several objects.
    return [text = std::move(text)](SceneObject& object) { object.AddComponent<TextLabel>(text); };
}

TextLabel& AddLabel(SceneObject& parent, const std::string& name, const std::string& text) {
    return parent.AddChild(name).AddComponent<TextLabel>(text);
}

std::string CurrentLanguage(Engine& engine) {
    Preferences* prefs = engine.GetServices().preferences;
    return prefs != nullptr ? prefs->GetString(kLanguagePreference) : std::string();
}

}  // namespace wf
