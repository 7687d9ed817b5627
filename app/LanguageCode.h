#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

// The app's languages as two-letter lower-case codes, in the order the language
// dropdowns list them: English, Portuguese, Spanish, French, Italian.
inline constexpr std::array<std::string_view, 5> kLanguageCodes = {"en", "pt", "es", "fr", "it"};

// The same languages named in English, in that order (the names of the language panel's
// controls).
inline constexpr std::array<std::string_view, 5> kEnglishNames = {"English", "Portuguese",
                                                                  "Spanish", "French", "Italian"};

// Each language in its own name, for the controls that list them.
struct LanguageName {
    std::string_view code;
    std::string_view name;
};

// The narration clips' languages by audio slot: the first four of the app's languages
// (a character has no Italian narration).
inline constexpr std::array<std::string_view, 4> kNarrationCodes = {"en", "pt", "es", "fr"};
// The characters' sentence files hold German too, and list their languages in this order;
// the subtitle dropdown follows it.
inline constexpr std::array<std::string_view, 6> kSentenceCodes = {"en", "pt", "fr",
                                                                   "es", "it", "de"};

// The preference that holds the language catalogue texts and subtitles are shown in.
inline constexpr const char* kLanguagePreference = "Language";

// Codes compare exactly: "EN" or "en " are no known language.
bool IsLanguageCode(std::string_view text);
// The code's position in kLanguageCodes, or -1 for any other text.
int LanguageIndex(std::string_view code);
// The code at a dropdown position, or empty text for a position that names none.
std::string_view LanguageAt(int index);
// A language's own name ("Português" for "pt"); empty text for a code it has none for.
std::string_view NativeName(std::string_view code);
// The native names of `codes`, in their order: the entries of a language dropdown.
template <size_t N>
std::vector<std::string> NativeNames(const std::array<std::string_view, N>& codes) {
    std::vector<std::string> names;
    for (const std::string_view code : codes) {
        names.emplace_back(NativeName(code));
    }
    return names;
}
// The position of `code` in `codes`, or -1.
template <size_t N>
int IndexIn(const std::array<std::string_view, N>& codes, std::string_view code) {
    for (size_t i = 0; i < N; ++i) {
        if (codes[i] == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
// The first of the phone's preferred languages (BCP 47 tags, most preferred first) that
// the app speaks, by its primary subtag in any case ("pt-BR" and "PT" are "pt"); empty
// text when it speaks none of them. Tags longer than 35 characters are no language tag.
std::string_view PhoneLanguage(const std::vector<std::string>& tags);

}  // namespace wf
