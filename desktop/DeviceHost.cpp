#include "desktop/DeviceHost.h"

#include <cstdlib>

#include "backends/ContentInstaller.h"
#include "desktop/devices/XdgLinkOpener.h"
#include "desktop/ContentLocation.h"
#include "playback/TakeScreenShot.h"
#include "scenes/AppScenes.h"

namespace wf::host {

std::string DefaultContentRoot() {
    return ContentLocation::Default();
}

DeviceHost::DeviceHost(DeviceFolders folders, std::string contentRoot)
    : folders_(std::move(folders)),
      contentRoot_(std::move(contentRoot)),
      files_(std::make_unique<DiskFileSystem>(folders_.cache)),
      prefs_(std::make_unique<FilePreferences>(folders_.preferences)),
      resources_(contentRoot_),
      gallery_(folders_.pictures) {
    gallery_.RemoveStaleTemporaries(TakeScreenShot::kAlbum);
    StartEngine();
    if (!prefs_->Problem().empty()) {
        engine_->GetLog().Error(prefs_->Problem());
    }
}

DeviceHost::~DeviceHost() {
    engine_.reset();
}

void DeviceHost::StartEngine() {
    Services services = device_.MakeServices(files_.get(), prefs_.get(), &resources_);
    if (gpsd_) {
        services.location = gpsd_.get();
    } else if (track_) {
        services.location = track_.get();
    }
    services.links = &links_;
    services.audio = &audio_;
    services.gallery = &gallery_;
    engine_ = std::make_unique<Engine>(services);
    if (sink_) {
        engine_->GetLog().SetSink(sink_);
    }
    RegisterAppScenes(*engine_);
    UseARRecording(arRecording_);
    // The character manager reads its sentence files from the cache folder; the app
    // ships them and puts them there at each start, keeping newer ones.
    engine_->Guard([&] { InstallSentenceFiles(contentRoot_, *files_); });
    render_.Attach(*engine_);
}

std::vector<std::string> DeviceHost::UseARRecording(const std::string& path) {
    arRecording_ = path;
    if (ar_) {
        ar_->Detach(*engine_);  // its frame system and services go with it
    }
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

void DeviceHost::OpenLinksOnDesktop(bool open) {
    links_.SetDesktop(open ? std::make_unique<XdgLinkOpener>() : nullptr);
}

void DeviceHost::UseSimulatedLocation() {
    gpsd_.reset();
    track_.reset();
    engine_->GetServices().location = &device_.location;
}

void DeviceHost::UseGpsd(const std::string& endpoint) {
    auto gpsd = endpoint.empty()
                    ? std::make_unique<GpsdLocation>()
                    : std::make_unique<GpsdLocation>(GpsdLocation::ParseEndpoint(endpoint));
    track_.reset();
    gpsd_ = std::move(gpsd);
    engine_->GetServices().location = gpsd_.get();
}

void DeviceHost::UseTrack(const std::string& path) {
    auto track = std::make_unique<TrackLocation>(device_.clock, path);
    for (const auto& problem : track->Problems()) {
        engine_->GetLog().Warning(problem);
    }
    gpsd_.reset();
    track_ = std::move(track);
    engine_->GetServices().location = track_.get();
}

void DeviceHost::ReportLocationProblems() {
    if (gpsd_) {
        for (const auto& problem : gpsd_->TakeProblems()) {
            engine_->GetLog().Warning(problem);
        }
    }
}

void DeviceHost::Restart() {
    engine_.reset();
    device_.location.Reset();
    if (gpsd_) {
        gpsd_->Reset();
    }
    if (track_) {
        track_->Reset();
    }
    StartEngine();
}

void DeviceHost::SetLogSink(Log::Sink sink) {
    // Lines written before the first sink (a broken preference file found while the host
    // was made) reach it too, so that no error is left out of the transcript.
    const bool first = !sink_;
    sink_ = std::move(sink);
    engine_->GetLog().SetSink(sink_);
    if (first && sink_) {
        for (const LogEntry& entry : engine_->GetLog().Entries()) {
            sink_(entry);
        }
    }
}

}  // namespace wf::host
