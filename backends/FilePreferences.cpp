#include "backends/FilePreferences.h"

#include <filesystem>

#include "backends/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"

namespace wf {

FilePreferences::FilePreferences(std::string path) : path_(std::move(path)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Temporaries of writes that a crash cut short are of no use to anyone.
    const fs::path file(path_);
    RemoveStaleTemporaries(file.has_parent_path() ? file.parent_path().string() : ".",
                           file.filename().string());
    if (!fs::exists(path_, ec)) {
        return;
    }
    try {
        if (fs::is_directory(path_, ec)) {
            // Not moved aside: a folder is nothing the store wrote, and writes will fail
            // with their own error.
            problem_ = "The preference file \"" + path_ + "\" is a folder, not a file";
            return;
        }
        if (const auto size = fs::file_size(path_, ec); !ec && size > kMaxBytes) {
            throw PlatformError("The preference file \"" + path_ + "\" is " + std::to_string(size) +
                                " bytes, more than the " + std::to_string(kMaxBytes) +
                                " it may have");
        }
        std::string text;
        try {
            text = ReadWholeFile(path_, kMaxBytes);
        } catch (const FileReadError& e) {
            // A pipe or a device in the file's place is refused without waiting for it.
            throw PlatformError("The preference file \"" + path_ + "\" " + e.Reason());
        }
        Json json = ParseJsonObject(text, path_);
        for (auto& [key, value] : json.items()) {
            if (value.is_string()) {
                values_[key] = value;
            }
        }
    } catch (const PlatformError& e) {
        const std::string aside = FileSystem::AsideName(
            path_, [](const std::string& p) { return std::filesystem::exists(p); });
        std::filesystem::rename(path_, aside, ec);
        problem_ = std::string(e.what()) + (ec ? "; it could not be moved aside (" + ec.message() +
                                                     ") and is replaced at the next change"
                                               : "; the file was moved to \"" + aside + "\"");
        values_ = Json::object();
    }
}

bool FilePreferences::HasKey(const std::string& key) const {
    return values_.contains(key);
}

// Gives an empty string for a missing key as well as for one stored empty; HasKey tells the two
// apart.
std::string FilePreferences::GetString(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? std::string{} : it->get<std::string>();
}

void FilePreferences::SetString(const std::string& key, const std::string& value) {
    // Kept before the write: a phone that cannot store it still uses it in this run.
    values_[key] = value;
    WriteFileAtomically(path_, values_.dump(2) + "\n");
}

std::string MemoryPreferences::GetString(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? std::string{} : it->second;
}

}  // namespace wf
