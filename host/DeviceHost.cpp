/*
 * Plays the phone around the engine: it owns the stores and device services, lends the engine raw
 * pointers to them, and can drop the engine and build another on the same stores. Files,
 * preferences and the clock therefore outlive a restart, while StartEngine makes the scene list
 * and the AR and render connections anew.
 */
#include "host/DeviceHost.h"

#include <cstdlib>

#include "scenes/AppScenes.h"

namespace wf::host {

std::string DefaultContentRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("WAYFABLE_CONTENT"); env != nullptr && *env != '\0') {
        return env;
    }
    return std::string(WF_SOURCE_DIR) + "/content";
}

DeviceHost::DeviceHost(DeviceFolders folders, std::string contentRoot)
    : folders_(std::move(folders)),
      contentRoot_(std::move(contentRoot)),
      files_(std::make_unique<DiskFileSystem>(folders_.cache)),
      prefs_(std::make_unique<FilePreferences>(folders_.preferences)),
      resources_(contentRoot_) {
    StartEngine();
    if (!prefs_->Problem().empty()) {
        engine_->GetLog().Error(prefs_->Problem());
    }
}

// The engine goes first, while the services it points to still exist.
DeviceHost::~DeviceHost() { engine_.reset(); }

void DeviceHost::StartEngine() {
    Services services;
    services.files = files_.get();
    services.preferences = prefs_.get();
    services.resources = &resources_;
    services.clock = &clock_;
    services.location = &location_;
    services.links = &links_;
    services.permissions = &permissions_;
    services.screen = &screen_;
    services.compass = &compass_;
    engine_ = std::make_unique<Engine>(services);
    if (sink_) {
        engine_->GetLog().SetSink(sink_);
    }
    RegisterAppScenes(*engine_);
    UseARRecording(arRecording_);
    render_.Attach(*engine_);
}

std::vector<std::string> DeviceHost::UseARRecording(const std::string& path) {
    // Remembered so that StartEngine loads the same recording again after a Restart.
    arRecording_ = path;
    ar_ = std::make_unique<SimulatedAREngine>();
    std::vector<std::string> problems;
    if (path.empty()) {
        ar_->LoadBuiltIn();
    } else {
        problems = ar_->LoadRecordingFile(path);
    }
    ar_->Attach(*engine_);
    return problems;
}

void DeviceHost::Restart() {
    // Frees the old engine before the new one is built; the assignment in StartEngine alone would
    // have both alive at once on the same stores.
    engine_.reset();
    location_.Reset();
    StartEngine();
}

void DeviceHost::SetLogSink(Log::Sink sink) {
    sink_ = std::move(sink);
    engine_->GetLog().SetSink(sink_);
}

}  // namespace wf::host
