#pragma once

#include "platform/Engine.h"

namespace wf {

// Where the scenes' interface elements sit on a portrait phone screen: UiRects added to
// the objects the scene parts built, found by name. They run after the parts; an object a
// part does not build is skipped, and objects without a rect are stacked automatically.
void LayOutStartScene(Engine& engine, SceneObject& root);  // StartSceneLayout.cpp
void LayOutStoryScene(Engine& engine, SceneObject& root);  // StorySceneLayout.cpp

}  // namespace wf
