/*
 * Works out the cache folder, the preferences file and the pictures folder, each from an override
 * first, then from the environment, then from a default under the home folder. Resolve takes the
 * environment as a map, which ProcessEnvironment can fill from the running process. No folder is
 * created here, and the user-dirs file is read only when neither an override nor a variable names
 * the pictures folder.
 */
#include "backends/DesktopFolders.h"

#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "backends/AtomicFile.h"
#include "platform/PlatformError.h"

extern char** environ;

namespace wf {

namespace {

// Stops at one character so that the root folder survives: /data// becomes /data, but / stays.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// An absolute path from the variable, or nothing when it is unset, empty or relative.
std::optional<std::string> AbsoluteVariable(const DesktopFolders::Environment& env,
                                            const std::string& name) {
    const auto it = env.find(name);
    // The empty test must come before front(), which is undefined on an empty string.
    if (it == env.end() || it->second.empty() || it->second.front() != '/') {
        return std::nullopt;
    }
    return WithoutTrailingSlashes(it->second);
}

// Looks HOME up once and puts off the failure: Get throws if it is missing, while Maybe lets the
// caller carry on without it.
class Home {
  public:
    explicit Home(const DesktopFolders::Environment& env) : home_(AbsoluteVariable(env, "HOME")) {}

    // The home folder; throws when it is needed and unknown.
    const std::string& Get(const char* forWhat) const {
        if (!home_) {
            throw PlatformError(fmt::format(
                "Cannot find the {}: HOME is not set to an absolute path and no setting or "
                "XDG variable names it",
                forWhat));
        }
        return *home_;
    }
    const std::optional<std::string>& Maybe() const { return home_; }

  private:
    std::optional<std::string> home_;
};

// A user-dirs file holds a few lines; anything much larger is not one.
constexpr uint64_t kMaxUserDirsBytes = 1024u * 1024u;

// The value of XDG_PICTURES_DIR in a user-dirs file: lines of NAME="VALUE" where VALUE
// is "$HOME/..." or an absolute path, with \" \\ and \$ escapes. The last entry wins;
// an entry that is just the home folder means "none", and so does anything relative.
std::optional<std::string> PicturesFromUserDirs(const std::string& file,
                                                const std::optional<std::string>& home) {
    std::string text;
    try {
        text = ReadWholeFile(file, kMaxUserDirsBytes);
    } catch (const PlatformError&) {
        return std::nullopt;  // the file is optional; one that cannot be read is none
    }
    std::istringstream in(text);
    std::optional<std::string> found;
    std::string line;
    while (std::getline(in, line)) {
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#') {
            continue;
        }
        const std::string key = "XDG_PICTURES_DIR";
        // Matches a prefix only. A longer name such as XDG_PICTURES_DIR2 gets past this line but
        // fails below, where the next character is 2 and not an equals sign.
        if (line.compare(i, key.size(), key) != 0) {
            continue;
        }
        i = line.find_first_not_of(" \t", i + key.size());
        if (i == std::string::npos || line[i] != '=') {
            continue;
        }
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos) {
            continue;
        }
        std::string value;
        if (line[i] == '"') {
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                // The escaped character is taken as it is, so an escaped quote joins the value
                // instead of closing it.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    value += line[++i];
                } else if (line[i] == '"') {
                    closed = true;
                    break;
                } else {
                    value += line[i];
                }
            }
            // A line with an open quote is skipped and leaves an earlier entry standing, unlike a
            // complete but unusable value, which clears it below.
            if (!closed) {
                continue;
            }
        } else {
            const size_t end = line.find_first_of(" \t", i);
            value = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
        }
        // The prefix must end the value or be followed by a slash. With the home /home/u,
        // $HOME/Pics becomes /home/u/Pics, but $HOMEPAGE/x is left alone and then dropped as
        // relative.
        for (const std::string prefix : {"$HOME", "${HOME}"}) {
            if (value.compare(0, prefix.size(), prefix) == 0 &&
                (value.size() == prefix.size() || value[prefix.size()] == '/')) {
                if (!home) {
                    value.clear();
                } else {
                    value = *home + value.substr(prefix.size());
                }
                break;
            }
        }
        value = WithoutTrailingSlashes(value);
        // Slashes are trimmed before this test, so $HOME/ also equals the home folder and means
        // none.
        if (value.empty() || value.front() != '/' || (home && value == *home)) {
            found.reset();
        } else {
            found = value;
        }
    }
    return found;
}

}  // namespace

DesktopFolders DesktopFolders::Resolve(const Environment& env, const Overrides& overrides) {
    const Home home(env);
    DesktopFolders folders;

    if (!overrides.cache.empty()) {
        // Overrides are taken as written, with no trimming and no demand that they be absolute.
        folders.cache = overrides.cache;
    } else {
        const auto base = AbsoluteVariable(env, "XDG_CACHE_HOME");
        folders.cache = (base ? *base : home.Get("cache folder") + "/.cache") + "/wayfable";
    }

    // The preferences file and the user-dirs file both live in the config folder.
    const auto configHome = AbsoluteVariable(env, "XDG_CONFIG_HOME");
    // The home folder is asked for only when XDG_CONFIG_HOME gives nothing, so a missing HOME does
    // no harm while that variable is set.
    const auto config = [&](const char* forWhat) {
        return configHome ? *configHome : home.Get(forWhat) + "/.config";
    };

    if (!overrides.preferences.empty()) {
        folders.preferences = overrides.preferences;
    } else {
        folders.preferences = config("preferences file") + "/wayfable/preferences.json";
    }

    if (!overrides.pictures.empty()) {
        folders.pictures = overrides.pictures;
    } else if (const auto variable = AbsoluteVariable(env, "XDG_PICTURES_DIR")) {
        folders.pictures = *variable;
    } else {
        std::optional<std::string> fromFile;
        // With XDG_CONFIG_HOME alone the file is still worth reading, as an absolute entry needs
        // no home. Only if it yields nothing does the fallback below ask for HOME and throw.
        if (configHome || home.Maybe()) {
            fromFile =
                PicturesFromUserDirs(config("pictures folder") + "/user-dirs.dirs", home.Maybe());
        }
        folders.pictures = fromFile ? *fromFile : home.Get("pictures folder") + "/Pictures";
    }
    return folders;
}

DesktopFolders::Environment DesktopFolders::ProcessEnvironment() {
    Environment env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // Splits at the first equals sign, so A=b=c gives the name A and the value b=c. If a name
        // occurs twice, emplace keeps the first.
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            env.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return env;
}

}  // namespace wf
