#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"
#include "backends/DiskFileSystem.h"
#include "backends/FilePreferences.h"
#include "desktop/devices/GpsdLocation.h"
#include "backends/LinkOpeners.h"
#include "desktop/devices/RenderOnDemand.h"
#include "backends/SilentAudioOutput.h"
#include "backends/SimulatedAREngine.h"
#include "backends/SimulatedClock.h"
#include "backends/SimulatedCompass.h"
#include "backends/SimulatedDevice.h"
#include "backends/SimulatedLocation.h"
#include "backends/SimulatedPermissions.h"
#include "backends/SimulatedScreen.h"
#include "backends/TrackLocation.h"
#include "desktop/ForwardingLinkOpener.h"
#include "platform/Engine.h"
#include "scenes/AppStart.h"

namespace wf::host {

// Where a simulated phone keeps what outlives the app's runs.
struct DeviceFolders {
    std::string cache;        // the temporary cache folder
    std::string preferences;  // the preference store's file
    std::string pictures;     // the pictures root (the gallery's DCIM lives under it)
};

// What a desktop host has in place of the simulated phone's own parts, given when the
// host is made and applied at every start.
struct DeviceParts {
    // The AR recording the phone replays (empty: the built-in one).
    std::string arRecording;
    // Puts the host's own parts into the app's definition before each start (a phone held
    // over `recording`, a sound output, a window's renderer).
    std::function<void(AppDefinition& app, SimulatedAREngine& recording)> fill;
};

// A simulated phone running the app headless: the device services, the engine with the
// app's scenes, and a restart that ends the app and starts it again on the same device
// (files and preferences stay, the location service comes up afresh).
class DeviceHost {
  public:
    DeviceHost(DeviceFolders folders, std::string contentRoot, DeviceParts parts = {});
    ~DeviceHost();

    Engine& GetEngine() { return app_->GetEngine(); }
    // The running start of the app (it draws the frames of a host with a renderer).
    AppStart& App() { return *app_; }
    // Ends the app and starts a new engine on the same device, with the same log sink.
    void Restart();
    // Installs the log sink on the current engine and every later one; the first sink is
    // also given the lines the engine wrote before it.
    void SetLogSink(Log::Sink sink);

    DiskFileSystem& Files() { return *files_; }
    FilePreferences& Prefs() { return *prefs_; }
    SimulatedClock& Clock() { return device_.clock; }
    SimulatedLocation& Location() { return device_.location; }
    // Where the phone's position comes from: the simulated service (the default), a
    // running gpsd, or a recorded walk (GPX or NMEA) replayed on the phone's clock.
    // The choice holds across restarts. A track that cannot be read throws PlatformError.
    void UseSimulatedLocation();
    void UseGpsd(const std::string& endpoint);
    void UseTrack(const std::string& path);
    // Logs what the real location backends report (gpsd connection problems); the
    // host calls it once per frame.
    void ReportLocationProblems();
    // The links the app asked the phone to open, in order.
    RecordingLinkOpener& Links() { return device_.links; }
    // Whether those links also go to the desktop's handler (xdg-open, web links alone),
    // as the window preview and `run --open-links` want; off by default, so that a run or
    // a test opens nothing on the machine. Holds across restarts.
    void OpenLinksOnDesktop(bool open);
    bool OpensLinksOnDesktop() const { return links_.HasDesktop(); }
    SimulatedPermissions& Permissions() { return device_.permissions; }
    SimulatedScreen& Screen() { return device_.screen; }
    SimulatedCompass& Compass() { return device_.compass; }
    SilentAudioOutput& Audio() { return audio_; }
    DesktopGallery& Gallery() { return gallery_; }
    // The AR engine of the story scene: the built-in recording unless a script loads
    // another. Its replay starts when the story scene sets up its camera.
    SimulatedAREngine& AR() { return *ar_; }
    // Replaces the AR engine by a fresh one replaying `path` (empty: the built-in
    // recording): the old one withdraws from the engine and the new one is provided in its
    // place. Returns the recording's problems, which are also logged.
    std::vector<std::string> UseARRecording(const std::string& path);
    const DeviceFolders& Folders() const { return folders_; }
    const std::string& ContentRoot() const { return contentRoot_; }

    // The engines' frame capture: it draws the screen at each capture (not after every
    // frame), with a renderer made at the first one.
    RenderOnDemand& Render() { return render_; }

  private:
    void StartEngine(const std::string& preferencesProblem);
    // A fresh AR engine replaying `path` (empty: the built-in recording).
    static std::unique_ptr<SimulatedAREngine> MakeRecording(const std::string& path,
                                                            std::vector<std::string>& problems);

    DeviceFolders folders_;
    std::string contentRoot_;
    std::unique_ptr<DiskFileSystem> files_;
    std::unique_ptr<FilePreferences> prefs_;
    ContentResources resources_;
    SimulatedDevice device_;
    ForwardingLinkOpener links_{device_.links};
    std::unique_ptr<GpsdLocation> gpsd_;
    std::unique_ptr<TrackLocation> track_;
    SilentAudioOutput audio_;
    DesktopGallery gallery_;
    std::unique_ptr<SimulatedAREngine> ar_;
    std::string arRecording_;
    std::function<void(AppDefinition&, SimulatedAREngine&)> fill_;
    Log::Sink sink_;
    // Declared after what the engine uses, so that it goes first.
    RenderOnDemand render_;
    std::unique_ptr<AppStart> app_;
};

// The content folder shipped with the app, as ContentLocation finds it.
std::string DefaultContentRoot();

}  // namespace wf::host
