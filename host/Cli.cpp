#include "host/Cli.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backends/AtomicFile.h"
#include "host/ContentChecker.h"
#include "host/Demo.h"
#include "host/DeviceHost.h"
#include "host/Preview.h"
#include "host/ScriptRunner.h"
#include "host/SunCommand.h"
#include "platform/PlatformError.h"
#include "platform/Utf8Text.h"

namespace wf::host {

namespace {

constexpr const char* kUsage =
    "usage: wayfable demo [--json] [--out DIR]\n"
    "       wayfable run SCRIPT [--json] [--device DIR]\n"
    "       wayfable check [--json] [--content DIR] FILE...\n"
    "       wayfable sun --time ISO --lat DEG --lon DEG [--heading DEG] [--json]\n"
    "       wayfable preview [--device DIR | --cache DIR --preferences FILE --pictures DIR]\n"
    "                        [--screen WxH] [--recording FILE] [--track FILE] [--gps "
    "gpsd[=HOST:PORT]]\n"
    "                        [--frames N --screenshot FILE.png]\n"
    "       wayfable help\n";

// A phone's folders: under DIR when given (kept between runs), else in a fresh
// temporary folder removed when the run ends, so that every run starts as a new phone.
// Throws PlatformError naming the folder when it cannot be made (a path below a plain
// file, a read-only place).
class DeviceDir {
  public:
    explicit DeviceDir(const std::string& given) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!given.empty()) {
            root_ = given;
        } else {
            root_ =
                (fs::temp_directory_path(ec) / ("wayfable-device-" + std::to_string(::getpid())))
                    .string();
            fs::remove_all(root_, ec);
            temporary_ = true;
        }
        fs::create_directories(root_, ec);
        if (ec || !fs::is_directory(root_)) {
            throw PlatformError("cannot use \"" + root_ + "\" as the phone's folder: " +
                                (ec ? ec.message() : std::string("it is not a folder")));
        }
    }
    ~DeviceDir() {
        if (temporary_) {
            std::error_code ec;
            std::filesystem::remove_all(root_, ec);
        }
    }
    DeviceFolders Folders() const {
        return {root_ + "/cache", root_ + "/preferences.json", root_ + "/pictures"};
    }

  private:
    std::string root_;
    bool temporary_ = false;
};

struct RunOptions {
    bool json = false;
    std::string device;
    std::string out = "out/demo";
    std::vector<std::string> positional;
};

bool ParseOptions(int argc, char** argv, int first, RunOptions& options) {
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--device" && i + 1 < argc) {
            options.device = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            options.out = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "wayfable: unknown option \"%s\"\n%s", arg.c_str(), kUsage);
            return false;
        } else {
            options.positional.push_back(arg);
        }
    }
    return true;
}

// A run: a simulated phone in its folders, its transcript on standard output, and the
// script it is given.
class ScriptSession {
  public:
    ScriptSession(const std::string& deviceFolder, bool json)
        : device_(deviceFolder),
          transcript_(stdout, json),
          host_(device_.Folders(), DefaultContentRoot()) {
        host_.SetLogSink([this](const LogEntry& e) { transcript_.LogLine(e); });
    }

    DeviceHost& Host() { return host_; }
    Transcript& Out() { return transcript_; }

    // Runs the script; a script fault is printed and gives status 2.
    int Run(const std::string& text, const std::string& name,
            const std::string& pictureFolder = "") {
        ScriptContext context(host_, transcript_);
        context.SetPictureFolder(pictureFolder);
        try {
            RunScript(text, name, context, MakeCommandTable());
        } catch (const ScriptError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
        return 0;
    }

  private:
    DeviceDir device_;
    Transcript transcript_;
    DeviceHost host_;
};

int RunScriptText(const std::string& text, const std::string& name, const RunOptions& options) {
    std::unique_ptr<ScriptSession> session;
    try {
        session = std::make_unique<ScriptSession>(options.device, options.json);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable: %s\n", e.what());
        return 2;
    }
    return session->Run(text, name);
}

// Marks a phone folder as the demo's own, so that the next demo may remove it whole.
constexpr const char* kDemoPhoneMark = ".wayfable-demo-phone";

// Whether the demo made this phone folder: it carries the demo's mark, or (made before the
// mark existed) holds nothing at its top but what a phone keeps.
bool IsDemoPhone(const std::filesystem::path& phone) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(phone / kDemoPhoneMark, ec)) {
        return true;
    }
    for (fs::directory_iterator it(phone, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != "cache" && name != "pictures" && name.rfind("preferences.json", 0) != 0) {
            return false;
        }
    }
    return !ec;
}

// Drops the lines of a script that start with `command`.
std::string WithoutCommand(const std::string& script, const std::string& command) {
    std::string out;
    size_t start = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        end = end == std::string::npos ? script.size() : end + 1;
        const std::string line = script.substr(start, end - start);
        if (line.rfind(command + " ", 0) != 0) {
            out += line;
        }
        start = end;
    }
    return out;
}

// The demo: the built-in walk on a new phone whose folders stay in <out>/phone, the
// stage pictures in <out>, and a summary of where everything went.
int RunDemo(const RunOptions& options) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path out(options.out);
    const std::string phone = (out / "phone").string();
    // A new phone each time; the stage pictures are written over. Nothing else in the
    // folder is touched: it may be one the user keeps other files in, and a "phone" folder
    // that the demo did not make is left alone.
    if (fs::exists(phone, ec)) {
        if (!fs::is_directory(phone, ec) || !IsDemoPhone(phone)) {
            std::fprintf(stderr,
                         "wayfable demo: \"%s\" holds files the demo did not make; it is left "
                         "as it is: give another --out, or move it away\n",
                         phone.c_str());
            return 2;
        }
        fs::remove_all(phone, ec);
        if (ec) {
            std::fprintf(stderr, "wayfable demo: cannot remove the old phone \"%s\": %s\n",
                         phone.c_str(), ec.message().c_str());
            return 2;
        }
    }
    std::unique_ptr<ScriptSession> made;
    try {
        fs::create_directories(out, ec);
        made = std::make_unique<ScriptSession>(phone, options.json);
        std::ofstream(fs::path(phone) / kDemoPhoneMark)
            << "Made by wayfable demo, which removes this folder at its next run.\n";
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable demo: %s\n", e.what());
        return 2;
    }
    ScriptSession& session = *made;
    DeviceHost& host = session.Host();
    // A readable copy of the transcript, kept for the stage by stage page.
    std::vector<std::string> readable;
    Transcript copy([&readable](const std::string& line) { readable.push_back(line); }, false);
    session.Out().SetMirror(&copy);
    std::string script = DemoScript();
    if (host.Render().Renderer() == nullptr) {
        session.Out().Note("stage pictures skipped: this machine cannot draw (" +
                           host.Render().Problem() + ")");
        script = WithoutCommand(script, "screenshot");
    }
    if (const int status = session.Run(script, "demo", out.string()); status != 0) {
        return status;
    }

    // The stage pictures are the ones the script's screenshot lines name.
    std::vector<std::string> pictures;
    for (const auto& line : ParseScript(script)) {
        if (line.words.size() == 2 && line.words[0] == "screenshot" &&
            fs::exists(out / line.words[1], ec)) {
            pictures.push_back((out / line.words[1]).string());
        }
    }
    const auto& saved = host.Gallery().SavedFiles();
    std::string index;
    try {
        index = WriteDemoIndex(out.string(), readable, saved);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable demo: %s\n", e.what());
        return 2;
    }
    if (options.json) {
        Json summary = Json::object();
        summary["type"] = "summary";
        summary["stagePictures"] = pictures;
        summary["gallery"] = saved;
        summary["phone"] = phone;
        summary["index"] = index;
        if (const size_t replaced = Utf8Text::RepairTree(summary); replaced != 0) {
            summary[Utf8Text::kNoteKey] = Utf8Text::Note(replaced);
        }
        std::printf("%s\n", summary.dump().c_str());
    } else {
        std::printf("\n== Summary\n");
        std::printf("Stage pictures (%zu) in %s:\n", pictures.size(), out.string().c_str());
        for (const auto& p : pictures) {
            std::printf("  %s\n", p.c_str());
        }
        std::printf("Screenshots saved to the gallery:\n");
        for (const auto& p : saved) {
            std::printf("  %s\n", p.c_str());
        }
        std::printf("The phone's files (settings, preferences, pictures) stay in %s\n",
                    phone.c_str());
        std::printf("Every stage with its picture and transcript: %s\n", index.c_str());
    }
    return 0;
}

int Help() {
    std::printf("%s\nRun-script commands:\n", kUsage);
    const CommandTable table = MakeCommandTable();
    for (const auto& [name, command] : table.All()) {
        std::printf("  %-40s %s\n", command.usage.c_str(), command.help.c_str());
    }
    return 0;
}

int RunCommand(int argc, char** argv);

}  // namespace

int RunCli(int argc, char** argv) {
    // The last boundary: whatever a command lets through ends it with a message, not with
    // an abort.
    try {
        return RunCommand(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "wayfable: an unknown failure ended the command\n");
    }
    return 1;
}

namespace {

int RunCommand(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "help" || command == "--help") {
        return Help();
    }
    if (command == "sun") {
        return RunSunCommand(argc - 2, argv + 2, stdout, stderr);
    }
    if (command == "check") {
        return RunCheckCommand(argc - 2, argv + 2, stdout, stderr);
    }
    RunOptions options;
    if (command == "demo") {
        if (!ParseOptions(argc, argv, 2, options) || !options.positional.empty()) {
            return 2;
        }
        return RunDemo(options);
    }
    if (command == "preview") {
        PreviewOptions preview;
        for (int i = 2; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--device" && i + 1 < argc) {
                preview.device = argv[++i];
            } else if (arg == "--cache" && i + 1 < argc) {
                preview.cache = argv[++i];
            } else if (arg == "--preferences" && i + 1 < argc) {
                preview.preferences = argv[++i];
            } else if (arg == "--pictures" && i + 1 < argc) {
                preview.pictures = argv[++i];
            } else if (arg == "--gps" && i + 1 < argc) {
                preview.gps = argv[++i];
            } else if (arg == "--frames" && i + 1 < argc) {
                preview.frames = std::atoi(argv[++i]);
            } else if (arg == "--screenshot" && i + 1 < argc) {
                preview.screenshot = argv[++i];
            } else if (arg == "--recording" && i + 1 < argc) {
                preview.recording = argv[++i];
            } else if (arg == "--track" && i + 1 < argc) {
                preview.track = argv[++i];
            } else if (arg == "--screen" && i + 1 < argc &&
                       std::sscanf(argv[i + 1], "%dx%d", &preview.screen.x, &preview.screen.y) ==
                           2 &&
                       preview.screen.x >= 64 && preview.screen.y >= 64 &&
                       preview.screen.x <= 8192 && preview.screen.y <= 8192) {
                ++i;
            } else {
                std::fprintf(stderr, "wayfable: unknown option \"%s\"\n%s", arg.c_str(), kUsage);
                return 2;
            }
        }
        return RunPreview(preview);
    }
    if (command == "run") {
        if (!ParseOptions(argc, argv, 2, options) || options.positional.size() != 1) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        std::string text;
        try {
            text = ReadWholeFile(options.positional[0]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wayfable: %s\n", e.what());
            return 2;
        }
        return RunScriptText(text, options.positional[0], options);
    }
    std::fprintf(stderr, "wayfable: unknown command \"%s\"\n%s", command.c_str(), kUsage);
    return 2;
}

}  // namespace

}  // namespace wf::host
