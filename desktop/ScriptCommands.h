#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/DeviceHost.h"
#include "desktop/Transcript.h"
#include "desktop/WallClock.h"

namespace wf::host {

// A fault in a run script (unknown command, wrong arguments, an object that is not
// there). The runner reports it with the script's name and line and exits with 2.
class ScriptError : public std::runtime_error {
  public:
    explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

// The run was asked to stop (Ctrl-C, SIGTERM) before the script's end. It ends the run as
// a fault does, so that the phone and its temporary folder are let go of on the way out.
class ScriptStopped : public ScriptError {
  public:
    using ScriptError::ScriptError;
};

// What a command works with: the simulated phone, the transcript, the frame rate and
// the real clock of the commands that wait on the world outside the phone.
class ScriptContext {
  public:
    ScriptContext(DeviceHost& host, Transcript& transcript);

    DeviceHost& Host() { return host_; }
    Engine& GetEngine() { return host_.GetEngine(); }
    Transcript& Out() { return transcript_; }

    // Where `screenshot` writes its pictures; empty: the folder the command runs in.
    const std::string& PictureFolder() const { return pictureFolder_; }
    void SetPictureFolder(std::string folder) { pictureFolder_ = std::move(folder); }

    // The most frames one command may run: a day at 100 fps, far beyond any script, and
    // well inside the frame counter.
    static constexpr int kMaxFrames = 8640000;

    double Fps() const { return fps_; }
    double FrameSeconds() const { return 1.0 / fps_; }
    void SetFps(double fps) { fps_ = fps; }
    // Runs frames one by one, looking for a stop before each.
    void StepFrames(int frames);

    // Real time, for `location wait-fix`; tests set one that does not sleep.
    const WallClock& Wall() const { return wall_; }
    void SetWallClock(WallClock wall) { wall_ = std::move(wall); }

    // Whether the run should end early: a stop signal by default. The runner looks between
    // lines, between frames and during waits.
    const std::function<bool()>& StopRequested() const { return stopRequested_; }
    void SetStopCheck(std::function<bool()> check) { stopRequested_ = std::move(check); }
    // Throws ScriptStopped when a stop was asked for.
    void ThrowIfStopped() const;

    // An object by its path from the scene root (or among the kept objects).
    SceneObject& RequireObject(const std::string& path);
    template <typename T>
    T& RequireComponentOn(const std::string& path) {
        SceneObject& object = RequireObject(path);
        if (T* t = object.GetComponent<T>()) {
            return *t;
        }
        throw ScriptError("\"" + path + "\" has no " + TypeNameOf(typeid(T)));
    }

  private:
    DeviceHost& host_;
    Transcript& transcript_;
    double fps_ = 30.0;
    std::string pictureFolder_;
    WallClock wall_;
    std::function<bool()> stopRequested_;
};

using CommandArgs = std::vector<std::string>;

// What checking a script knows before any line runs: the settings of earlier lines that
// later lines' values depend on (a duration becomes frames at the frame rate then set).
struct ScriptPlan {
    double fps = 30.0;
};

// What a checked line does when it runs.
using ScriptAction = std::function<void(ScriptContext&)>;

// Checks a line's words and parses its values before any line of the script runs, and
// returns the line's action with the parsed values bound; throws ScriptError for a bad
// value. Values are read once, so the check and the run cannot disagree. What only the
// run can know (an object that is not in the scene, a file that cannot be read) is the
// action's to refuse.
using PrepareLine = std::function<ScriptAction(const CommandArgs&, ScriptPlan&)>;

struct Command {
    std::string name;
    std::string usage;  // "press PATH"
    std::string help;   // one line for the README and `wayfable help`
    size_t minArgs = 0;
    size_t maxArgs = 0;
    PrepareLine prepare;
};

// For a command whose words need no check beyond their count (object paths, keys,
// texts): its action runs `run` with the words.
PrepareLine WithWords(std::function<void(ScriptContext&, const CommandArgs&)> run);

// A dump of the object its one word names (`usage` such as "transform PATH"): what
// `read` makes of the object goes into the transcript under the command's name and the
// word; an object that is not there stops the script.
Command ObjectDump(std::string name, std::string usage, std::string help,
                   std::function<Json(SceneObject&)> read);

class CommandTable {
  public:
    void Add(Command command);
    const Command* Find(const std::string& name) const;
    const std::map<std::string, Command>& All() const { return commands_; }

  private:
    std::map<std::string, Command> commands_;
};

// A single-precision value as the shortest decimal that reads back as the same float
// ("-1.2", not "-1.2000000476837158"); -0 is written as 0.
Json FloatValue(float value);

// Argument helpers that throw ScriptError with a readable message.
double ParseNumber(const std::string& text, const std::string& what);
int ParseInt(const std::string& text, const std::string& what);
// A number from `low` to `high`: "<what> must be from <low> to <high><unit>".
double ParseNumberIn(const std::string& text, const std::string& what, double low, double high,
                     const std::string& unit = "");
// The frames that `seconds` take at `fps`; throws ScriptError beyond kMaxFrames.
int FramesFor(double seconds, double fps);

// Each file registers the commands of one part of the app.
void RegisterCoreCommands(CommandTable& table);  // CoreCommands.cpp: device, frames, input, dumps
void RegisterStoryCommands(
    CommandTable& table);  // StoryCommands.cpp: stories list, loading, story scene
void RegisterARCommands(CommandTable& table);  // ARCommands.cpp: recording, touches, ground, light
void RegisterPlaybackCommands(
    CommandTable& table);  // PlaybackCommands.cpp: subtitles, audio, animators, gallery
void RegisterRenderCommands(CommandTable& table);  // RenderCommands.cpp: rendered frames as PNG

// All of them.
CommandTable MakeCommandTable();

}  // namespace wf::host
