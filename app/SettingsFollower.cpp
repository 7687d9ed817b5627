/*
 * Ties a component's active time to the shared settings read and uses version numbers to hand over
 * each reading once.
 */
#include "app/SettingsFollower.h"

#include "platform/Engine.h"

namespace wf {

void SettingsFollower::OnEnable() {
    // read_ is null until OnStart, so an enable before that leaves following and the first Refresh
    // to OnStart.
    if (read_ != nullptr) {
        read_->Follow(*this);
        Refresh();
    }
}

void SettingsFollower::OnStart() {
    read_ = &SettingsFrameRead::Of(GetEngine());
    read_->Follow(*this);
    Refresh();
}

void SettingsFollower::OnDisable() {
    if (read_ != nullptr) {
        read_->Unfollow(*this);
    }
}

const SettingsFrameRead::Snapshot* SettingsFollower::NewReading() {
    const SettingsFrameRead::Snapshot* file = read_->Get(GetEngine());
    if (file == nullptr || file->version == seenVersion_) {
        return nullptr;
    }
    seenVersion_ = file->version;
    return file;
}

}  // namespace wf
