#include "playback/AutoSetDesactive.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "platform/Engine.h"

namespace wf {

void AutoSetDesactive::OnStart() {
    StartSequence(LoadWithProgress());
}

Sequence AutoSetDesactive::LoadWithProgress() {
    Engine& engine = GetEngine();
    const std::shared_ptr<SceneLoad> load = engine.LoadSceneInBackground(sceneIndex);
    load->SetAllowActivation(true);
    engine.GetLog().Info(fmt::format("{}", load->Progress()));
    // A load that another scene change abandoned will never be done; stop watching it.
    while (!load->IsDone() && !load->Abandoned()) {
        const float progress = load->Progress();
        progressBar->SetFillAmount(std::clamp(progress / 0.9f, 0.0f, 1.0f));
        engine.GetLog().Info(fmt::format("{}", progress));
        co_await NextFrame();
    }
}

}  // namespace wf
