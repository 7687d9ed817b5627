#pragma once

#include <memory>
#include <string>

#include "backends/DiskFileSystem.h"
#include "backends/FilePreferences.h"
#include "backends/SilentAudioOutput.h"
#include "backends/SimulatedDevice.h"
#include "platform/Engine.h"

namespace wf::fuzz {

// A fresh engine per input with the simulated phone's services: the cache folder in
// `cacheFolder`, preferences in memory and a silent sound device. Components under test
// are added to objects at the scene root.
class FuzzEngine {
  public:
    explicit FuzzEngine(const std::string& cacheFolder);
    ~FuzzEngine();
    FuzzEngine(const FuzzEngine&) = delete;
    FuzzEngine& operator=(const FuzzEngine&) = delete;

    Engine& GetEngine() { return *engine_; }
    Log& GetLog() { return engine_->GetLog(); }
    MemoryPreferences& Prefs() { return prefs_; }
    SceneObject& MakeObject(const std::string& name) { return engine_->SceneRoot().AddChild(name); }
    // Runs `action` as a control's handler would run (inside the frame's failure
    // boundary), then the rest of that frame.
    void Press(std::function<void()> action);
    void StepFrames(int frames, double seconds);

  private:
    DiskFileSystem files_;
    MemoryPreferences prefs_;
    SimulatedDevice device_;
    SilentAudioOutput audio_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace wf::fuzz
