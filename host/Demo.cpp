/*
 * Keeps a whole run script inside the program as text and hands it out as one shared string. The
 * script is plain commands, one to a line, in twelve numbered stages announced by echo. The stages
 * lean on one another, so their order matters: the language picked in stage 2 is what the restart
 * in stage 4 shows again, and the tap in stage 9 comes after stage 8 has given the camera two
 * seconds to find the ground.
 */
#include "host/Demo.h"

namespace wf::host {

namespace {

// A raw string literal: the quotes around Story Object need no escapes and line breaks are part of
// the script. No script line may hold a closing parenthesis directly followed by a double quote,
// because that pair ends the literal.
constexpr const char* kScript = R"(# The demo: a traveller's first day with Way Fable.
echo 1. First run on a new phone, on Praca do Comercio in Lisbon
clock 2021-03-05T10:00:00+00:00
location at 38.7075 -9.1364
compass 0
start
shown Canvas/LanguagePanel
text Canvas/LanguagePanel/Prompt
file cachedinfo.json
pref Language
screenshot 01-first-run.png

echo 2. The traveller chooses French
press Canvas/LanguagePanel/French
frames 1
shown Canvas/LanguagePanel
shown Canvas/TutorialPanel
text Canvas/TutorialPanel/Text
file cachedinfo.json
pref Language

echo 3. The tutorial opens once
press Canvas/TutorialButton
shown Canvas/TutorialPanel
file cachedinfo.json
press Canvas/TutorialButton
shown Canvas/TutorialPanel

echo 4. A later start: no language panel, labels in French
restart
shown Canvas/LanguagePanel
text Canvas/Title
selected Canvas/LanguageDropdown
file cachedinfo.json

echo 5. The language changes in the dropdown: Italian, then English
pick Canvas/LanguageDropdown 4
frames 1
text Canvas/Title
selected Canvas/LanguageDropdown
file cachedinfo.json
pref Language
pick Canvas/LanguageDropdown 0
frames 1
text Canvas/Title
file cachedinfo.json

echo 6. Next morning the app starts again; the phone knows where it is, the stories come nearest first
restart
seconds 1
cards Canvas/Stories/List
cards Canvas/Stories/Everywhere
directions Canvas/Stories/List 2
links
screenshot 02-stories.png

echo 7. The nearest story opens through the loading screen
open-card Canvas/Stories/List 1
loading
screenshot 03-loading.png
frames 1
scene
story

echo 8. The camera finds the ground
seconds 2
ground
transform Ground
screenshot 04-ground.png

echo 9. A tap places the story object and a drag moves it along the ground
tap 360 400
transform "Story Object"
drag 360 400 460 300
transform "Story Object"
screenshot 05-placed.png

echo 10. Vasco tells his story, with talking animation and subtitles
press Canvas/Characters/Slot0/Talk
audio
animator Characters/LIS
subtitles
seconds 4
subtitles
animator Characters/LIS
screenshot 06-talking.png

echo 11. The sun lights the scene from where it stands over Lisbon
lighting
screenshot 07-sunlit.png

echo 12. A picture of the scene goes into the gallery
press Canvas/Screenshot
frames 2
gallery
)";

}  // namespace

const std::string& DemoScript() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::string script = kScript;
    return script;
}

}  // namespace wf::host
