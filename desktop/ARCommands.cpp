/*
 * Adds script commands that drive touches and the AR engine and that dump scene state. The touch
 * commands parse and check their numbers first and return an action holding only the results, so a
 * bad number is refused before any touch is fed. Running that action passes each touch through
 * TouchFrame, which advances the engine one frame at a time. The dump commands change no touches
 * and write what the report functions gather from the engine.
 */
#include <fmt/format.h>
#include <glm/glm.hpp>

#include "app/SceneIndex.h"
#include "ar/XRSurfaceController.h"
#include "desktop/ScriptCommands.h"
#include "platform/Light.h"
#include "platform/Rotation.h"
#include "scenes/SceneReport.h"

namespace wf::host {

namespace {

using report::Vec3;

// A touch may land off the screen (it then hits nothing), but not so far that the
// float it becomes stops being a number.
constexpr double kTouchReach = 100000;

// Reads two neighbouring words, so the caller must have checked that both a[first] and a[first +
// 1] exist; the argument counts given with tap and drag see to that.
glm::vec2 ScreenPoint(const CommandArgs& a, size_t first) {
    return {
        static_cast<float>(ParseNumberIn(a[first], "x", -kTouchReach, kTouchReach, " pixels")),
        static_cast<float>(ParseNumberIn(a[first + 1], "y", -kTouchReach, kTouchReach, " pixels"))};
}

// Feeds one touch for one frame.
void TouchFrame(ScriptContext& ctx, glm::vec2 position, glm::vec2 delta, TouchPhase phase) {
    // The touch has to be set before the frame steps for that frame to see it, and is cleared
    // afterwards so that it is not left over for later frames.
    ctx.GetEngine().Touches().SetTouches({Touch{0, position, delta, phase}});
    ctx.StepFrames(1);
    ctx.GetEngine().Touches().Clear();
}

}  // namespace

void RegisterARCommands(CommandTable& t) {
    t.Add({"ar", "ar builtin|FILE|off|on",
           "chooses the AR recording the story scene replays (before the story opens), or switches "
           "the AR engine off/on",
           1, 1, WithWords([](ScriptContext& ctx, const CommandArgs& a) {
               // Switching is handled before the scene check, so off and on also work while the
               // story scene is open; only choosing a recording is refused there.
               if (a[0] == "off" || a[0] == "on") {
                   ctx.Host().AR().SetDisabled(a[0] == "off");
                   return;
               }
               if (ctx.GetEngine().CurrentSceneIndex() == kStorySceneIndex) {
                   throw ScriptError("choose the AR recording before the story scene opens");
               }
               ctx.Host().UseARRecording(a[0] == "builtin" ? std::string() : a[0]);
           })});
    t.Add(
        {"tap", "tap X Y",
         "touches the screen at (X, Y) pixels, origin bottom left: began, then ended a frame later",
         2, 2, [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
             return [p = ScreenPoint(a, 0)](ScriptContext& ctx) {
                 TouchFrame(ctx, p, {0, 0}, TouchPhase::Began);
                 TouchFrame(ctx, p, {0, 0}, TouchPhase::Ended);
             };
         }});
    t.Add({"drag", "drag X1 Y1 X2 Y2 [FRAMES]",
           "one finger from (X1, Y1) to (X2, Y2) over FRAMES frames (10 by default), then lifted",
           4, 5, [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               const glm::vec2 from = ScreenPoint(a, 0);
               const glm::vec2 to = ScreenPoint(a, 2);
               const int frames = a.size() == 5 ? ParseInt(a[4], "the frame count") : 10;
               if (frames < 1) {
                   throw ScriptError("a drag needs at least one frame");
               }
               // The limit covers the moving frames alone; the began and ended touches take one
               // frame each besides, so the default drag of 10 runs 12 frames.
               if (frames > ScriptContext::kMaxFrames) {
                   throw ScriptError(
                       fmt::format("a drag may take at most {} frames", ScriptContext::kMaxFrames));
               }
               return [from, to, frames](ScriptContext& ctx) {
                   TouchFrame(ctx, from, {0, 0}, TouchPhase::Began);
                   glm::vec2 last = from;
                   for (int i = 1; i <= frames; ++i) {
                       // The casts keep the division from being done in integers, which would give
                       // 0 until the last step. From (0, 0) to (100, 0) in 10 frames, i = 1 gives
                       // x = 10 and i = 10 gives x = 100, each with a delta of about 10 from the
                       // point before.
                       const glm::vec2 p = from + (to - from) * (static_cast<float>(i) /
                                                                 static_cast<float>(frames));
                       TouchFrame(ctx, p, p - last, TouchPhase::Moved);
                       last = p;
                   }
                   TouchFrame(ctx, to, {0, 0}, TouchPhase::Ended);
               };
           }});
    t.Add(ObjectDump("transform", "transform PATH",
                     "dumps an object's position and Euler angles in the scene",
                     report::Transform));
    t.Add({"ground", "ground",
           "dumps the ground: shown, surface found and taken, and the surface events fired", 0, 0,
           WithWords([](ScriptContext& ctx, const CommandArgs&) {
               // The result is not used: the call is there to demand the component before anything
               // is dumped.
               ctx.RequireComponentOn<XRSurfaceController>("Ground");
               ctx.Out().Dump("ground", "Ground", report::Ground(ctx.GetEngine()));
           })});
    t.Add({"lighting", "lighting",
           "dumps the directional light (intensity, colour temperature, angles) and the ambient "
           "light",
           0, 0, WithWords([](ScriptContext& ctx, const CommandArgs&) {
               ctx.RequireComponentOn<Light>("Directional Light");
               ctx.Out().Dump("lighting", "scene", report::Lighting(ctx.GetEngine()));
           })});
}

}  // namespace wf::host
