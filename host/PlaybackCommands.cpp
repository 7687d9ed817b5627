/*
 * Adds four script commands that report what the app is playing, showing or has saved. Each
 * handler looks its objects up when the command runs, gathers their state into a Json value and
 * passes it to the context's output under a kind and a label. Nothing is kept between calls, so a
 * dump shows the scene as it stands at that point of the script.
 */
#include <filesystem>

#include "host/ScriptCommands.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/LipSync.h"
#include "platform/TextLabel.h"

namespace wf::host {

namespace {

// Gives a null Json when the object or its label is missing, so a scene without that box is a
// result and not an error. The text is reported even while the box is hidden; "shown" tells the
// two cases apart.
Json LabelState(ScriptContext& ctx, const char* path) {
    SceneObject* o = ctx.GetEngine().FindObject(path);
    TextLabel* label = o != nullptr ? o->GetComponent<TextLabel>() : nullptr;
    if (label == nullptr) {
        return Json();
    }
    Json v = Json::object();
    v["shown"] = o->ShownInHierarchy();
    v["text"] = label->Text();
    return v;
}

}  // namespace

void RegisterPlaybackCommands(CommandTable& t) {
    t.Add({"subtitles", "subtitles",
           "dumps the subtitle boxes: the character's, the tour runner's and the timeline's", 0, 0,
           [](ScriptContext& ctx, const CommandArgs&) {
               Json v = Json::object();
               v["character"] = LabelState(ctx, "Canvas/Subtitles");
               v["tour"] = LabelState(ctx, "Canvas/Tour/Box");
               v["timeline"] = LabelState(ctx, "Canvas/TimelineSubtitle");
               ctx.Out().Dump("subtitles", "boxes", v);
           }});
    t.Add({"audio", "audio",
           "dumps the audio sources that are playing: object, clip and play position", 0, 0,
           [](ScriptContext& ctx, const CommandArgs&) {
               Json list = Json::array();
               for (AudioSource* source : ctx.GetEngine().FindAll<AudioSource>(true)) {
                   // Silent sources are left out, so the dump is an empty array when nothing
                   // plays.
                   if (!source->IsPlaying()) {
                       continue;
                   }
                   Json s = Json::object();
                   s["object"] = source->Owner().Path();
                   // A source may play without a clip object; its name is then empty.
                   s["clip"] = source->clip ? source->clip->name : "";
                   s["position"] = FloatValue(static_cast<float>(source->PlayPosition()));
                   list.push_back(s);
               }
               ctx.Out().Dump("audio", "playing", list);
           }});
    t.Add({"animator", "animator PATH",
           "dumps an animator's state, the triggers it was fired and the mouth's opening", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               auto& animator = ctx.RequireComponentOn<Animator>(a[0]);
               Json v = Json::object();
               v["state"] = animator.CurrentState();
               Json fired = Json::array();
               for (const auto& f : animator.Fired()) {
                   fired.push_back(f.name);
               }
               v["fired"] = fired;
               // The "mouth" key appears only when a LipSync sits on the same object as the
               // animator, so its absence differs from a closed mouth.
               if (auto* lip = ctx.RequireObject(a[0]).GetComponent<LipSync>()) {
                   v["mouth"] = FloatValue(lip->Opening());
               }
               ctx.Out().Dump("animator", a[0], v);
           }});
    t.Add({"gallery", "gallery",
           "dumps the names of the pictures in the gallery album \"Way Fable\"", 0, 0,
           [](ScriptContext& ctx, const CommandArgs&) {
               // The gallery names the album's folder and the host's file store lists it, so the
               // dump reflects stored files and not a count kept by the app.
               const std::string folder = ctx.Host().Gallery().AlbumFolder("Way Fable");
               ctx.Out().Dump("gallery", "DCIM/Way Fable", Json(ctx.Host().Files().List(folder)));
           }});
}

}  // namespace wf::host
