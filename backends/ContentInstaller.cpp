/*
 * Brings the cache's "SubsLib" folder up to date from the content folder: it gathers the ".json"
 * files, then rewrites each one that is absent from the cache or older there.
 */
#include "backends/ContentInstaller.h"

#include <algorithm>
#include <filesystem>

#include "backends/AtomicFile.h"
#include "platform/FileSystem.h"

namespace wf {

namespace fs = std::filesystem;

std::vector<std::string> InstallSentenceFiles(const std::string& contentRoot, FileSystem& files) {
    std::vector<std::string> installed;
    const fs::path from = fs::path(contentRoot) / "SubsLib";
    std::error_code ec;
    // Without a shipped folder the result is empty and no cache folder is made.
    if (!fs::is_directory(from, ec)) {
        return installed;
    }
    const std::string to = files.CachePath() + "/SubsLib";
    files.CreateDirectories(to);
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") {
            sources.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the copying and the returned list the
    // same on every run.
    std::sort(sources.begin(), sources.end());
    for (const auto& source : sources) {
        const std::string name = source.filename().string();
        const std::string target = to + "/" + name;
        if (files.Exists(target)) {
            const auto shipped = fs::last_write_time(source, ec);
            const auto cached = fs::last_write_time(target, ec);
            // Equal times count as current, so only a strictly older copy is replaced.
            if (!ec && cached >= shipped) {
                continue;
            }
        }
        files.WriteText(target, ReadWholeFile(source.string()));
        installed.push_back(name);
    }
    return installed;
}

}  // namespace wf
