/*
 * Steps every timeline player of an engine once a frame and hands the clips under the current time
 * to their behaviours. A player joins the engine's shared system at its start or first Play, and
 * the system holds it only weakly. Play builds the graph, AdvanceFrame then moves the time, and
 * Evaluate calls the behaviours. Two flags carry over to the next frame: freshStart_ holds the
 * time still for it, and seekPending_ marks it as a jump and lets it run even while paused.
 */
#include "platform/TimelinePlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace wf {

namespace {
// The players of one engine, advanced once a frame in the frame-systems phase.
class TimelineSystem {
  public:
    static TimelineSystem& Of(Engine& engine) {
        if (auto* system = engine.FindService<TimelineSystem>()) {
            return *system;
        }
        // The frame-system lambda holds the owning pointer; the service entry gets only a raw one.
        auto system = std::make_shared<TimelineSystem>();
        engine.ProvideService<TimelineSystem>(system.get());
        engine.AddFrameSystem([system](Engine& e) { system->Advance(e); });
        return *system;
    }

    void Add(TimelinePlayer& player) {
        players_.push_back(std::static_pointer_cast<TimelinePlayer>(player.shared_from_this()));
    }

    void Advance(Engine& engine) {
        const double dt = engine.GetTime().deltaTime;
        // A player may add players while it runs; index, don't iterate.
        for (size_t i = 0; i < players_.size(); ++i) {
            // The locked pointer keeps the player alive through its own frame, even if a behaviour
            // drops the last other reference.
            const auto player = players_[i].lock();
            if (player && player->IsActive()) {
                // Its tracks set what they drive directly; while it plays and game time
                // runs, each frame shows something new.
                if (player->IsPlaying() && dt > 0.0) {
                    engine.MarkPictureChanged();
                    engine.RequestFrame();
                }
                // Runs with a dt of 0 too, so a seek is still processed while game time stands
                // still.
                engine.Guard([&] { player->AdvanceFrame(dt); });
            }
        }
        // Dropped only after the loop, so the indices stay valid while players run.
        std::erase_if(players_, [](const std::weak_ptr<TimelinePlayer>& p) { return p.expired(); });
    }

  private:
    std::vector<std::weak_ptr<TimelinePlayer>> players_;
};
}  // namespace

void TimelinePlayer::OnStart() {
    // Add does not look for duplicates; without this flag a player could be advanced twice a
    // frame.
    if (!registered_) {
        registered_ = true;
        TimelineSystem::Of(GetEngine()).Add(*this);
    }
    if (playOnStart) {
        Play();
    }
}

void TimelinePlayer::OnDisable() {
    playing_ = false;
}

void TimelinePlayer::Play() {
    if (!registered_ && HasEngine()) {
        registered_ = true;
        TimelineSystem::Of(GetEngine()).Add(*this);
    }
    bool rewound = false;
    if (!graph_) {
        BuildGraph();
        time_ = 0.0;
        // With None on a 5 second timeline, a pause at 3 resumes at 3, but Play at 5 starts from
        // 0.
        rewound = true;
    } else if (wrapMode == WrapMode::None && time_ >= Duration()) {
        time_ = 0.0;
        rewound = true;
    }
    playing_ = true;
    freshStart_ = true;
    // Keeps a seek that no frame has processed yet.
    seekPending_ = seekPending_ || rewound;
}

void TimelinePlayer::Pause() {
    playing_ = false;
}

void TimelinePlayer::Stop() {
    playing_ = false;
    seekPending_ = false;
    time_ = 0.0;
    graph_.reset();
    // These raw pointers lead into the graph just dropped, so they go with it.
    instances_.clear();
    boundObjects_.clear();
}

void TimelinePlayer::Seek(double seconds) {
    time_ = std::clamp(seconds, 0.0, Duration());
    seekPending_ = true;
    freshStart_ = playing_;
}

TimelineInstance* TimelinePlayer::InstanceOf(size_t track, size_t clip) const {
    if (track >= instances_.size() || clip >= instances_[track].size()) {
        return nullptr;
    }
    return instances_[track][clip];
}

void TimelinePlayer::BuildGraph() {
    Engine& engine = GetEngine();
    graph_ = std::make_unique<TimelineGraph>(TimelineResolver(&engine, &bindings));
    instances_.clear();
    boundObjects_.clear();
    if (!timeline) {
        return;
    }
    for (const auto& track : timeline->tracks) {
        boundObjects_.push_back(graph_->Resolver().ResolveObject(track.binding));
        auto& built = instances_.emplace_back();
        for (const auto& clip : track.clips) {
            TimelineInstance* instance = nullptr;
            // The slot stays nullptr without an asset or when building throws; it is pushed
            // anyway, so that indices match the timeline's clips.
            if (clip.asset) {
                engine.Guard([&] {
                    instance = &clip.asset->CreateInstance(*graph_, Owner());
                    instance->SetDuration(clip.duration);
                });
            }
            built.push_back(instance);
        }
    }
}

void TimelinePlayer::AdvanceFrame(double deltaTime) {
    if (!graph_ || (!playing_ && !seekPending_)) {
        return;
    }
    double moved = 0.0;
    bool looped = false;
    bool reachedEnd = false;
    if (playing_ && !freshStart_) {
        time_ += deltaTime;
        moved = deltaTime;
        const double duration = Duration();
        if (time_ >= duration) {
            if (wrapMode == WrapMode::Loop && duration > 0.0) {
                // Keeps the overshoot: at 9.9 of 10 seconds, a step of 0.3 lands on 0.2.
                time_ = std::fmod(time_, duration);
                looped = true;
            } else {
                time_ = duration;
                reachedEnd = wrapMode == WrapMode::None;
            }
        }
    }
    freshStart_ = false;
    Evaluate(moved, looped);
    // Playing ends only after the last frame has been evaluated at the exact end time.
    if (reachedEnd) {
        playing_ = false;
    }
}

void TimelinePlayer::Evaluate(double deltaTime, bool looped) {
    TimelineBehaviour::FrameInfo info;
    info.deltaTime = deltaTime;
    info.timelineTime = time_;
    info.seekOccurred = seekPending_;
    info.timeLooped = looped;
    // Cleared before the behaviours run, so a Seek made by one of them still flags the next frame.
    seekPending_ = false;
    Engine& engine = GetEngine();
    // With clips at 0 to 2 and 2 to 5, only the second is active at 2, and it stays active at 5.
    const double duration = Duration();
    for (size_t t = 0; t < timeline->tracks.size() && t < instances_.size(); ++t) {
        const auto& clips = timeline->tracks[t].clips;
        for (size_t c = 0; c < clips.size() && c < instances_[t].size(); ++c) {
            TimelineInstance* instance = instances_[t][c];
            const auto& clip = clips[c];
            // A clip is active from its start up to its end; at the very end of the
            // timeline the clips that end there stay active for the held last frame.
            const bool active =
                time_ >= clip.start &&
                (time_ < clip.End() || (time_ >= duration && clip.End() >= duration));
            if (instance == nullptr || instance->Behaviour() == nullptr || !active) {
                continue;
            }
            instance->SetLocalTime(time_ - clip.start);
            engine.Guard(
                [&] { instance->Behaviour()->ProcessFrame(*instance, info, boundObjects_[t]); });
        }
    }
}

}  // namespace wf
