/*
 * Looks up language codes and names by linear search in small fixed tables, and matches the
 * phone's language tags against the same codes. IsLanguageCode and PhoneLanguage both rest on
 * LanguageIndex, so kLanguageCodes alone decides what they accept. A failed lookup gives -1 or an
 * empty view.
 */
#include "app/LanguageCode.h"

#include <cctype>

namespace wf {

bool IsLanguageCode(std::string_view text) {
    return LanguageIndex(text) >= 0;
}

int LanguageIndex(std::string_view code) {
    for (size_t i = 0; i < kLanguageCodes.size(); ++i) {
        if (kLanguageCodes[i] == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string_view LanguageAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= kLanguageCodes.size()) {
        return {};
    }
    return kLanguageCodes[static_cast<size_t>(index)];
}

std::string_view NativeName(std::string_view code) {
    // The table also names "de", which kLanguageCodes lacks, so a code can have a name here and
    // still fail IsLanguageCode. The French literal is split because the hex escape would
    // otherwise take in the "a" after it.
    static constexpr std::array<LanguageName, 6> kNames{{{"en", "English"},
                                                         {"pt", "Portugu\xC3\xAAs"},
                                                         {"es", "Espa\xC3\xB1ol"},
                                                         {"fr",
                                                          "Fran\xC3\xA7"
                                                          "ais"},
                                                         {"it", "Italiano"},
                                                         {"de", "Deutsch"}}};
    for (const LanguageName& entry : kNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return {};
}

std::string_view PhoneLanguage(const std::vector<std::string>& tags) {
    constexpr size_t kLongestTag = 35;
    for (const std::string& tag : tags) {
        if (tag.empty() || tag.size() > kLongestTag) {
            continue;
        }
        std::string primary;
        for (const char c : tag) {
            if (c == '-' || c == '_') {
                break;
            }
            // tolower is undefined for most negative values, which a plain char can hold, hence
            // the cast.
            primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (const int index = LanguageIndex(primary); index >= 0) {
            // The view points into the constant table; one into the local primary would dangle on
            // return.
            return kLanguageCodes[static_cast<size_t>(index)];
        }
    }
    return {};
}

}  // namespace wf
