#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

// The app's languages as two-letter lower-case codes, in the order the language
// dropdowns list them: English, Portuguese, Spanish, French, Italian.
inline constexpr std::array<std::string_view, 5> kLanguageCodes = {"en", "pt", "es", "fr", "it"};

// The preference that holds the language catalogue texts and subtitles are shown in.
inline constexpr const char* kLanguagePreference = "Language";

// Codes compare exactly: "EN" or "en " are no known language.
bool IsLanguageCode(std::string_view text);
// The code's position in kLanguageCodes, or -1 for any other text.
int LanguageIndex(std::string_view code);
// The code at a dropdown position, or empty text for a position that names none.
std::string_view LanguageAt(int index);
// The first of the phone's preferred languages (BCP 47 tags, most preferred first) that
// the app speaks, by its primary subtag in any case ("pt-BR" and "PT" are "pt"); empty
// text when it speaks none of them. Tags longer than 35 characters are no language tag.
std::string_view PhoneLanguage(const std::vector<std::string>& tags);

}  // namespace wf
