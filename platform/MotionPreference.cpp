/*
 * Looks the service up on each call; the null test must come before ReduceMotion().
 */
#include "platform/MotionPreference.h"

#include "platform/Engine.h"

namespace wf {

bool MotionPreference::Reduced(const Engine& engine) {
    const auto* preference = engine.FindService<MotionPreference>();
    return preference != nullptr && preference->ReduceMotion();
}

}  // namespace wf
