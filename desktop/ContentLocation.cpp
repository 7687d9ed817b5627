/*
 * Builds an ordered list of folders without repeats from an Environment value and picks the first
 * one that a test given by the caller accepts. FromProcess gathers the variables, the program's
 * path and the compiled-in folders, while Candidates and Find work only from what they are handed.
 * Default joins the two with HoldsContent as the test. A WAYFABLE_CONTENT override skips both the
 * list and the test.
 */
#include "desktop/ContentLocation.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "scenes/StoryContent.h"

#ifndef WF_INSTALL_DATADIR
#define WF_INSTALL_DATADIR ""
#endif
#ifndef WF_BINARY_DIR
#define WF_BINARY_DIR ""
#endif

namespace wf::host {

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    // getenv answers null for an unset variable, and a std::string must not be built from null.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// XDG folders must be absolute; "a/b/" and "a/b" are one folder.
bool Usable(const std::string& folder) {
    return !folder.empty() && folder.front() == '/';
}

std::string Join(std::string folder, const std::string& name) {
    // Trailing slashes go first so that two spellings of a folder give one text, which Add needs
    // to spot repeats: "/opt/share/" and "/opt/share" both become "/opt/share/wayfable". The root
    // keeps its slash.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder == "/" ? folder + name : folder + "/" + name;
}

bool Inside(const std::string& path, std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    // The character after the prefix must be a slash, or "/src/build2/app" would count as inside
    // "/src/build".
    return Usable(folder) && path.size() > folder.size() &&
           path.compare(0, folder.size(), folder) == 0 &&
           (folder == "/" || path[folder.size()] == '/');
}

void Add(std::vector<std::string>& out, const std::string& folder) {
    if (std::find(out.begin(), out.end(), folder) == out.end()) {
        out.push_back(folder);
    }
}

}  // namespace

std::vector<std::string> ContentLocation::Candidates(const Environment& env) {
    std::vector<std::string> out;
    // Add keeps the first position, so when this applies the same folder added at the end changes
    // nothing.
    if (!env.sourceContent.empty() && Inside(env.executable, env.buildTree)) {
        Add(out, env.sourceContent);
    }
    if (Usable(env.dataHome)) {
        Add(out, Join(env.dataHome, kFolderName));
    } else if (Usable(env.home)) {
        Add(out, Join(Join(env.home, ".local/share"), kFolderName));
    }
    const std::string dirs = env.dataDirs.empty() ? "/usr/local/share:/usr/share" : env.dataDirs;
    // The bound lets the last entry through: in "/a:/b" begin goes 0, 3, then 6, past the size of
    // 5. Empty entries, as in "/a::/b", are dropped by Usable.
    for (std::size_t begin = 0; begin <= dirs.size();) {
        std::size_t end = dirs.find(':', begin);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        if (const std::string dir = dirs.substr(begin, end - begin); Usable(dir)) {
            Add(out, Join(dir, kFolderName));
        }
        begin = end + 1;
    }
    // The program in PREFIX/bin reads PREFIX/share/wayfable.
    if (Usable(env.executable)) {
        const fs::path bin = fs::path(env.executable).parent_path();
        if (bin.filename() == "bin") {
            Add(out, Join((bin.parent_path() / "share").string(), kFolderName));
        }
    }
    if (Usable(env.installDataDir)) {
        Add(out, Join(env.installDataDir, kFolderName));
    }
    if (!env.sourceContent.empty()) {
        Add(out, env.sourceContent);
    }
    return out;
}

std::string ContentLocation::Find(const Environment& env, const IsContent& isContent) {
    if (!env.content.empty()) {
        return env.content;
    }
    const std::vector<std::string> candidates = Candidates(env);
    for (const auto& folder : candidates) {
        if (isContent(folder)) {
            return folder;
        }
    }
    return candidates.empty() ? std::string() : candidates.back();
}

ContentLocation::Environment ContentLocation::FromProcess() {
    Environment env;
    env.content = Env("WAYFABLE_CONTENT");
    env.dataHome = Env("XDG_DATA_HOME");
    env.dataDirs = Env("XDG_DATA_DIRS");
    env.home = Env("HOME");
    std::error_code ec;
    // On failure the path is empty, and the steps that depend on the program's place drop out.
    env.executable = fs::read_symlink("/proc/self/exe", ec).string();
    // The kernel names the program by its real path; the build folder may be reached
    // through a link.
    if (const std::string built = WF_BINARY_DIR; !built.empty()) {
        const fs::path real = fs::weakly_canonical(built, ec);
        env.buildTree = ec ? built : real.string();
    }
    env.installDataDir = WF_INSTALL_DATADIR;
    env.sourceContent = std::string(WF_SOURCE_DIR) + "/content";
    return env;
}

bool ContentLocation::HoldsContent(const std::string& folder) {
    // With an error code, a folder that cannot be examined counts as holding no content instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(fs::path(folder) / (std::string(StoryContent::kCatalogue) + ".json"),
                               ec);
}

std::string ContentLocation::Default() {
    return Find(FromProcess(), HoldsContent);
}

}  // namespace wf::host
