#pragma once

namespace wf {

// Build indices of the app's scenes.
constexpr int kStartSceneIndex = 0;
constexpr int kStorySceneIndex = 1;

}  // namespace wf
