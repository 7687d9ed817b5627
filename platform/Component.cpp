/*
 * Passes a component's own switch, its sequences and its removal on to the engine of its owner's
 * scene. In a live scene the engine runs the hooks from inside these calls or at the end of the
 * frame; outside one, only the component's own state and its owner's list change.
 */
#include "platform/Component.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace wf {

Engine& Component::GetEngine() const {
    if (owner_ == nullptr || owner_->engine_ == nullptr) {
        throw PlatformError(TypeName() + " is not in a live scene");
    }
    return *owner_->engine_;
}

bool Component::HasEngine() const {
    return owner_ != nullptr && owner_->engine_ != nullptr;
}

void Component::MarkChanged(bool changed) const {
    if (changed && HasEngine()) {
        owner_->engine_->MarkPictureChanged();
    }
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    // Stored before the engine is told, so a hook that calls SetEnabled again compares with the
    // new value.
    enabled_ = enabled;
    if (!HasEngine()) {
        return;
    }
    // On a hidden object, enabling gives want = false with active_ already false, so no hook runs.
    const bool want = enabled_ && owner_->ShownInHierarchy() && !destroyQueued_;
    if (want && !active_) {
        owner_->engine_->Activate(*this);
    } else if (!want && active_) {
        owner_->engine_->Deactivate(*this);
    }
}

SequenceId Component::StartSequence(Sequence sequence) {
    Engine& engine = GetEngine();
    if (!active_) {
        throw PlatformError("A sequence of " + TypeName() +
                            " could not start: the component is not active (object \"" +
                            owner_->Path() + "\")");
    }
    // Ids of sequences that ended by themselves stay listed until this sweep.
    std::erase_if(sequences_, [&](SequenceId id) { return !engine.Sequences().IsRunning(id); });
    // Remember the id before the first run: the sequence may stop its own component.
    const SequenceId id =
        engine.Sequences().Start(std::move(sequence), engine.GetTime().time, TypeName());
    if (engine.Sequences().IsRunning(id)) {
        sequences_.push_back(id);
    }
    return id;
}

void Component::StopSequence(SequenceId id) {
    if (HasEngine()) {
        GetEngine().Sequences().Stop(id);
    }
}

void Component::StopAllSequences() {
    if (HasEngine()) {
        auto& scheduler = GetEngine().Sequences();
        // Emptied first, so the loop walks its own list whatever Stop sets off.
        const auto ids = std::exchange(sequences_, {});
        for (const SequenceId id : ids) {
            scheduler.Stop(id);
        }
    }
    sequences_.clear();
}

bool Component::IsSequenceRunning(SequenceId id) const {
    return HasEngine() && GetEngine().Sequences().IsRunning(id);
}

void Component::Destroy() {
    if (destroyQueued_) {
        return;
    }
    // From here SetEnabled cannot activate the component, and the engine skips its OnStart and
    // OnUpdate, though active_ holds until the queue is flushed.
    destroyQueued_ = true;
    if (HasEngine()) {
        owner_->engine_->QueueDestroy(shared_from_this());
        return;
    }
    if (owner_ != nullptr) {
        // The owner's reference may be the last one; this keeps the component alive until the call
        // returns.
        auto keep = shared_from_this();
        owner_->RemoveComponent(*this);
    }
}

std::string Component::TypeName() const {
    // typeid of the dereferenced object gives the most derived class, not Component.
    return TypeNameOf(typeid(*this));
}

}  // namespace wf
