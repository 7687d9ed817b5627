/*
 * Picks a free name for a broken file by probing numbered candidates through the caller's
 * `exists`; it moves nothing itself.
 */
#include "platform/FileSystem.h"

namespace wf {

std::string FileSystem::AsideName(const std::string& path,
                                  const std::function<bool(const std::string&)>& exists) {
    const std::string first = path + ".broken";
    if (!exists(first)) {
        return first;
    }
    for (int n = 2; n < kMaxAsideCopies; ++n) {
        std::string next = first + "." + std::to_string(n);
        if (!exists(next)) {
            return next;
        }
    }
    // Reached once ".broken" and ".broken.2" to ".broken.9" are taken; ".broken.10" is returned
    // unprobed, so it may already exist.
    return first + "." + std::to_string(kMaxAsideCopies);
}

}  // namespace wf
