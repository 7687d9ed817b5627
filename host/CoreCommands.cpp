/*
 * Carries out the basic commands of a script that drives the app on a simulated phone.
 * RegisterCoreCommands fills a CommandTable with entries that hold a name, usage, help, the least
 * and greatest argument count and a handler. A handler parses its words, throws ScriptError on a
 * bad one, and then sets up the phone, steps the engine or dumps a value into the transcript.
 * Handlers index their arguments directly, so the counts have to be checked before one is run.
 * Time moves through ScriptContext::StepFrames, which the timed commands, the start commands and
 * the simulated input all use.
 */
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "host/ScriptCommands.h"
#include "scenes/SceneReport.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/FileSystem.h"
#include "platform/Permissions.h"
#include "platform/ScreenService.h"
#include "platform/TextLabel.h"
#include "scenes/SceneIndex.h"
#include "platform/NumberText.h"

namespace wf::host {

void ScriptContext::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        // A background scene load reads on a worker thread, one step a frame; waiting for
        // its step before each frame keeps a run's transcript (loading bar included) the
        // same from run to run.
        GetEngine().SetSteppedLoading(true);
        // Asked afresh in each frame, since the step before may have begun or ended a load; with
        // none pending the pointer is null.
        if (const auto& load = GetEngine().PendingSceneLoad(); load && !load->ReadingDone()) {
            load->WaitForReading();
        }
        GetEngine().Step(FrameSeconds());
        // Runs after each step, so a location problem is reported between the frame it came up in
        // and the next one.
        host_.ReportLocationProblems();
    }
}

void ScriptContext::StepSeconds(double seconds) {
    // Time is rounded to whole frames: at 30 fps, 2.5 s gives 75 frames, and 0.01 s gives 0.3,
    // which rounds to none.
    const double frames = std::round(seconds / FrameSeconds());
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well. It
    // must come before the cast to int, which is undefined for a value that does not fit.
    if (!(frames >= 0.0 && frames <= kMaxFrames)) {
        throw ScriptError(fmt::format("{} s at {} fps would be more than {} frames", seconds,
                                      1.0 / FrameSeconds(), kMaxFrames));
    }
    StepFrames(static_cast<int>(frames));
}

// Turns the null of a failed search into a ScriptError that names the scene, so handlers can use
// the result without a test. The reference does not own the object.
SceneObject& ScriptContext::RequireObject(const std::string& path) {
    if (SceneObject* object = GetEngine().FindObject(path)) {
        return *object;
    }
    throw ScriptError("no object \"" + path + "\" in the scene \"" +
                      GetEngine().CurrentSceneName() + "\"");
}

// The name is copied out first, so the key does not depend on a command that is being moved from.
// Adding a name again replaces the earlier command.
void CommandTable::Add(Command command) {
    const std::string name = command.name;
    commands_[name] = std::move(command);
}

// Gives null for an unknown name. The pointer refers into the table, which has to outlive its use.
const Command* CommandTable::Find(const std::string& name) const {
    const auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

Json FloatValue(float value) {
    return report::FloatValue(value);
}

// The whole text must be one finite number. Comparing ptr with end refuses trailing characters, as
// in "30fps", and the isfinite test keeps infinity and NaN away from callers, whose range checks
// such as fps < 1 would let NaN through.
double ParseNumber(const std::string& text, const std::string& what) {
    double value = 0.0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = ParseFloat(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        throw ScriptError(what + " must be a number, not \"" + text + "\"");
    }
    return value;
}

// from_chars takes no leading space or plus sign and stops at a point, so " 5", "+5" and "2.0" are
// refused. A number too large for int, such as 99999999999, comes back as an error in ec and is
// refused too. Negative numbers pass, so callers check the range.
int ParseInt(const std::string& text, const std::string& what) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        throw ScriptError(what + " must be a whole number, not \"" + text + "\"");
    }
    return value;
}

namespace {

// A file name inside the cache folder; scripts may not reach outside it.
std::string CacheFile(ScriptContext& ctx, const std::string& name) {
    // Two points in a row are refused anywhere, even in "a..b". A slash further in is allowed, so
    // "x/y.txt" names a file in a subfolder of the cache.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) {
        throw ScriptError("\"" + name + "\" is not a file name inside the cache folder");
    }
    return ctx.Host().Files().CachePath() + "/" + name;
}

// Matches the lower-case words exactly; another spelling is an error and leaves the outcome as it
// was.
LocationStatus ParseOutcome(const std::string& text) {
    if (text == "running")
        return LocationStatus::Running;
    if (text == "failed")
        return LocationStatus::Failed;
    if (text == "stopped")
        return LocationStatus::Stopped;
    if (text == "initializing")
        return LocationStatus::Initializing;
    throw ScriptError("location outcome must be running, failed, stopped or initializing");
}

// Shared by start and restart, so both hand over to the script after the same single frame.
void StartApp(ScriptContext& ctx) {
    ctx.GetEngine().LoadScene(kStartSceneIndex);
    ctx.StepFrames(1);
}

}  // namespace

void RegisterCoreCommands(CommandTable& t) {
    t.Add({"echo", "echo TEXT...", "writes a heading into the transcript", 1, 64,
           [](ScriptContext& ctx, const CommandArgs& a) {
               std::string text;
               for (const auto& w : a) {
                   // Words are joined with single spaces, however they were spaced in the script.
                   text += (text.empty() ? "" : " ") + w;
               }
               ctx.Out().Heading(text);
           }});
    t.Add({"fps", "fps N", "sets the frame rate that frames and seconds step at (default 30)", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               const double fps = ParseNumber(a[0], "the frame rate");
               // ParseNumber has refused NaN, so two comparisons cover the range. A frame then
               // lasts from 1 s down to 1 ms, and the new rate applies to frames stepped from now
               // on.
               if (fps < 1 || fps > 1000) {
                   throw ScriptError("the frame rate must be from 1 to 1000");
               }
               ctx.SetFps(fps);
           }});
    t.Add({"start", "start", "starts the app: loads the start scene and runs one frame", 0, 0,
           [](ScriptContext& ctx, const CommandArgs&) { StartApp(ctx); }});
    t.Add({"restart", "restart",
           "ends the app and starts it again on the same phone (files and preferences stay)", 0, 0,
           [](ScriptContext& ctx, const CommandArgs&) {
               // Comes before StartApp, which asks the context for the engine anew, so no engine
               // reference from before the restart is used.
               ctx.Host().Restart();
               StartApp(ctx);
           }});
    t.Add(
        {"frames", "frames N", "runs N frames", 1, 1, [](ScriptContext& ctx, const CommandArgs& a) {
             const int n = ParseInt(a[0], "the frame count");
             // 0 is allowed and steps nothing. The upper limit is the one StepSeconds applies, so
             // both ways of passing time are bounded alike.
             if (n < 0 || n > ScriptContext::kMaxFrames) {
                 throw ScriptError(
                     fmt::format("the frame count must be from 0 to {}", ScriptContext::kMaxFrames));
             }
             ctx.StepFrames(n);
         }});
    t.Add({"seconds", "seconds S", "runs frames for S seconds of time", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               const double s = ParseNumber(a[0], "the duration");
               if (s < 0) {
                   throw ScriptError("the duration must not be negative");
               }
               ctx.StepSeconds(s);
           }});
    t.Add({"location",
           "location on|off | delay S | outcome running|failed|stopped|initializing | at LAT LON | "
           "gpsd [HOST:PORT] | track FILE | simulated",
           "sets the phone's location service", 1, 3, [](ScriptContext& ctx, const CommandArgs& a) {
               // Two kinds of setting meet here: gpsd, track and simulated choose through the host
               // where positions come from, while the others write to fields of this location
               // object.
               auto& loc = ctx.Host().Location();
               const std::string& what = a[0];
               // The table allows one to three words for the whole command, so a branch that reads
               // a[1] or a[2] tests the size first. "location at 38.7" therefore matches none and
               // ends in the usage error.
               if (what == "gpsd" && a.size() <= 2) {
                   ctx.Host().UseGpsd(a.size() == 2 ? a[1] : "");
               } else if (what == "track" && a.size() == 2) {
                   ctx.Host().UseTrack(a[1]);
               } else if (what == "simulated" && a.size() == 1) {
                   ctx.Host().UseSimulatedLocation();
               } else if (what == "on" || what == "off") {
                   loc.enabledByUser = what == "on";
               } else if (what == "delay" && a.size() == 2) {
                   const double delay = ParseNumber(a[1], "the start-up delay");
                   // The upper limit is one day, 24 times 3600 seconds.
                   if (delay < 0 || delay > 86400) {
                       throw ScriptError("the start-up delay must be from 0 to 86400 seconds");
                   }
                   loc.startupDelaySeconds = delay;
               } else if (what == "outcome" && a.size() == 2) {
                   loc.outcome = ParseOutcome(a[1]);
               } else if (what == "at" && a.size() == 3) {
                   const double lat = ParseNumber(a[1], "the latitude");
                   const double lon = ParseNumber(a[2], "the longitude");
                   // Both values are checked, as doubles, before the position is assigned, so a
                   // bad longitude does not leave a new latitude behind.
                   if (std::fabs(lat) > 90) {
                       throw ScriptError("the latitude must be from -90 to 90, not " + a[1]);
                   }
                   if (std::fabs(lon) > 180) {
                       throw ScriptError("the longitude must be from -180 to 180, not " + a[2]);
                   }
                   loc.position = {static_cast<float>(lat), static_cast<float>(lon)};
               } else {
                   throw ScriptError(
                       "usage: location on|off | delay S | outcome "
                       "running|failed|stopped|initializing | at LAT LON | gpsd [HOST:PORT] | "
                       "track FILE | simulated");
               }
           }});
    t.Add({"compass", "compass HEADING",
           "sets the bearing the phone faces, degrees clockwise from true north", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               // The heading is stored as given, without wrapping to a full circle: 370 stays 370.
               ctx.Host().Compass().heading = static_cast<float>(ParseNumber(a[0], "the heading"));
           }});
    t.Add({"clock", "clock YYYY-MM-DDTHH:MM:SS[Z|+HH:MM]", "sets the phone's clock", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               LocalDateTime when;
               // The clock is set after the whole text has parsed, so a bad date leaves it
               // unchanged.
               if (!ParseIsoDateTime(a[0], when)) {
                   throw ScriptError("\"" + a[0] +
                                     "\" is not a date and time like 2021-03-05T10:00:00+01:00");
               }
               ctx.Host().Clock().Set(when);
           }});
    t.Add({"clear-cache", "clear-cache", "empties the temporary cache folder, as the system may do",
           0, 0, [](ScriptContext& ctx, const CommandArgs&) { ctx.Host().Files().ClearCache(); }});
    t.Add({"press", "press PATH", "presses the control at PATH and runs one frame", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               // A wrong path fails right here as a script error, before input is queued. A
               // control that exists but does not take the press is just noted, and the script
               // goes on.
               auto& button = ctx.RequireComponentOn<Button>(a[0]);
               // The press runs later, from the input queue, and the button may be destroyed by
               // then. Ref can be tested for that, where a plain reference would dangle.
               Ref<Button> ref(button);
               const std::string path = a[0];
               // The path is copied into the lambda, but ctx is held by reference, so the context
               // must still exist when the input runs. Stepping a frame right after queueing sees
               // to that.
               ctx.GetEngine().QueueInput([ref, path, &ctx] {
                   if (!ref || !ref->Press()) {
                       ctx.Out().Note("press " + path +
                                      ": not taken (the control is hidden or off)");
                   }
               });
               ctx.StepFrames(1);
           }});
    t.Add({"pick", "pick PATH INDEX",
           "picks entry INDEX of the dropdown at PATH and runs one frame", 2, 2,
           [](ScriptContext& ctx, const CommandArgs& a) {
               auto& dropdown = ctx.RequireComponentOn<Dropdown>(a[0]);
               // Just the number's form is checked here. An index without an entry, -1 included,
               // is left to Pick, and a refusal becomes a note as with press.
               const int index = ParseInt(a[1], "the entry index");
               Ref<Dropdown> ref(dropdown);
               const std::string path = a[0];
               ctx.GetEngine().QueueInput([ref, index, path, &ctx] {
                   if (!ref || !ref->Pick(index)) {
                       ctx.Out().Note("pick " + path + " " + std::to_string(index) +
                                      ": not taken (hidden, or no such entry)");
                   }
               });
               ctx.StepFrames(1);
           }});
    t.Add({"shown", "shown PATH", "dumps whether the object at PATH is shown in the hierarchy", 1,
           1, [](ScriptContext& ctx, const CommandArgs& a) {
               ctx.Out().Dump("shown", a[0], ctx.RequireObject(a[0]).ShownInHierarchy());
           }});
    t.Add({"text", "text PATH", "dumps the text of the label at PATH", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               ctx.Out().Dump("text", a[0], ctx.RequireComponentOn<TextLabel>(a[0]).Text());
           }});
    t.Add({"selected", "selected PATH", "dumps the selected entry of the dropdown at PATH", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               auto& d = ctx.RequireComponentOn<Dropdown>(a[0]);
               Json v = Json::object();
               v["index"] = d.SelectedIndex();
               v["entry"] = d.SelectedText();
               ctx.Out().Dump("selected", a[0], v);
           }});
    t.Add({"children", "children PATH", "dumps the names of the children of the object at PATH", 1,
           1, [](ScriptContext& ctx, const CommandArgs& a) {
               Json names = Json::array();
               for (const auto& child : ctx.RequireObject(a[0]).Children()) {
                   // Destroyed children can still be in the list and are left out. Grandchildren
                   // are not visited, and an object without children dumps an empty array.
                   if (!child->Destroyed()) {
                       names.push_back(child->Name());
                   }
               }
               ctx.Out().Dump("children", a[0], names);
           }});
    t.Add(
        {"file", "file NAME", "dumps the text of a file in the cache folder (or that it is absent)",
         1, 1, [](ScriptContext& ctx, const CommandArgs& a) {
             const std::string path = CacheFile(ctx, a[0]);
             auto& files = ctx.Host().Files();
             // An absent file dumps as null, which keeps it apart from an empty file, dumped as
             // "".
             ctx.Out().Dump("file", a[0], files.Exists(path) ? Json(files.ReadText(path)) : Json());
         }});
    t.Add({"write-file", "write-file NAME TEXT", "writes TEXT into a file of the cache folder", 2,
           2, [](ScriptContext& ctx, const CommandArgs& a) {
               ctx.Host().Files().WriteText(CacheFile(ctx, a[0]), a[1]);
           }});
    t.Add({"pref", "pref KEY", "dumps a preference (or that it was never written)", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               auto& prefs = ctx.Host().Prefs();
               // HasKey is asked first so that a key that was not written shows as null and not as
               // whatever text GetString gives for it.
               ctx.Out().Dump("pref", a[0],
                              prefs.HasKey(a[0]) ? Json(prefs.GetString(a[0])) : Json());
           }});
    t.Add({"links", "links", "dumps the links the app asked the system to open", 0, 0,
           [](ScriptContext& ctx, const CommandArgs&) {
               // Dumps the full list so far and does not clear it, so a later links command shows
               // the earlier links again.
               ctx.Out().Dump("links", "opened", Json(ctx.Host().Links().opened));
           }});
    t.Add({"camera-permission", "camera-permission granted|missing|refused",
           "sets the phone's camera permission", 1, 1,
           [](ScriptContext& ctx, const CommandArgs& a) {
               using State = SimulatedPermissions::State;
               // The last arm throws instead of giving a value, which C++ allows in a conditional
               // expression, so an unknown word never reaches SetState.
               const State state =
                   a[0] == "granted"   ? State::Granted
                   : a[0] == "missing" ? State::Missing
                   : a[0] == "refused"
                       ? State::Refused
                       : throw ScriptError("camera-permission must be granted, missing or refused");
               ctx.Host().Permissions().SetState(kCameraPermission, state);
           }});
    t.Add({"device", "device",
           "dumps the phone's camera permission, its requests and the screen's sleep time-out", 0,
           0, [](ScriptContext& ctx, const CommandArgs&) {
               auto& p = ctx.Host().Permissions();
               Json v = Json::object();
               v["cameraPermission"] =
                   SimulatedPermissions::StateName(p.GetState(kCameraPermission));
               v["cameraRequests"] = p.RequestCount(kCameraPermission);
               const int timeout = ctx.Host().Screen().SleepTimeout();
               // Both arms are wrapped in Json because a conditional needs one type, and here one
               // is text and the other a number.
               v["screenSleep"] =
                   timeout == ScreenService::kNeverSleep ? Json("never") : Json(timeout);
               ctx.Out().Dump("device", "phone", v);
           }});
    t.Add({"scene", "scene", "dumps the name of the current scene", 0, 0,
           [](ScriptContext& ctx, const CommandArgs&) {
               ctx.Out().Dump("scene", "current", ctx.GetEngine().CurrentSceneName());
           }});
}

// Builds a complete table from the five groups of commands. Because Add replaces by name, a later
// group would override a core command of the same name, so the order of these calls matters if
// names ever meet.
CommandTable MakeCommandTable() {
    CommandTable table;
    RegisterCoreCommands(table);
    RegisterRenderCommands(table);
    RegisterStoryCommands(table);
    RegisterARCommands(table);
    RegisterPlaybackCommands(table);
    return table;
}

}  // namespace wf::host
