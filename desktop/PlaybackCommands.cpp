/*
 * Adds script commands that dump what the app is playing and showing. Each handler builds its
 * value afresh from the engine or host when the command runs, and passes it to the context's
 * output under the command's own name. Nothing is kept between calls.
 */
#include <filesystem>

#include "desktop/ScriptCommands.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/LipSync.h"
#include "platform/TextLabel.h"
#include "playback/TakeScreenShot.h"
#include "scenes/SceneReport.h"

namespace wf::host {

void RegisterPlaybackCommands(CommandTable& t) {
    t.Add({"subtitles", "subtitles",
           "dumps the subtitle boxes: the character's, the tour runner's and the timeline's", 0, 0,
           WithWords([](ScriptContext& ctx, const CommandArgs&) {
               ctx.Out().Dump("subtitles", "boxes", report::Subtitles(ctx.GetEngine()));
           })});
    t.Add({"audio", "audio",
           "dumps the audio sources that are playing: object, clip and play position", 0, 0,
           WithWords([](ScriptContext& ctx, const CommandArgs&) {
               ctx.Out().Dump("audio", "playing", report::Audio(ctx.GetEngine()));
           })});
    t.Add({"animator", "animator PATH",
           "dumps an animator's state, the triggers it was fired and the mouth's opening", 1, 1,
           WithWords([](ScriptContext& ctx, const CommandArgs& a) {
               auto& animator = ctx.RequireComponentOn<Animator>(a[0]);
               Json v = Json::object();
               v["state"] = animator.CurrentState();
               // Made an array up front, so an animator that was fired no triggers still dumps an
               // empty list.
               Json fired = Json::array();
               // Names go in as Fired() lists them; a repeated one is not merged.
               for (const auto& f : animator.Fired()) {
                   fired.push_back(f.name);
               }
               v["fired"] = fired;
               // Optional, unlike the Animator: without a LipSync on the same object the dump has
               // no "mouth" key.
               if (auto* lip = ctx.RequireObject(a[0]).GetComponent<LipSync>()) {
                   v["mouth"] = FloatValue(lip->Opening());
               }
               ctx.Out().Dump("animator", a[0], v);
           })});
    t.Add({"gallery", "gallery",
           "dumps the names of the pictures in the gallery album \"Way Fable\"", 0, 0,
           WithWords([](ScriptContext& ctx, const CommandArgs&) {
               // This label is fixed text, while the lookup goes by kAlbum; a change of album must
               // be made in both.
               ctx.Out().Dump("gallery", "DCIM/Way Fable",
                              Json(ctx.Host().Gallery().Pictures(TakeScreenShot::kAlbum)));
           })});
}

}  // namespace wf::host
