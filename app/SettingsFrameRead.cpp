#include "app/SettingsFrameRead.h"

#include <memory>

#include "app/SettingsFile.h"
#include "app/SettingsStore.h"
#include "platform/Engine.h"

namespace wf {

SettingsFrameRead& SettingsFrameRead::Of(Engine& engine) {
    if (auto* shared = engine.FindService<SettingsFrameRead>()) {
        return *shared;
    }
    auto owned = std::make_shared<SettingsFrameRead>();
    engine.ProvideService<SettingsFrameRead>(owned.get());
    // The engine keeps its frame systems until it is destroyed (after its scenes are torn
    // down, so no follower outlives the read): this one holds the shared read for the
    // engine's lifetime and tells the followers of a new reading.
    engine.AddFrameSystem([owned](Engine& e) { owned->Tell(e); });
    return *owned;
}

void SettingsFrameRead::Follow(Follower& follower) {
    if (follower.followIndex_ != Follower::kNotFollowing) {
        return;
    }
    follower.followIndex_ = followers_.size();
    followers_.push_back(&follower);
}

void SettingsFrameRead::Unfollow(Follower& follower) {
    const size_t index = follower.followIndex_;
    if (index == Follower::kNotFollowing) {
        return;
    }
    // The last follower takes the place of the one that goes.
    Follower* last = followers_.back();
    followers_[index] = last;
    last->followIndex_ = index;
    followers_.pop_back();
    follower.followIndex_ = Follower::kNotFollowing;
}

void SettingsFrameRead::Tell(Engine& engine) {
    const Snapshot* file = Get(engine);
    const uint64_t version = file != nullptr ? file->version : reads_;
    if (version == toldVersion_) {
        return;
    }
    toldVersion_ = version;
    // From the back: a follower that stops following while told (itself or another)
    // moves one that has been told already, and one that starts is not told, having
    // read the file when it started.
    for (size_t i = followers_.size(); i-- > 0;) {
        if (i < followers_.size()) {
            Follower* follower = followers_[i];
            engine.Guard([follower] { follower->SettingsRead(); });
        }
    }
}

const SettingsFrameRead::Snapshot* SettingsFrameRead::Get(Engine& engine) {
    const uint64_t frame = engine.GetTime().frameCount;
    FileSystem& files = engine.Files();
    if (path_.empty()) {
        path_ = SettingsFile::PathIn(files);
        store_ = &SettingsStore::Of(engine);
    }
    // Settings that the storage refused to take stand in for the file in this run.
    if (const SettingsStore::Held* held = store_->HeldFor(path_)) {
        if (!fromHeld_ || snapshot_.text != held->text) {
            ++reads_;
            snapshot_.version = reads_;
            snapshot_.text = held->text;
            snapshot_.object = held->object;
            snapshot_.language = ReadText(snapshot_.object, SettingsFile::kLanguage);
        }
        fromHeld_ = true;
        fresh_ = false;  // the file is read again once nothing is held
        return &snapshot_;
    }
    fromHeld_ = false;
    bool changed = !fresh_ || SettingsFile::WriteCount() != writes_;
    if (!changed && frame != frame_) {
        changed = files.StampOf(path_) != stamp_;
        frame_ = frame;
    }
    if (changed) {
        ++reads_;
        // Stamped before the read: a change during the read is seen at the next check.
        stamp_ = files.StampOf(path_);
        present_ = store_->Load(engine, path_, snapshot_.text, snapshot_.object);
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
