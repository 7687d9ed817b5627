#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace wf {

class Engine;
class SceneObject;
class TextChangeSet;
class TextLabel;

// A fixed interface text in the app's five languages, in the order of kLanguageCodes
// (English, Portuguese, Spanish, French, Italian).
struct UiText {
    std::array<std::string, 5> texts;

    // The text in a language code; English for a code that is none of the five.
    const std::string& In(std::string_view language) const;

    // A label on a new child of `parent` that follows the settings file's language, as
    // every fixed text of the app does (TextChange). Until its first refresh it shows the
    // text in `language` (the preference at the moment the scene is built).
    TextLabel& AddLabel(SceneObject& parent, const std::string& name,
                        std::string_view language) const;
    // The same on an existing object.
    TextLabel& Attach(SceneObject& object, std::string_view language) const;
    // The same label kept in the language by `set` (one for a whole card, say) instead of
    // a TextChange of its own. The set points at these texts: use it with the scenes'
    // constant texts only.
    TextLabel& AddLabel(SceneObject& parent, const std::string& name, std::string_view language,
                        TextChangeSet& set) const;
    TextLabel& Attach(SceneObject& object, std::string_view language, TextChangeSet& set) const;

    // Attach as a component of a scene description: the label (and its TextChange) on the
    // described node. The description keeps its own copy of the texts.
    std::function<void(SceneObject&)> Label(std::string_view language) const;
};

// The caption of the controls that close a panel, in every part that has one.
inline const UiText kCloseCaption{{"Close", "Fechar", "Cerrar", "Fermer", "Chiudi"}};

// A label of a scene description with a text that is not translated.
std::function<void(SceneObject&)> PlainLabel(std::string text = {});

// A label with a text that is not translated (a name from the content, a number), on a
// new child of `parent`.
TextLabel& AddLabel(SceneObject& parent, const std::string& name, const std::string& text = {});

// The language the traveller chose (the "Language" preference); empty text without
// preferences.
std::string CurrentLanguage(Engine& engine);

}  // namespace wf
