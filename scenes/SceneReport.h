#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Json.h"

namespace wf {

class Engine;
class SceneObject;

// What the app shows, as JSON values: the run scripts' dumps and the web page's test hooks
// both report through these, so a transcript and a browser test read the same thing.
namespace report {

// A single-precision value as the shortest decimal that reads back as the same float
// ("-1.2", not "-1.2000000476837158"); -0 is written as 0; not finite is null.
Json FloatValue(float value);
Json Vec3(const glm::vec3& v);

// An object's position and Euler angles in the scene, and whether it is shown.
Json Transform(SceneObject& object);

// The cards of a stories list in the order they are shown (for a list of rows, those that
// have a card now).
std::vector<SceneObject*> StoryCards(SceneObject& list);
// Card() of every row of a stories list, in order. A row far from the screen has no card:
// it is brought into view to be read, and the list is scrolled back afterwards.
Json Cards(SceneObject& list);
// A card: id, story and character name, distance text, out-of-reach overlay, directions.
Json Card(SceneObject& card);
// The loading screen: shown, bar width, percentage text.
Json Loading(Engine& engine);
// The story scene: its shown characters and its own card.
Json Story(Engine& engine);
// The ground: shown, surface found, position, the surface events fired; null without one.
Json Ground(Engine& engine);
// The directional light and the ambient light; null without a directional light.
Json Lighting(Engine& engine);
// The subtitle boxes: the character's, the tour runner's and the timeline's.
Json Subtitles(Engine& engine);
// The audio sources playing: object, clip, play position.
Json Audio(Engine& engine);

}  // namespace report
}  // namespace wf
