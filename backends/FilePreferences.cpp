#include "backends/FilePreferences.h"

#include <filesystem>

#include "backends/AtomicFile.h"
#include "platform/PlatformError.h"

namespace wf {

FilePreferences::FilePreferences(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) {
        return;
    }
    try {
        Json json = ParseJsonObject(ReadWholeFile(path_), path_);
        for (auto& [key, value] : json.items()) {
            if (value.is_string()) {
                values_[key] = value;
            }
        }
    } catch (const PlatformError& e) {
        const std::string aside = path_ + ".broken";
        std::filesystem::rename(path_, aside, ec);
        problem_ = std::string(e.what()) + "; the file was moved to \"" + aside + "\"";
        values_ = Json::object();
    }
}

bool FilePreferences::HasKey(const std::string& key) const {
    return values_.contains(key);
}

std::string FilePreferences::GetString(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? std::string{} : it->get<std::string>();
}

void FilePreferences::SetString(const std::string& key, const std::string& value) {
    Json next = values_;
    next[key] = value;
    WriteFileAtomically(path_, next.dump(2) + "\n");
    values_ = std::move(next);
}

std::string MemoryPreferences::GetString(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? std::string{} : it->second;
}

}  // namespace wf
