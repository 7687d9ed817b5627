/*
 * Reads a phone folder into a map of relative path to bytes, then judges the map without going
 * back to the disk. Snapshot makes the map; the three Whole checks take the bytes of one entry and
 * parse or decode them, while Strangers looks at the paths alone. The two JSON checks share
 * ParseObject and the set of language codes. Nothing is kept between calls.
 */
#include "tests/crash/PhoneFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "backends/ContentResources.h"
#include "platform/Json.h"
#include "platform/PlatformError.h"

namespace wf::crash {

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kCodes = {"en", "pt", "es", "fr", "it"};

// A file cut off partway fails to parse, and a complete array or bare number is turned down too,
// so callers get a value only for a whole object.
std::optional<Json> ParseObject(const std::string& bytes) {
    try {
        Json json = Json::parse(bytes);
        if (json.is_object()) {
            return json;
        }
    } catch (const Json::exception&) {
    }
    return std::nullopt;
}

}  // namespace

std::map<std::string, std::string> PhoneFolder::Snapshot() const {
    std::map<std::string, std::string> files;
    // An error while walking ends the loop without throwing; a missing folder gives an empty map.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        files[fs::relative(it->path(), root_).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

bool PhoneFolder::WholeSettings(const std::string& bytes) {
    const auto json = ParseObject(bytes);
    // An empty object parses but does not count as whole settings, whereas WholePreferences
    // accepts one.
    if (!json || json->empty()) {
        return false;
    }
    for (const auto& [key, value] : json->items()) {
        if (key == "Language") {
            if (!value.is_string() || kCodes.count(value.get<std::string>()) == 0) {
                return false;
            }
        } else if (key == "WatchedTutorial" || key == "SelectedLanguage") {
            if (!value.is_number_integer()) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool PhoneFolder::WholePreferences(const std::string& bytes) {
    const auto json = ParseObject(bytes);
    if (!json) {
        return false;
    }
    for (const auto& [key, value] : json->items()) {
        if (!value.is_string()) {
            return false;
        }
        if (key == "Language" && kCodes.count(value.get<std::string>()) == 0) {
            return false;
        }
    }
    return true;
}

bool PhoneFolder::WholePicture(const std::string& bytes) {
    try {
        return !ContentResources::DecodePicture(bytes, "album picture")->Empty();
    } catch (const PlatformError&) {
        return false;
    }
}

std::vector<std::string> PhoneFolder::Strangers(const std::map<std::string, std::string>& files) {
    // regex_match needs the whole path to fit: preferences.json is the app's own,
    // preferences.json.tmp is a stranger.
    static const std::regex kOwn(
        "cache/cachedinfo\\.json|cache/SubsLib/[A-Za-z0-9_]+\\.json|preferences\\.json|"
        "pictures/DCIM/Way Fable/Wayfable_[0-9]+_[0-9]{2}-[0-9]{2}-[0-9]{2}\\.png");
    std::vector<std::string> strangers;
    for (const auto& [path, bytes] : files) {
        if (!std::regex_match(path, kOwn)) {
            strangers.push_back(path);
        }
    }
    return strangers;
}

}  // namespace wf::crash
