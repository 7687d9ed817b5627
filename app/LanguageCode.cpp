/*
 * Converts between codes and positions by searching kLanguageCodes: "es" gives 2 and 2 gives "es"
 * back, while the -1 of a failed search turns into empty text.
 */
#include "app/LanguageCode.h"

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

}  // namespace wf
