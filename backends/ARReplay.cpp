/*
 * Plays recorded frames forward and keeps the state they leave. AdvanceTo applies the frames that
 * are due, and the getters convert that state through placement_ when asked. State stays in
 * recorded metres, except the surface meshes, which hold scene coordinates and are rebuilt when a
 * surface or the placement changes.
 */
#include "backends/ARReplay.h"

#include <memory>

namespace wf {

void ARReplay::Load(std::vector<ARFrame> frames) {
    frames_ = std::move(frames);
    next_ = 0;
    elapsed_ = 0.0;
    capabilities_ = XRCapabilities();
    camera_.reset();
    activeSurface_ = 0;
    surfaces_.clear();
    points_.clear();
    light_ = XRLightEstimate();
    targets_.clear();
    // Frames stamped 0 take effect at once. The placement is not reset above, so a set-up made
    // before loading still holds.
    AdvanceTo(0.0);
}

void ARReplay::AdvanceTo(double t) {
    if (t > elapsed_) {
        elapsed_ = t;
    }
    // Stops at the first frame still to come, so frames must be in time order, as the reader
    // delivers them. A long step applies each due frame in turn, so no surface change is skipped.
    while (next_ < frames_.size() && frames_[next_].time <= elapsed_) {
        Apply(frames_[next_]);
        ++next_;
    }
}

void ARReplay::Apply(const ARFrame& f) {
    if (f.capabilities) {
        capabilities_ = *f.capabilities;
    }
    if (f.camera) {
        camera_ = f.camera;
    }
    ApplySurface(f);
    points_ = f.points;
    if (f.light) {
        light_ = *f.light;
    }
    targets_ = f.targets;
}

void ARReplay::ApplySurface(const ARFrame& f) {
    // Losses go first: a frame that both loses surface 5 and carries it ends with 5 active, under
    // a new mesh.
    for (const int64_t id : f.lostSurfaces) {
        surfaces_.erase(id);
        if (activeSurface_ == id) {
            activeSurface_ = 0;
        }
    }
    if (!f.hasSurface) {
        return;
    }
    if (!f.surface) {
        activeSurface_ = 0;
        return;
    }
    auto& known = surfaces_[f.surface->id];
    known.record = *f.surface;
    // An existing mesh is kept and refilled, so whoever holds the pointer sees the new shape.
    if (!known.mesh) {
        known.mesh = std::make_shared<Mesh>();
    }
    RebuildMesh(known);
    activeSurface_ = f.surface->id;
}

void ARReplay::RebuildMesh(KnownSurface& s) const {
    placement_.MeshToScene(*s.mesh, s.record.vertices, s.record.normals, s.record.uvs,
                           s.record.triangles);
}

void ARReplay::SetUp(const glm::vec3& position, const glm::quat& rotation, float scale) {
    placement_.SetUp(position, rotation, scale);
    // Each mesh is rebuilt from its recorded vertices, so repeated set-ups do not add up.
    for (auto& [id, s] : surfaces_) {
        RebuildMesh(s);
    }
}

XRSurface ARReplay::Surface(int64_t id) const {
    const auto it = surfaces_.find(id);
    if (id == 0 || it == surfaces_.end()) {
        return XRSurface::NO_SURFACE;
    }
    const KnownSurface& known = it->second;
    return placement_.SurfaceToScene(id, known.record.type, known.record.rotation, known.mesh);
}

std::vector<XRWorldPoint> ARReplay::WorldPoints() const {
    std::vector<XRWorldPoint> out = points_;
    for (auto& p : out) {
        p.position = placement_.PointToScene(p.position);
    }
    return out;
}

std::vector<XRDetectedImageTarget> ARReplay::Targets(
    const std::map<std::string, XRDetectionImage>& images) const {
    std::vector<XRDetectedImageTarget> out;
    for (const auto& t : targets_) {
        // Targets whose name is not a key of `images` are left out.
        if (images.count(t.name) == 0) {
            continue;
        }
        XRDetectedImageTarget d = t;
        d.position = placement_.PointToScene(t.position);
        d.rotation = placement_.RotationToScene(t.rotation);
        d.width = placement_.LengthToScene(t.width);
        d.height = placement_.LengthToScene(t.height);
        out.push_back(d);
    }
    return out;
}

std::optional<float> ARReplay::LowestFloorY() const {
    std::optional<float> lowest;
    for (const auto& [id, s] : surfaces_) {
        if (s.record.type != XRSurface::Type::HORIZONTAL_PLANE) {
            continue;
        }
        // Compares recorded heights, before any placement: floors at -1.4 and 0.7 give -1.4.
        for (const auto& v : s.record.vertices) {
            if (!lowest || v.y < *lowest) {
                lowest = v.y;
            }
        }
    }
    return lowest;
}

}  // namespace wf
