#pragma once

#include <map>
#include <string>

namespace wf {

// Where the desktop host keeps what outlives a run, after the XDG base directories:
//   cache        $XDG_CACHE_HOME/wayfable, else ~/.cache/wayfable
//   preferences  $XDG_CONFIG_HOME/wayfable/preferences.json, else ~/.config/...
//   pictures     $XDG_PICTURES_DIR, else XDG_PICTURES_DIR in the user-dirs file
//                ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs) with
//                $HOME expanded, else ~/Pictures
// A variable that holds a relative path is ignored, as the XDG rules ask, so a stray
// value never puts the app's files under whatever folder it happens to run in.
struct DesktopFolders {
    using Environment = std::map<std::string, std::string>;

    // A setting that names a folder or file itself; empty means "not set".
    struct Overrides {
        std::string cache;
        std::string preferences;
        std::string pictures;
    };

    std::string cache;
    std::string preferences;
    std::string pictures;

    // Resolves the three paths from `env` (and the user-dirs file it points at). Throws
    // PlatformError when a path that no override or variable gives needs HOME and HOME
    // is unset or not absolute.
    static DesktopFolders Resolve(const Environment& env, const Overrides& overrides = {});
    // This process's environment, for Resolve.
    static Environment ProcessEnvironment();
};

}  // namespace wf
