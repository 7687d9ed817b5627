#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/DeviceHost.h"
#include "host/Transcript.h"

namespace wf::host {

// A fault in a run script (unknown command, wrong arguments, an object that is not
// there). The runner reports it with the script's name and line and exits with 2.
class ScriptError : public std::runtime_error {
  public:
    explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

// What a command works with: the simulated phone, the transcript and the frame rate.
class ScriptContext {
  public:
    ScriptContext(DeviceHost& host, Transcript& transcript)
        : host_(host), transcript_(transcript) {}

    DeviceHost& Host() { return host_; }
    Engine& GetEngine() { return host_.GetEngine(); }
    Transcript& Out() { return transcript_; }

    // Where `screenshot` writes its pictures; empty: the folder the command runs in.
    const std::string& PictureFolder() const { return pictureFolder_; }
    void SetPictureFolder(std::string folder) { pictureFolder_ = std::move(folder); }

    // The most frames one command may run: a day at 100 fps, far beyond any script, and
    // well inside the frame counter.
    static constexpr int kMaxFrames = 8640000;

    double FrameSeconds() const { return 1.0 / fps_; }
    void SetFps(double fps) { fps_ = fps; }
    void StepFrames(int frames);
    // Throws ScriptError when the duration is more than kMaxFrames frames.
    void StepSeconds(double seconds);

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
};

using CommandArgs = std::vector<std::string>;

struct Command {
    std::string name;
    std::string usage;  // "press PATH"
    std::string help;   // one line for the README and `wayfable help`
    size_t minArgs = 0;
    size_t maxArgs = 0;
    std::function<void(ScriptContext&, const CommandArgs&)> run;
};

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
