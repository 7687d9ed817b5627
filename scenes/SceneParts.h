#pragma once

#include "platform/Engine.h"

namespace wf {

class StoryContent;

// The scenes are assembled from parts, one per subsystem, each in its own file.
// Every part finds the objects it builds on by name under the scene root.

// Start scene ("Canvas" exists under the root when these run).
void AddFirstRun(Engine& engine, SceneObject& root);     // StartSceneFirstRun.cpp
void AddStoriesList(Engine& engine, SceneObject& root);  // StartSceneStories.cpp
void AddKeepOffline(Engine& engine, SceneObject& root);  // StartSceneOffline.cpp, laid out

// Story scene ("AR Session" tagged "XRController", "Main Camera" tagged "MainCamera",
// "Directional Light" and "Canvas" exist under the root when these run). The characters'
// parts build on what the scene read from the content.
void AddStorySelection(Engine& engine, SceneObject& root,
                       const StoryContent& content);  // StorySceneSelection.cpp
void AddPlayback(Engine& engine, SceneObject& root,
                 const StoryContent& content);                // StoryScenePlayback.cpp
void AddAugmentedReality(Engine& engine, SceneObject& root);  // StorySceneAR.cpp
void AddSunlight(Engine& engine, SceneObject& root);          // StorySceneSun.cpp

// Each scene's address for the host ("Address", ScreenAddress), added after the scene's
// layout: the start scene's with its notices, the story scene's with the card's share
// control where the host can share.
void AddStartAddress(Engine& engine, SceneObject& root);  // SceneAddresses.cpp
void AddStoryAddress(Engine& engine, SceneObject& root);  // SceneAddresses.cpp

}  // namespace wf
