/*
 * Reads and writes the settings file and counts each write or move in one process-wide counter,
 * which readers compare to learn when to read again. Load moves a file it cannot use out of the
 * way and reports it as absent, so callers need only one fallback. Save replaces the whole content
 * with the object it is given.
 */
#include "app/SettingsFile.h"

#include <atomic>

#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/PlatformError.h"

namespace wf {

namespace {
std::atomic<uint64_t> writeCount{0};
}  // namespace

uint64_t SettingsFile::WriteCount() {
    // Relaxed order keeps the count itself exact but orders no other memory access around it.
    return writeCount.load(std::memory_order_relaxed);
}

std::string SettingsFile::PathIn(const FileSystem& files) {
    return files.CachePath() + "/" + kFileName;
}

bool SettingsFile::Load(FileSystem& files, const std::string& path, Log& log, std::string& text,
                        Json& object) {
    if (!files.Exists(path)) {
        return false;
    }
    // The read goes into locals first, so a throw halfway leaves the caller's text and object
    // untouched.
    std::string read;
    Json parsed;
    try {
        // Checked before reading, so an oversized file is not pulled into memory; exactly 65536
        // bytes still pass. The throw joins the path of a failed read or parse. Without a stamp
        // the check is skipped.
        if (const auto stamp = files.StampOf(path); stamp && stamp->size > kMaxBytes) {
            throw PlatformError("it is " + std::to_string(stamp->size) + " bytes, more than the " +
                                std::to_string(kMaxBytes) + " a settings file may have");
        }
        read = files.ReadText(path);
        parsed = ParseJsonObject(read, path);
    } catch (const PlatformError& e) {
        const std::string aside =
            FileSystem::AsideName(path, [&](const std::string& p) { return files.Exists(p); });
        // If even the move fails, that failure propagates: carrying on would let the next
        // writer replace a file that nobody has seen.
        files.Rename(path, aside);
        writeCount.fetch_add(1, std::memory_order_relaxed);
        log.Error("The settings file \"" + path + "\" could not be read (" + e.what() +
                  "); it was moved to \"" + aside + "\" and the app starts as on a first run");
        return false;
    }
    text = std::move(read);
    object = std::move(parsed);
    return true;
}

void SettingsFile::Save(FileSystem& files, const std::string& path, const Json& object) {
    // Counted first, so that a failing write at worst costs readers one extra read.
    writeCount.fetch_add(1, std::memory_order_relaxed);
    files.WriteText(path, ToCompactText(object));
}

Json SettingsFile::FirstRunObject(int watchedTutorial, const std::string& language,
                                  int selectedLanguage) {
    Json object = Json::object();
    object[kWatchedTutorial] = watchedTutorial;
    object[kLanguage] = language;
    object[kSelectedLanguage] = selectedLanguage;
    return object;
}

Json SettingsFile::LanguageOnlyObject(const std::string& language) {
    // Saving this drops both flags, which then read as 0, so CheckIfOpen shows the language panel
    // at its next start.
    Json object = Json::object();
    object[kLanguage] = language;
    return object;
}

}  // namespace wf
