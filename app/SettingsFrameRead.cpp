#include "app/SettingsFrameRead.h"

#include <memory>

#include "app/SettingsFile.h"
#include "platform/Engine.h"

namespace wf {

SettingsFrameRead& SettingsFrameRead::Of(Engine& engine) {
    if (auto* shared = engine.FindService<SettingsFrameRead>()) {
        return *shared;
    }
    auto owned = std::make_shared<SettingsFrameRead>();
    engine.ProvideService<SettingsFrameRead>(owned.get());
    // The engine keeps its frame systems until it is destroyed: this one does no work,
    // it only holds the shared read for the engine's lifetime.
    engine.AddFrameSystem([owned](Engine&) {});
    return *owned;
}

const SettingsFrameRead::Snapshot* SettingsFrameRead::Get(Engine& engine) {
    const uint64_t frame = engine.GetTime().frameCount;
    FileSystem& files = engine.Files();
    if (path_.empty()) {
        path_ = SettingsFile::PathIn(files);
    }
    bool changed = !fresh_ || SettingsFile::WriteCount() != writes_;
    if (!changed && frame != frame_) {
        changed = files.StampOf(path_) != stamp_;
        frame_ = frame;
    }
    if (changed) {
        ++reads_;
        // Stamped before the read: a change during the read is seen at the next check.
        stamp_ = files.StampOf(path_);
        present_ =
            SettingsFile::Load(files, path_, engine.GetLog(), snapshot_.text, snapshot_.object);
        snapshot_.version = reads_;
        if (present_) {
            snapshot_.language = ReadText(snapshot_.object, SettingsFile::kLanguage);
        } else {
            stamp_ = files.StampOf(path_);  // a broken file has been moved aside
        }
        fresh_ = true;
        frame_ = frame;
        // Read after the load: moving a broken file aside counts as a change too.
        writes_ = SettingsFile::WriteCount();
    }
    return present_ ? &snapshot_ : nullptr;
}

}  // namespace wf
