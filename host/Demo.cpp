#include "host/Demo.h"

namespace wf::host {

const std::string& DemoScript() {
    static const std::string script = R"(# The demo: a traveller's first days with Way Fable.
echo First run on a new phone, standing on Praca do Comercio in Lisbon
location at 38.7075 -9.1364
start
shown Canvas/LanguagePanel
text Canvas/LanguagePanel/Prompt
file cachedinfo.json
pref Language

echo The traveller chooses French
press Canvas/LanguagePanel/French
frames 1
shown Canvas/LanguagePanel
shown Canvas/TutorialPanel
text Canvas/TutorialPanel/Text
file cachedinfo.json
pref Language

echo The tutorial opens once
press Canvas/TutorialButton
shown Canvas/TutorialPanel
file cachedinfo.json
press Canvas/TutorialButton
shown Canvas/TutorialPanel

echo A later start: no language panel, labels in French
restart
shown Canvas/LanguagePanel
text Canvas/Title
selected Canvas/LanguageDropdown
file cachedinfo.json

echo The language changes to Italian in the dropdown
pick Canvas/LanguageDropdown 4
frames 1
text Canvas/Title
selected Canvas/LanguageDropdown
file cachedinfo.json
pref Language
)";
    return script;
}

}  // namespace wf::host
