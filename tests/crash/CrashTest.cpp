// The crash test: runs `wayfable run` on one simulated phone again and again and kills it
// with SIGKILL at a random moment while it rewrites the settings file and the preferences
// (the language dropdown), saves screenshots into the gallery, or writes `screenshot FILE`
// pictures; and kills `wayfable demo --out DIR` while it writes its stage pictures. After
// every kill:
//   - each of the app's files is whole (the old or the new content, never torn),
//   - no file that was there before is gone,
//   - the next start of the app on that phone logs no error, its gallery lists only whole
//     pictures, and no temporary or other stray file is left in the phone's folder or in
//     the folder the pictures go to (hidden names included);
// and after the killed demos, a full demo into the same folder leaves nothing stray there.
//
//   wf_crash_test WAYFABLE [--runs N] [--gallery-runs N] [--screenshot-runs N]
//                 [--demo-runs N] [--seed S] [--work DIR]
//
// Exits with 1 when any check failed, 2 on misuse or when the app cannot be run at all.

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "tests/crash/ChildProcess.h"
#include "tests/crash/PhoneFolder.h"

using namespace wf;
using namespace wf::crash;
namespace fs = std::filesystem;

namespace {

constexpr double kStepTimeout = 300.0;

// What the runs of one kind found. Files are counted once however many runs see them.
struct Tally {
    int runs = 0;
    int killedWhileWriting = 0;  // the rest had finished their writes before the kill
    int torn = 0;
    int lost = 0;
    std::set<std::string> leftovers;
    std::set<std::string> albumNonPictures;
    int startErrors = 0;
    bool Clean() const {
        return torn == 0 && lost == 0 && leftovers.empty() && albumNonPictures.empty() &&
               startErrors == 0;
    }
};

struct Options {
    std::string wayfable;
    int runs = 30;
    int galleryRuns = 8;
    int screenshotRuns = 8;
    int demoRuns = 4;
    unsigned seed = 20210305;
    std::string work;
};

void Report(const std::string& kind, const std::string& what) {
    std::printf("  %s: %s\n", kind.c_str(), what.c_str());
}

std::string WriteScript(const std::string& folder, const std::string& name,
                        const std::string& text) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// The settings file and the preference "Language" are rewritten at every pick.
std::string SettingsWriter() {
    std::string s = "start\npress Canvas/LanguagePanel/English\nframes 1\necho tick\n";
    for (int i = 0; i < 150; ++i) {
        s += "pick Canvas/LanguageDropdown " + std::to_string((i * 3 + 1) % 5) + "\n";
    }
    return s + "echo done\n";
}

// Each press saves a picture one frame later and counts it in a preference. A small
// screen keeps drawing quick.
std::string GalleryWriter() {
    std::string s =
        "camera-permission granted\nlocation at 38.7075 -9.1364\nscreen 144 256\nstart\n"
        "press Canvas/LanguagePanel/English\nseconds 1\nopen-card Canvas/Stories/List 1\n"
        "seconds 3\necho tick\n";
    for (int i = 0; i < 20; ++i) {
        s += "press Canvas/Screenshot\nframes 1\n";
    }
    return s + "echo done\n";
}

// The same picture written again and again, as a script's `screenshot FILE` does, into a
// folder of its own below the one the run starts in.
constexpr const char* kShotsFolder = "shots";
constexpr const char* kShotName = "shot.png";

std::string ScreenshotWriter() {
    std::string s =
        "screen 144 256\nstart\npress Canvas/LanguagePanel/English\nframes 1\necho tick\n";
    for (int i = 0; i < 40; ++i) {
        s += std::string("screenshot ") + kShotsFolder + "/" + kShotName + "\nframes 1\n";
    }
    return s + "echo done\n";
}

// Every entry of a folder, hidden ones too (a shell glob would miss ".NAME.tmpPID"), with
// the bytes of the regular files.
std::map<std::string, std::string> FolderEntries(const std::string& folder) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string bytes;
        if (it->is_regular_file(ec)) {
            std::ifstream in(it->path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        entries[it->path().filename().string()] = std::move(bytes);
    }
    return entries;
}

// A folder that a writer of pictures owns: each picture whole, nothing else in it.
void CheckPictureFolder(const std::string& folder,
                        const std::function<bool(const std::string&)>& own, bool strays,
                        Tally& tally) {
    for (const auto& [name, bytes] : FolderEntries(folder)) {
        const std::string path = folder + "/" + name;
        if (!own(name)) {
            if (strays && tally.leftovers.insert(path).second) {
                Report("left over after the next write", path);
            }
            continue;
        }
        const bool picture = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        if (picture && !PhoneFolder::WholePicture(bytes)) {
            ++tally.torn;
            Report("torn", path + " (" + std::to_string(bytes.size()) + " bytes)");
        }
    }
}

bool IsAlbumPicture(const PhoneFolder& phone, const std::string& path) {
    return path.rfind(phone.AlbumPath() + "/", 0) == 0 && path.size() > 4 &&
           path.compare(path.size() - 4, 4, ".png") == 0;
}

// Right after the kill: every file of the app is whole, and none that was there is gone.
void CheckAfterKill(const PhoneFolder& phone, const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after, Tally& tally) {
    for (const auto& [path, bytes] : after) {
        bool whole = true;
        if (path == phone.SettingsPath()) {
            whole = PhoneFolder::WholeSettings(bytes);
        } else if (path == phone.PreferencesPath()) {
            whole = PhoneFolder::WholePreferences(bytes);
        } else if (IsAlbumPicture(phone, path) && PhoneFolder::Strangers({{path, bytes}}).empty()) {
            whole = PhoneFolder::WholePicture(bytes);
        }
        if (!whole) {
            ++tally.torn;
            Report("torn", path + " (" + std::to_string(bytes.size()) + " bytes)");
        }
    }
    for (const auto& [path, bytes] : before) {
        const bool kept =
            path == phone.SettingsPath() || path == phone.PreferencesPath() ||
            (IsAlbumPicture(phone, path) && PhoneFolder::Strangers({{path, bytes}}).empty());
        if (!kept) {
            continue;
        }
        const auto it = after.find(path);
        if (it == after.end()) {
            ++tally.lost;
            Report("lost", path);
        } else if (IsAlbumPicture(phone, path) && it->second != bytes) {
            ++tally.lost;
            Report("lost", path + " (a saved picture changed)");
        }
    }
}

// The next start: no error, the gallery lists whole pictures only, nothing stray is left.
void CheckNextStart(const Options& options, const PhoneFolder& phone, const std::string& script,
                    const std::string& folder, Tally& tally) {
    ChildProcess start({options.wayfable, "run", script, "--json", "--device", phone.Root()},
                       options.work + "/start.stderr", folder);
    const int status = start.Wait();
    if (status != 0) {
        ++tally.startErrors;
        Report("start failed",
               "status " + std::to_string(status) + ", see " + options.work + "/start.stderr");
    }
    std::vector<std::string> listed;
    size_t from = 0;
    const std::string& out = start.Output();
    for (size_t eol; (eol = out.find('\n', from)) != std::string::npos; from = eol + 1) {
        Json line;
        try {
            line = Json::parse(out.substr(from, eol - from));
        } catch (const Json::exception&) {
            continue;
        }
        if (line.value("type", "") == "log" && line.value("level", "") == "error") {
            ++tally.startErrors;
            Report("error at the next start", line.value("message", ""));
        } else if (line.value("type", "") == "dump" && line.value("what", "") == "gallery" &&
                   line.contains("value") && line["value"].is_array()) {
            for (const auto& name : line["value"]) {
                listed.push_back(name.is_string() ? name.get<std::string>() : name.dump());
            }
        }
    }
    const auto files = phone.Snapshot();
    // A listed entry is one of the album's pictures by its name (not a temporary, however
    // whole its bytes) and by its content.
    for (const std::string& name : listed) {
        const std::string path = phone.AlbumPath() + "/" + name;
        const auto it = files.find(path);
        const bool picture = it != files.end() && PhoneFolder::Strangers({*it}).empty() &&
                             PhoneFolder::WholePicture(it->second);
        if (!picture && tally.albumNonPictures.insert(name).second) {
            Report("the gallery lists a non-picture", name);
        }
    }
    for (const std::string& path : PhoneFolder::Strangers(files)) {
        if (tally.leftovers.insert(path).second) {
            Report("left over after the next start", path);
        }
    }
}

// One kind of writes: full runs first (they make the files and measure how long the
// writes take), then `runs` runs killed at a random moment of their writes. The runs start
// in the kind's folder; with `shots`, the writer's `screenshot` lines write there, and the
// next start writes the picture once more.
bool RunKind(const Options& options, const std::string& kind, const std::string& writerText,
             bool shots, int runs, std::mt19937& random, Tally& tally) {
    const std::string folder = options.work + "/" + kind;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const PhoneFolder phone(folder + "/phone");
    const std::string writer = WriteScript(folder, "writer.wfs", writerText);
    const std::string shot = std::string(kShotsFolder) + "/" + kShotName;
    const std::string check =
        WriteScript(folder, "start.wfs",
                    shots ? "screen 144 256\nstart\nframes 2\ngallery\nscreenshot " + shot + "\n"
                          : std::string("start\nframes 2\ngallery\n"));
    const auto ownShot = [](const std::string& name) { return name == kShotName; };
    const std::vector<std::string> writerArgs = {options.wayfable, "run", writer, "--device",
                                                 phone.Root()};

    // Two full runs: the first is the phone's first run, the second times the writes of
    // the runs that are killed.
    double window = 0.0;
    double startUp = 0.0;
    for (int full = 0; full < 2; ++full) {
        const auto begin = std::chrono::steady_clock::now();
        ChildProcess run(writerArgs, folder + "/writer.stderr", folder);
        if (!run.WaitForLine("== tick", kStepTimeout)) {
            std::fprintf(stderr, "crash test: the %s writer never reached its writes (see %s)\n",
                         kind.c_str(), (folder + "/writer.stderr").c_str());
            return false;
        }
        const auto writing = std::chrono::steady_clock::now();
        const bool done = run.WaitForLine("== done", kStepTimeout);
        const auto written = std::chrono::steady_clock::now();
        if (const int status = run.Wait(); status != 0 || !done) {
            std::fprintf(stderr, "crash test: the %s writer ended with status %d (see %s)\n",
                         kind.c_str(), status, (folder + "/writer.stderr").c_str());
            return false;
        }
        window = std::chrono::duration<double>(written - writing).count();
        startUp = std::chrono::duration<double>(writing - begin).count();
    }
    std::printf("%s: the writes of a full run take %.2f s (start-up %.2f s)\n", kind.c_str(),
                window, startUp);
    std::uniform_real_distribution<double> moment(0.0, window);

    for (int run = 0; run < runs; ++run) {
        const auto before = phone.Snapshot();
        ChildProcess child(writerArgs, folder + "/writer.stderr", folder);
        if (!child.WaitForLine("== tick", kStepTimeout)) {
            std::fprintf(stderr, "crash test: the %s writer never reached its writes\n",
                         kind.c_str());
            return false;
        }
        child.ReadFor(moment(random));
        child.Kill();
        ++tally.runs;
        if (child.Wait() == 128 + SIGKILL) {
            ++tally.killedWhileWriting;
        }
        CheckAfterKill(phone, before, phone.Snapshot(), tally);
        if (shots) {
            CheckPictureFolder(folder + "/" + kShotsFolder, ownShot, false, tally);
        }
        CheckNextStart(options, phone, check, folder, tally);
        if (shots) {
            CheckPictureFolder(folder + "/" + kShotsFolder, ownShot, true, tally);
        }
    }
    std::printf(
        "%s: %d runs killed (%d while writing), %d torn files, %d lost files, %d left over "
        "after the next start, %d non-pictures in the gallery, %d errors at the next start\n",
        kind.c_str(), tally.runs, tally.killedWhileWriting, tally.torn, tally.lost,
        static_cast<int>(tally.leftovers.size()), static_cast<int>(tally.albumNonPictures.size()),
        tally.startErrors);
    return true;
}

// The demo's own names in its output folder: the stage pictures, the page and the phone.
bool DemoOwn(const std::string& name) {
    static const std::regex kOwn("[0-9]{2}-[a-z-]+\\.png|index\\.html|phone");
    return std::regex_match(name, kOwn);
}

// `wayfable demo --out DIR`: a full demo measures how long it takes, `runs` demos into the
// same folder are killed at a random moment of it, and a last full demo must leave
// nothing but its own files there, whatever the killed ones left.
bool RunDemoKind(const Options& options, int runs, std::mt19937& random, Tally& tally) {
    const std::string folder = options.work + "/demo";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string out = folder + "/out";
    const std::vector<std::string> args = {options.wayfable, "demo", "--out", out};
    const auto full = [&]() -> double {
        const auto begin = std::chrono::steady_clock::now();
        ChildProcess demo(args, folder + "/demo.stderr");
        const bool done = demo.WaitForLine("== Summary", kStepTimeout);
        if (const int status = demo.Wait(); status != 0 || !done) {
            std::fprintf(stderr, "crash test: the demo ended with status %d (see %s)\n", status,
                         (folder + "/demo.stderr").c_str());
            return -1.0;
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    const double window = full();
    if (window < 0.0) {
        return false;
    }
    std::printf("demo: a full demo takes %.2f s\n", window);
    std::uniform_real_distribution<double> moment(0.0, window);
    for (int run = 0; run < runs; ++run) {
        ChildProcess child(args, folder + "/demo.stderr");
        child.ReadFor(moment(random));
        child.Kill();
        ++tally.runs;
        if (child.Wait() == 128 + SIGKILL) {
            ++tally.killedWhileWriting;
        }
        CheckPictureFolder(out, DemoOwn, false, tally);
    }
    if (full() < 0.0) {
        return false;
    }
    CheckPictureFolder(out, DemoOwn, true, tally);
    std::printf(
        "demo: %d runs killed (%d before the end), %d torn files, %d left over after a "
        "full demo\n",
        tally.runs, tally.killedWhileWriting, tally.torn, static_cast<int>(tally.leftovers.size()));
    return true;
}

bool ParseArgs(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue) {
            options.runs = std::stoi(argv[++i]);
        } else if (arg == "--gallery-runs" && hasValue) {
            options.galleryRuns = std::stoi(argv[++i]);
        } else if (arg == "--screenshot-runs" && hasValue) {
            options.screenshotRuns = std::stoi(argv[++i]);
        } else if (arg == "--demo-runs" && hasValue) {
            options.demoRuns = std::stoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            options.seed = static_cast<unsigned>(std::stoul(argv[++i]));
        } else if (arg == "--work" && hasValue) {
            options.work = argv[++i];
        } else if (options.wayfable.empty() && arg.rfind("--", 0) != 0) {
            options.wayfable = arg;
        } else {
            return false;
        }
    }
    return !options.wayfable.empty() && options.runs >= 0 && options.galleryRuns >= 0 &&
           options.screenshotRuns >= 0 && options.demoRuns >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Line by line, so that a long run shows its progress in a log.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    try {
        if (!ParseArgs(argc, argv, options)) {
            throw std::invalid_argument("usage");
        }
    } catch (const std::exception&) {
        std::fprintf(stderr,
                     "usage: wf_crash_test WAYFABLE [--runs N] [--gallery-runs N] "
                     "[--screenshot-runs N] [--demo-runs N] [--seed S] [--work DIR]\n");
        return 2;
    }
    if (options.work.empty()) {
        options.work =
            (fs::temp_directory_path() / ("wayfable-crash-" + std::to_string(::getpid()))).string();
    }
    options.wayfable = fs::absolute(options.wayfable).string();
    // The runs start in folders of their own: every path they are given is absolute.
    options.work = fs::absolute(options.work).string();
    std::printf("crash test: %s, seed %u, work folder %s\n", options.wayfable.c_str(), options.seed,
                options.work.c_str());
    std::mt19937 random(options.seed);

    Tally settings;
    Tally gallery;
    Tally screenshots;
    Tally demo;
    const bool ran =
        RunKind(options, "settings-and-preferences", SettingsWriter(), false, options.runs, random,
                settings) &&
        RunKind(options, "gallery", GalleryWriter(), false, options.galleryRuns, random, gallery) &&
        RunKind(options, "screenshots", ScreenshotWriter(), true, options.screenshotRuns, random,
                screenshots) &&
        RunDemoKind(options, options.demoRuns, random, demo);
    if (!ran) {
        return 2;
    }
    const bool clean = settings.Clean() && gallery.Clean() && screenshots.Clean() && demo.Clean();
    if (clean) {
        std::error_code ec;
        fs::remove_all(options.work, ec);
    }
    std::printf("crash test: %s\n", clean ? "every file whole, none lost, nothing left over"
                                          : "FAILED (the folders are kept in the work folder)");
    return clean ? 0 : 1;
}
