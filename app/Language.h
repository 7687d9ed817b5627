#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Dropdown.h"
#include "platform/Json.h"
#include "platform/Ref.h"

namespace wf {

// Sits on the language dropdown, whose entries are the five languages in the order of
// kLanguageCodes. At start the selection shows the settings file's language; the user's
// pick (bound to SetLanguage) goes to the preference and to the settings file.
class Language : public Component {
  public:
    // Handler of the user's choice in the dropdown.
    void SetLanguage();

    const std::string& DefaultLanguage() const { return defaultLanguage; }
    const Json& SavedJson() const { return savedJson; }
    const std::string& Path() const { return path; }
    const std::string& JsonString() const { return jsonString; }
    const std::vector<std::string>& Languages() const { return languages; }

  protected:
    void OnStart() override;

  private:
    std::string defaultLanguage = "pt";
    Json savedJson = Json::object();
    std::string path;
    std::string jsonString;
    std::vector<std::string> languages{"en", "pt", "es", "fr", "it"};
    Ref<Dropdown> dropdown;
};

}  // namespace wf
