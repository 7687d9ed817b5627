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
    if (!fresh_ || frame != frame_ || SettingsFile::WriteCount() != writes_) {
        if (path_.empty()) {
            path_ = SettingsFile::PathIn(engine.Files());
        }
        ++reads_;
        present_ = SettingsFile::Load(engine.Files(), path_, engine.GetLog(), snapshot_.text,
                                      snapshot_.object);
        if (present_) {
            snapshot_.language = ReadText(snapshot_.object, SettingsFile::kLanguage);
        }
        fresh_ = true;
        frame_ = frame;
        // Read after the load: moving a broken file aside counts as a change too.
        writes_ = SettingsFile::WriteCount();
    }
    return present_ ? &snapshot_ : nullptr;
}

}  // namespace wf
