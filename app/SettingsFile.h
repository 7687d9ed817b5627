#pragma once

#include <cstdint>
#include <string>

#include "platform/Json.h"

namespace wf {

class FileSystem;
class Log;

// The settings file "cachedinfo.json" in the temporary cache folder: one JSON object,
// written in compact form and always replaced whole (never patched). The first-run flow
// writes "WatchedTutorial", "Language" and "SelectedLanguage" in this order; the language
// dropdown writes "Language" alone. Flags are the integers 0 and 1 and only 1 counts as
// set; a missing flag reads as 0 and a missing "Language" as no text.
//
// Every reader goes through Load, so a file that exists but cannot be read as a JSON
// object, or is far larger than a settings file can be, is handled in one way everywhere:
// an error line names it, it is moved aside as "cachedinfo.json.broken" (a later broken
// file as "cachedinfo.json.broken.2" and so on, see FileSystem::AsideName) and the caller
// carries on as if there were no file.
class SettingsFile {
  public:
    static constexpr const char* kFileName = "cachedinfo.json";
    static constexpr const char* kBrokenSuffix = ".broken";
    static constexpr const char* kWatchedTutorial = "WatchedTutorial";
    static constexpr const char* kLanguage = "Language";
    static constexpr const char* kSelectedLanguage = "SelectedLanguage";
    // A settings file holds three short members; one of this size is not one.
    static constexpr uint64_t kMaxBytes = 64u * 1024u;

    // The full path in the files' cache folder.
    static std::string PathIn(const FileSystem& files);

    // Reads and parses the file into `text` and `object`. Returns false, leaving both as
    // they were, when the file is absent or was broken (and has been moved aside). Cheap
    // enough to run every frame: no copies beyond the read itself.
    static bool Load(FileSystem& files, const std::string& path, Log& log, std::string& text,
                     Json& object);

    // Replaces the file with the object's compact text. The file system writes through a
    // temporary sibling renamed over the old file, so a crash leaves the old or the new
    // file, never a torn one.
    static void Save(FileSystem& files, const std::string& path, const Json& object);

    // How many times the app has written or moved a settings file in this process: a
    // reader that shares one read among several users rereads when it changes.
    static uint64_t WriteCount();

    // The object the first-run flow writes, members in their fixed order.
    static Json FirstRunObject(int watchedTutorial, const std::string& language,
                               int selectedLanguage);
    // The object the language dropdown writes.
    static Json LanguageOnlyObject(const std::string& language);
};

}  // namespace wf
