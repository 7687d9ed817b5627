/*
 * Keeps one simulated phone alive while the app on it is started, ended and started again. The
 * devices, folders and chosen location source belong to the host and outlast each start;
 * StartEngine wires raw pointers to them into a fresh app definition, so the app must end before
 * what it points to goes. Methods that swap the location source or AR recording act on the running
 * engine and remember the choice for the next start.
 */
#include "desktop/DeviceHost.h"

#include <cstdlib>

#include "desktop/devices/XdgLinkOpener.h"
#include "desktop/ContentLocation.h"
#include "playback/TakeScreenShot.h"

namespace wf::host {

std::string DefaultContentRoot() {
    return ContentLocation::Default();
}

// folders_ and contentRoot_ are declared first in the class, so the later initializers can read
// them after the parameters have been moved from.
DeviceHost::DeviceHost(DeviceFolders folders, std::string contentRoot, DeviceParts parts)
    : folders_(std::move(folders)),
      contentRoot_(std::move(contentRoot)),
      files_(std::make_unique<DiskFileSystem>(folders_.cache)),
      prefs_(std::make_unique<FilePreferences>(folders_.preferences)),
      resources_(contentRoot_),
      gallery_(folders_.pictures),
      arRecording_(std::move(parts.arRecording)),
      fill_(std::move(parts.fill)) {
    gallery_.RemoveStaleTemporaries(TakeScreenShot::kAlbum);
    StartEngine(prefs_->Problem());
}

DeviceHost::~DeviceHost() {
    app_.reset();
}

void DeviceHost::StartEngine(const std::string& preferencesProblem) {
    AppDefinition app;
    app.services = device_.MakeServices(files_.get(), prefs_.get(), &resources_);
    // At most one of the two is set, since choosing one clears the other; with neither, the
    // location from MakeServices stays.
    if (gpsd_) {
        app.services.location = gpsd_.get();
    } else if (track_) {
        app.services.location = track_.get();
    }
    app.services.links = &links_;
    app.services.audio = &audio_;
    app.services.gallery = &gallery_;
    app.logSink = sink_;
    app.preferencesProblem = preferencesProblem;
    app.contentRoot = contentRoot_;
    std::vector<std::string> problems;
    ar_ = MakeRecording(arRecording_, problems);
    SimulatedAREngine* ar = ar_.get();
    app.arEngine = ar;
    app.cameraFeed = ar;
    app.attachAR.push_back([ar](Engine& engine) { ar->AttachReplay(engine); });
    app.attachRenderer = [this](Engine& engine) { render_.Attach(engine); };
    // Runs last before the start, so the host's own parts can replace anything set above.
    if (fill_) {
        fill_(app, *ar);
    }
    app_ = StartApp(std::move(app));
}

std::unique_ptr<SimulatedAREngine> DeviceHost::MakeRecording(const std::string& path,
                                                             std::vector<std::string>& problems) {
    auto ar = std::make_unique<SimulatedAREngine>();
    if (path.empty()) {
        ar->LoadBuiltIn();
    } else {
        problems = ar->LoadRecordingFile(path);
    }
    return ar;
}

std::vector<std::string> DeviceHost::UseARRecording(const std::string& path) {
    std::vector<std::string> problems;
    auto ar = MakeRecording(path, problems);
    arRecording_ = path;
    Engine& engine = GetEngine();
    // Must come before the assignment below, which destroys the old AR engine while the app's
    // engine lives on.
    ar_->Detach(engine);  // its frame system and services go with it
    ar_ = std::move(ar);
    ar_->Attach(engine);
    return problems;
}

void DeviceHost::OpenLinksOnDesktop(bool open) {
    links_.SetDesktop(open ? std::make_unique<XdgLinkOpener>() : nullptr);
}

void DeviceHost::UseSimulatedLocation() {
    gpsd_.reset();
    track_.reset();
    GetEngine().GetServices().location = &device_.location;
}

void DeviceHost::UseGpsd(const std::string& endpoint) {
    auto gpsd = endpoint.empty()
                    ? std::make_unique<GpsdLocation>()
                    : std::make_unique<GpsdLocation>(GpsdLocation::ParseEndpoint(endpoint));
    track_.reset();
    gpsd_ = std::move(gpsd);
    GetEngine().GetServices().location = gpsd_.get();
}

void DeviceHost::UseTrack(const std::string& path) {
    // Made first: if the track cannot be read, the exception leaves the current location source in
    // place.
    auto track = std::make_unique<TrackLocation>(device_.clock, path);
    for (const auto& problem : track->Problems()) {
        GetEngine().GetLog().Warning(problem);
    }
    gpsd_.reset();
    track_ = std::move(track);
    GetEngine().GetServices().location = track_.get();
}

void DeviceHost::ReportLocationProblems() {
    if (gpsd_) {
        for (const auto& problem : gpsd_->TakeProblems()) {
            GetEngine().GetLog().Warning(problem);
        }
    }
}

void DeviceHost::Restart() {
    app_.reset();
    device_.location.Reset();
    if (gpsd_) {
        gpsd_->Reset();
    }
    if (track_) {
        track_->Reset();
    }
    // A preference problem was already handed over at construction, so later starts pass none and
    // don't report it again.
    StartEngine({});
}

void DeviceHost::SetLogSink(Log::Sink sink) {
    // Lines written before the first sink (a broken preference file found while the host
    // was made) reach it too, so that no error is left out of the transcript.
    const bool first = !sink_;
    sink_ = std::move(sink);
    GetEngine().GetLog().SetSink(sink_);
    // A null sink replays nothing, and the next real one then counts as first.
    if (first && sink_) {
        for (const LogEntry& entry : GetEngine().GetLog().Entries()) {
            sink_(entry);
        }
    }
}

}  // namespace wf::host
