#pragma once

namespace wf {

// Build indices of the app's scenes. They live here, below the scenes that register
// their builders under them, because the loading flow (app, catalogue) loads by index.
constexpr int kStartSceneIndex = 0;
constexpr int kStorySceneIndex = 1;

}  // namespace wf
