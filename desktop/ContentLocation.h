#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wf::host {

// Finds the folder the app reads its content from (the catalogue, characters, clips,
// thumbnails). An installed program takes it from the XDG data folders; the program of a
// build tree takes the source tree's content/, so that the tests and a developer's runs
// read the content being edited even where a package is installed.
//
// The order, first match wins:
//   1. WAYFABLE_CONTENT, taken as it is (the user asked for that folder; errors name it)
//   2. the source tree's content/, when the program runs from inside its build tree
//   3. $XDG_DATA_HOME/wayfable (by default ~/.local/share/wayfable)
//   4. each $XDG_DATA_DIRS entry's wayfable (by default /usr/local/share, /usr/share)
//   5. share/wayfable beside the program's own bin/ (a prefix chosen at install time, or
//      an installed tree moved or unpacked elsewhere)
//   6. the data folder of the prefix the build was configured for (a prefix under /opt)
//   7. the source tree's content/
// A folder counts only when it holds content, so an empty ~/.local/share/wayfable does
// not hide the installed one. Relative entries are ignored, as the XDG rules ask. When no
// folder holds content the last one is answered, so the reader's error names a place.
class ContentLocation {
  public:
    // The values the lookup depends on; an empty text stands for an unset variable.
    struct Environment {
        std::string content;         // WAYFABLE_CONTENT
        std::string dataHome;        // XDG_DATA_HOME
        std::string dataDirs;        // XDG_DATA_DIRS
        std::string home;            // HOME
        std::string executable;      // the running program's absolute path
        std::string buildTree;       // the build folder the program was built in
        std::string installDataDir;  // the configured prefix's data folder
        std::string sourceContent;   // the source tree's content folder
    };
    using IsContent = std::function<bool(const std::string& folder)>;

    // The folders tried, in order, without WAYFABLE_CONTENT and without repeats.
    static std::vector<std::string> Candidates(const Environment& env);
    static std::string Find(const Environment& env, const IsContent& isContent);

    // This process's environment, the program's path and the folders compiled in.
    static Environment FromProcess();
    // Whether the folder holds what the app cannot start without: the story catalogue.
    static bool HoldsContent(const std::string& folder);
    // Find(FromProcess(), HoldsContent).
    static std::string Default();

    // The folder's name under each data folder.
    static constexpr const char* kFolderName = "wayfable";
};

}  // namespace wf::host
