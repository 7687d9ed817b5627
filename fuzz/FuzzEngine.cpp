#include "fuzz/FuzzEngine.h"

namespace wf::fuzz {

FuzzEngine::FuzzEngine(const std::string& cacheFolder) : files_(cacheFolder) {
    engine_ = std::make_unique<Engine>(device_.MakeServices(&files_, &prefs_));
    engine_->GetServices().audio = &audio_;
}

FuzzEngine::~FuzzEngine() {
    // The engine's components still reach the services while they are destroyed.
    engine_.reset();
}

void FuzzEngine::Press(std::function<void()> action) {
    engine_->QueueInput(std::move(action));
    engine_->Step(1.0 / 30.0);
}

void FuzzEngine::StepFrames(int frames, double seconds) {
    for (int i = 0; i < frames; ++i) {
        engine_->Step(seconds);
    }
}

}  // namespace wf::fuzz
