#include "desktop/Cli.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "backends/AtomicFile.h"
#include "desktop/CommandLine.h"
#include "desktop/ContentChecker.h"
#include "desktop/Demo.h"
#include "desktop/DeviceHost.h"
#include "desktop/Preview.h"
#include "desktop/ScriptRunner.h"
#include "desktop/StopRequest.h"
#include "desktop/SunCommand.h"
#include "platform/PlatformError.h"
#include "platform/Utf8Text.h"

namespace wf::host {

namespace {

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

// `wayfable run` and `wayfable demo`, as the line gives them.
struct RunOptions {
    bool json = false;
    std::string device;
    bool openLinks = false;
    std::string script;
};
struct DemoOptions {
    bool json = false;
    std::string out = "out/demo";
};

// A run: a simulated phone in its folders, its transcript on standard output, and the
// script it is given.
class ScriptSession {
  public:
    // `command` names the run in its messages ("run", "demo").
    ScriptSession(std::string command, const std::string& deviceFolder, bool json)
        : command_(std::move(command)),
          device_(deviceFolder),
          transcript_(stdout, json),
          host_(device_.Folders(), DefaultContentRoot()) {
        host_.SetLogSink([this](const LogEntry& e) { transcript_.LogLine(e); });
    }

    DeviceHost& Host() { return host_; }
    Transcript& Out() { return transcript_; }

    // Runs the script; a script fault is printed and gives status 2, a stop asked for by a
    // signal 128 and the signal's number.
    int Run(const std::string& text, const std::string& name,
            const std::string& pictureFolder = "") {
        ScriptContext context(host_, transcript_);
        context.SetPictureFolder(pictureFolder);
        // The runner looks for a stop between lines and frames; a stop ends the script as
        // a fault does, "SCRIPT:LINE: stopped by SIGINT".
        try {
            RunScript(text, name, context, MakeCommandTable());
        } catch (const ScriptError& e) {
            if (!StopRequest::Requested()) {
                std::fprintf(stderr, "%s\n", e.what());
                return 2;
            }
            std::fprintf(stderr, "wayfable %s: %s\n", command_.c_str(), e.what());
            return StopRequest::ExitStatus();
        }
        if (StopRequest::Requested()) {
            std::fprintf(stderr, "wayfable %s: stopped by %s\n", command_.c_str(),
                         StopRequest::SignalName());
            return StopRequest::ExitStatus();
        }
        return 0;
    }

  private:
    std::string command_;
    DeviceDir device_;
    Transcript transcript_;
    DeviceHost host_;
};

int RunScriptText(const std::string& text, const std::string& name, const RunOptions& options) {
    std::unique_ptr<ScriptSession> session;
    try {
        session = std::make_unique<ScriptSession>("run", options.device, options.json);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable: %s\n", FailureText(e).c_str());
        return 2;
    }
    session->Host().OpenLinksOnDesktop(options.openLinks);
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

// Makes way for a new demo phone at `phone`: an old one the demo made is removed; a
// folder the demo did not make is left alone, and the demo does not run. Nothing else in
// the output folder is touched: it may be one the user keeps other files in.
bool ClearDemoPhone(const std::string& phone) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(phone, ec)) {
        return true;
    }
    if (!fs::is_directory(phone, ec) || !IsDemoPhone(phone)) {
        std::fprintf(stderr,
                     "wayfable demo: \"%s\" holds files the demo did not make; it is left "
                     "as it is: give another --out, or move it away\n",
                     phone.c_str());
        return false;
    }
    fs::remove_all(phone, ec);
    if (ec) {
        std::fprintf(stderr, "wayfable demo: cannot remove the old phone \"%s\": %s\n",
                     phone.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// Where the demo's files went, as a JSON line or as text.
void PrintDemoSummary(bool json, const std::string& out, const std::vector<std::string>& pictures,
                      const std::vector<std::string>& saved, const std::string& phone,
                      const std::string& index) {
    if (json) {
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
        return;
    }
    std::printf("\n== Summary\n");
    std::printf("Stage pictures (%zu) in %s:\n", pictures.size(), out.c_str());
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

// The demo: the built-in walk on a new phone whose folders stay in <out>/phone, the
// stage pictures in <out>, and a summary of where everything went.
int RunDemo(const DemoOptions& options) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path out(options.out);
    // A new phone each time; the stage pictures are written over.
    const std::string phone = (out / "phone").string();
    if (!ClearDemoPhone(phone)) {
        return 2;
    }
    std::unique_ptr<ScriptSession> made;
    try {
        fs::create_directories(out, ec);
        made = std::make_unique<ScriptSession>("demo", phone, options.json);
        std::ofstream(fs::path(phone) / kDemoPhoneMark)
            << "Made by wayfable demo, which removes this folder at its next run.\n";
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable demo: %s\n", FailureText(e).c_str());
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
        std::fprintf(stderr, "wayfable demo: %s\n", FailureText(e).c_str());
        return 2;
    }
    PrintDemoSummary(options.json, out.string(), pictures, saved, phone, index);
    return 0;
}

// The run-script commands, after the root's help.
std::string ScriptCommandsHelp() {
    std::string text = "Run-script commands (wayfable run SCRIPT):\n";
    const CommandTable table = MakeCommandTable();
    for (const auto& [name, command] : table.All()) {
        text += fmt::format("  {:<40} {}\n", command.usage, command.help);
    }
    return text;
}

// One side of a screen size: decimal digits alone; a number beyond `long` reads as the
// largest, which is then out of range.
bool ReadSide(std::string_view text, long& side) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, side);
    if (text.empty() || text[0] == '-' || ptr != end) {
        return false;
    }
    if (ec == std::errc::result_out_of_range) {
        side = std::numeric_limits<long>::max();
    }
    return true;
}

// A screen size "WxH", each side within what a renderer draws.
CommandLine::Check ScreenSize(glm::ivec2& target) {
    return [&target](const std::string& value) {
        constexpr long kMin = 64;
        constexpr long kMax = 8192;
        const size_t x = value.find('x');
        long w = 0;
        long h = 0;
        if (x == std::string::npos || !ReadSide(std::string_view(value).substr(0, x), w) ||
            !ReadSide(std::string_view(value).substr(x + 1), h)) {
            return "\"" + value + "\" is not a size like 720x1280";
        }
        if (w < kMin || h < kMin || w > kMax || h > kMax) {
            return fmt::format("{} has a side outside {}..{} pixels", value, kMin, kMax);
        }
        target = {static_cast<int>(w), static_cast<int>(h)};
        return std::string();
    };
}

// The position source of the preview: "gpsd" or "gpsd=HOST:PORT".
CommandLine::Check GpsSource(std::string& target) {
    return [&target](const std::string& value) {
        if (value != "gpsd" && value.rfind("gpsd=", 0) != 0) {
            return "\"" + value + "\" is not gpsd or gpsd=HOST:PORT";
        }
        if (value != "gpsd") {
            try {
                GpsdLocation::ParseEndpoint(value.substr(5));
            } catch (const std::exception& e) {
                return "\"" + value + "\": " + std::string(e.what());
            }
        }
        target = value;
        return std::string();
    };
}

struct HelpOptions {
    std::string command;
};
struct CompletionOptions {
    std::string shell;
    std::string file;
};

// Every option of the line, by command.
struct Options {
    DemoOptions demo;
    RunOptions run;
    CheckOptions check;
    SunOptions sun;
    PreviewOptions preview;
    HelpOptions help;
    CompletionOptions completion;
};

void Define(CommandLine& line, Options& o) {
    line.SetRootHelp(
        "wayfable [--version] COMMAND [OPTIONS]   (wayfable COMMAND --help for its options)",
        "Way Fable, a phone app that tells stories at real places, on the desktop: runs it "
        "headless from run scripts, checks its content, and shows it in a window.",
        ScriptCommandsHelp);

    CLI::App& demo =
        line.AddCommand("demo", "the built-in walk through the app, a picture of each stage",
                        "wayfable demo [--json] [--out DIR]");
    line.Flag(demo, "--json", o.demo.json, "prints the transcript as JSON Lines");
    line.Text(demo, "--out", "DIR", o.demo.out,
              "where the pictures, index.html and the phone go (out/demo)");

    CLI::App& run = line.AddCommand("run", "runs a run script headless, prints the transcript",
                                    "wayfable run SCRIPT [--json] [--device DIR] [--open-links]");
    line.Word(run, "SCRIPT", o.run.script, "the run script", true);
    line.Flag(run, "--json", o.run.json, "prints the transcript as JSON Lines");
    line.Text(run, "--device", "DIR", o.run.device,
              "keeps the phone's folders in DIR (default: a new phone in a temporary folder)");
    line.Flag(run, "--open-links", o.run.openLinks,
              "also opens the web links the app opens with the desktop's handler");

    CLI::App& check = line.AddCommand("check",
                                      "checks catalogues, character, sentence and subtitle files, "
                                      "AR recordings, tracks, pictures, clips and models",
                                      "wayfable check [--json] [--content DIR] FILE...");
    line.Words(check, "FILE", o.check.files, "the content files to check", true);
    line.Flag(check, "--json", o.check.json, "prints one JSON object per problem");
    line.Text(check, "--content", "DIR", o.check.content,
              "where thumbnails, clips, models and characters are looked up (the app's "
              "content)");

    AddSunCommand(line, o.sun);

    CLI::App& preview = line.AddCommand(
        "preview", "the app in a window; the mouse is a finger",
        "wayfable preview [--device DIR | --cache DIR --preferences FILE --pictures DIR]\n"
        "                        [--screen WxH] [--recording FILE] [--track FILE]\n"
        "                        [--gps gpsd[=HOST:PORT]] [--frames N [--screenshot FILE.png]]");
    PreviewOptions& p = o.preview;
    line.Text(preview, "--device", "DIR", p.device,
              "keeps the phone's cache, preferences and pictures under DIR");
    line.Text(preview, "--cache", "DIR", p.cache, "the cache folder (~/.cache/wayfable)");
    line.Text(preview, "--preferences", "FILE", p.preferences,
              "the preference file (~/.config/wayfable/preferences.json)");
    line.Text(preview, "--pictures", "DIR", p.pictures, "the pictures folder (~/Pictures)");
    line.Value(preview, "--screen", "WxH",
               "the phone's screen in pixels, 64..8192 a side (720x1280)", ScreenSize(p.screen));
    line.Text(preview, "--recording", "FILE", p.recording,
              "an AR recording (JSON Lines) to replay instead of the built-in one");
    line.Text(preview, "--track", "FILE", p.track, "a walk (GPX or NMEA) replayed as the position");
    line.Whole(preview, "--frames", "N", p.frames, 1, 1000000,
               "stops after N frames, 1..1000000 (default: when the window closes)");
    line.Text(preview, "--screenshot", "FILE.png", p.screenshot,
              "with --frames: saves the last frame as PNG");
    line.Value(preview, "--gps", "gpsd[=HOST:PORT]", "positions from a running gpsd",
               GpsSource(p.gps));

    CLI::App& help = line.AddCommand("help", "lists the commands and the run-script commands",
                                     "wayfable help [COMMAND]");
    line.Word(help, "COMMAND", o.help.command, "the command to tell about", false);

    // For the build, which writes the completion file from the same definitions.
    CLI::App& completion = line.AddCommand("completion", "prints the shell completion of wayfable",
                                           "wayfable completion bash [FILE]", true);
    line.Value(
        completion, "SHELL", "", "the shell: bash",
        [&o](const std::string& value) {
            o.completion.shell = value;
            return value == "bash" ? std::string()
                                   : "\"" + value + "\" is not a shell it knows (bash)";
        },
        true);
    line.Word(completion, "FILE", o.completion.file, "writes it to FILE instead", false);
}

int RunCommand(int argc, char** argv, std::string& command);

}  // namespace

std::string VersionLine() {
    return std::string("wayfable ") + WF_VERSION;
}

std::vector<CommandLine::CommandInfo> CliCommands() {
    CommandLine line(VersionLine());
    Options options;
    Define(line, options);
    return line.Describe();
}

int RunCli(int argc, char** argv) {
    // The last boundary: whatever a command lets through ends it with a message, not with
    // an abort.
    std::string command;
    try {
        return RunCommand(argc, argv, command);
    } catch (const std::bad_alloc&) {
        // Memory ran out outside any reader that names its file. A check's faults are its
        // problems (status 1); every other command's are its line's or script's (status 2).
        std::fprintf(stderr, "wayfable%s%s: out of memory\n", command.empty() ? "" : " ",
                     command.c_str());
        return command == "check" ? 1 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "wayfable: an unknown failure ended the command\n");
    }
    return 1;
}

namespace {

int RunCommand(int argc, char** argv, std::string& command) {
    CommandLine line(VersionLine());
    Options o;
    Define(line, o);
    const CommandLine::Outcome outcome =
        line.Parse(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), stdout, stderr);
    if (outcome.done) {
        return outcome.status;
    }
    if (outcome.command == nullptr) {
        return CommandLine::Refuse(stderr, nullptr,
                                   "no command given (usage: wayfable COMMAND [OPTIONS]; "
                                   "wayfable --help lists the commands)");
    }
    command = outcome.command->get_name();
    if (command == "help") {
        if (o.help.command.empty()) {
            std::fputs(line.Help().c_str(), stdout);
            return 0;
        }
        const CLI::App* topic = line.Find(o.help.command);
        if (topic == nullptr || topic->get_group().empty()) {
            return CommandLine::Refuse(stderr, outcome.command,
                                       "unknown command \"" + o.help.command + "\"");
        }
        std::fputs(line.Help(topic).c_str(), stdout);
        return 0;
    }
    if (command == "completion") {
        const std::string script = line.BashCompletion();
        if (o.completion.file.empty()) {
            std::fputs(script.c_str(), stdout);
            return 0;
        }
        try {
            WriteFileAtomically(o.completion.file, script);
        } catch (const std::exception& e) {
            return CommandLine::Refuse(stderr, outcome.command, e.what());
        }
        return 0;
    }
    if (command == "sun") {
        return RunSun(o.sun, stdout);
    }
    if (command == "check") {
        return RunCheck(o.check, stdout, stderr);
    }
    if (command == "preview") {
        if (!o.preview.screenshot.empty() && o.preview.frames == 0) {
            return CommandLine::Refuse(
                stderr, outcome.command,
                "--screenshot needs --frames N: it saves the last of N frames");
        }
        return RunPreview(o.preview);
    }
    // A run stops at Ctrl-C or SIGTERM between its lines, and removes its temporary phone.
    const StopRequest stop;
    if (command == "demo") {
        return RunDemo(o.demo);
    }
    std::string text;
    try {
        text = ReadWholeFile(o.run.script);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wayfable: %s\n", FailureText(e).c_str());
        return 2;
    }
    return RunScriptText(text, o.run.script, o.run);
}

}  // namespace

}  // namespace wf::host
