#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "backends/DiskFileSystem.h"
#include "backends/FilePreferences.h"
#include "backends/LinkOpeners.h"
#include "backends/SimulatedClock.h"
#include "backends/SimulatedCompass.h"
#include "backends/SimulatedDevice.h"
#include "backends/SimulatedLocation.h"
#include "backends/SimulatedPermissions.h"
#include "backends/SimulatedScreen.h"
#include "platform/Engine.h"

namespace wf::test {

// A fresh temporary folder per test, removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// An engine with simulated services: a cache folder in a temporary folder, memory
// preferences, a simulated clock and location, a link recorder, and simulated permissions
// and screen, and a simulated compass. Frames are stepped at a fixed 30 frames per second.
class SceneFixture : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 30.0;

    SceneFixture();
    ~SceneFixture() override;

    Engine& engine() { return *engine_; }
    Log& log() { return engine_->GetLog(); }
    SceneObject& root() { return engine_->SceneRoot(); }

    // A live object at the scene root.
    SceneObject& MakeObject(const std::string& name) { return root().AddChild(name); }
    void StepFrames(int frames);
    void StepSeconds(double seconds);

    // An object by its path from the scene root; a test failure when it is not there.
    SceneObject& Object(const std::string& path);
    // The text of the label on the object at `path`.
    const std::string& Text(const std::string& path);
    // Presses the control at `path` as the user would (in the next frame's input phase)
    // and runs that frame; returns whether the control took the press.
    bool Press(const std::string& path);

    TempDir temp_;
    DiskFileSystem files_;
    MemoryPreferences prefs_;
    SimulatedDevice device_;
    SimulatedClock& clock_ = device_.clock;
    SimulatedLocation& location_ = device_.location;
    RecordingLinkOpener& links_ = device_.links;
    SimulatedPermissions& permissions_ = device_.permissions;
    SimulatedScreen& screen_ = device_.screen;
    SimulatedCompass& compass_ = device_.compass;
    std::unique_ptr<Engine> engine_;
};

}  // namespace wf::test
