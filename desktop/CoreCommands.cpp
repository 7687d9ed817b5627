/*
 * Turns script lines into actions in two stages: a command's prepare function checks its words,
 * and the ScriptAction it returns later runs against a ScriptContext. Malformed numbers and
 * unknown words raise ScriptError in the first stage, while an object that is not in the scene
 * raises it in the second. The ScriptPlan carries the frame rate from line to line, so lines have
 * to be prepared in script order. Actions here pass time through StepFrames, which looks for a
 * stop request before each frame. MakeCommandTable joins these commands with the groups registered
 * elsewhere.
 */
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/SceneIndex.h"
#include "catalogue/StoriesList.h"
#include "desktop/FixWait.h"
#include "desktop/ScriptCommands.h"
#include "desktop/StopRequest.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/FileSystem.h"
#include "platform/NumberText.h"
#include "platform/Permissions.h"
#include "platform/PlatformError.h"
#include "platform/ScreenService.h"
#include "platform/TextLabel.h"
#include "scenes/SceneReport.h"

namespace wf::host {

ScriptContext::ScriptContext(DeviceHost& host, Transcript& transcript)
    : host_(host),
      transcript_(transcript),
      wall_(WallClock::System()),
      stopRequested_(&StopRequest::Requested) {}

// An empty stop test counts as no request. The exception unwinds the running action, so the rest
// of its frames are not stepped.
void ScriptContext::ThrowIfStopped() const {
    if (stopRequested_ && stopRequested_()) {
        throw ScriptStopped(fmt::format("stopped by {}", StopRequest::SignalName()));
    }
}

// Runs nothing for a count of zero. The stop test sits inside the loop so that a long run can end
// between two frames instead of after the last one.
void ScriptContext::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        ThrowIfStopped();
        // A background scene load reads on a worker thread, one step a frame; waiting for
        // its step before each frame keeps a run's transcript (loading bar included) the
        // same from run to run. Without worker threads the frame itself reads, and there
        // is nothing to wait for.
        GetEngine().SetSteppedLoading(true);
        if (const auto& load = GetEngine().PendingSceneLoad();
            load && GetEngine().BackgroundThreads() && !load->ReadingDone()) {
            load->WaitForReading();
        }
        GetEngine().Step(FrameSeconds());
        // Called after each frame and not once at the end, so that a location problem is reported
        // close to the frame in which it came up.
        host_.ReportLocationProblems();
    }
}

// Rounds to the nearest whole frame: 2.5 s at 30 fps gives 75 frames, and 0.01 s gives 0.3, which
// rounds to none.
int FramesFor(double seconds, double fps) {
    // Divided by the frame's length, as the frames are stepped, so that a duration
    // rounds to the same count it always has.
    const double frames = std::round(seconds / (1.0 / fps));
    // Written as "not inside the range" so that a NaN is refused as well. It has to come before
    // the cast, since converting a double that does not fit an int is undefined.
    if (!(frames >= 0.0 && frames <= ScriptContext::kMaxFrames)) {
        throw ScriptError(fmt::format("{} s at {} fps would be more than {} frames", seconds, fps,
                                      ScriptContext::kMaxFrames));
    }
    return static_cast<int>(frames);
}

// Never answers null: a path that leads nowhere throws. The lookup can also change the scene,
// because it may scroll a stories list to reach a card.
SceneObject& ScriptContext::RequireObject(const std::string& path) {
    if (SceneObject* object = GetEngine().FindObject(path)) {
        return *object;
    }
    // A card of a stories list far from the screen exists once it is scrolled into view:
    // "LIST/ID/…" brings the row of story ID there, as a finger would.
    for (size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        // Prefixes are tried from the shortest. For "Canvas/List/s1/Title" that is "Canvas", then
        // "Canvas/List"; if the latter holds a StoriesList, the id is "s1".
        SceneObject* list = GetEngine().FindObject(path.substr(0, slash));
        auto* stories = list != nullptr ? list->GetComponent<StoriesList>() : nullptr;
        if (stories == nullptr) {
            continue;
        }
        const size_t end = path.find('/', slash + 1);
        // When the id is the last part of the path, npos is passed on as the length and substr
        // takes all that is left.
        const std::string id =
            path.substr(slash + 1, end == std::string::npos ? end : end - slash - 1);
        // A row at or past RowCount means the list has no such story, and the search then ends in
        // the error below.
        if (const size_t row = stories->RowOf(id); row < stories->RowCount()) {
            stories->ShowRow(row);
            // The whole path is looked up afresh, because the row's objects may exist only since
            // ShowRow. A wrong part after the id still ends in the error.
            if (SceneObject* object = GetEngine().FindObject(path)) {
                return *object;
            }
        }
        // Only the first list along the path is asked; longer prefixes lie inside its rows.
        break;
    }
    throw ScriptError("no object \"" + path + "\" in the scene \"" +
                      GetEngine().CurrentSceneName() + "\"");
}

// A command whose name is already in the table replaces the earlier one.
void CommandTable::Add(Command command) {
    const std::string name = command.name;
    commands_[name] = std::move(command);
}

// For commands that have nothing to check ahead of the run. The words are copied into the action,
// since it runs after the prepare call has returned, and whatever goes wrong in `run` shows only
// when the line is reached.
PrepareLine WithWords(std::function<void(ScriptContext&, const CommandArgs&)> run) {
    return [run = std::move(run)](const CommandArgs& words, ScriptPlan&) -> ScriptAction {
        return [run, words](ScriptContext& ctx) { run(ctx, words); };
    };
}

Command ObjectDump(std::string name, std::string usage, std::string help,
                   std::function<Json(SceneObject&)> read) {
    // The lambda takes its own copy of the name, because the name itself is moved into the Command
    // below.
    PrepareLine prepare =
        WithWords([name, read = std::move(read)](ScriptContext& ctx, const CommandArgs& a) {
            ctx.Out().Dump(name, a[0], read(ctx.RequireObject(a[0])));
        });
    // The two numbers are the fewest and the most words the command takes; the action reads a[0]
    // without a test of its own on the strength of them.
    return {std::move(name), std::move(usage), std::move(help), 1, 1, std::move(prepare)};
}

// Answers null for an unknown name. The pointer leads into the table, so it must not be used once
// the table is gone.
const Command* CommandTable::Find(const std::string& name) const {
    const auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

Json FloatValue(float value) {
    return report::FloatValue(value);
}

// The whole text has to be a number: "12x" is refused because reading stops before the x. The
// result can be infinite, so each caller must test its range before using the value.
double ParseNumber(const std::string& text, const std::string& what) {
    double value = 0.0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = ParseFloat(text.data(), end, value);
    // Digits beyond a double's range read as infinity of their sign, which every caller's
    // range refuses as it refuses any number too large; "inf" and "nan" are no numbers.
    const bool beyond = ec == std::errc::result_out_of_range;
    if ((ec != std::errc() && !beyond) || ptr != end || (!beyond && !std::isfinite(value))) {
        throw ScriptError(what + " must be a number, not \"" + text + "\"");
    }
    return value;
}

// Both ends are allowed. Infinity fails one of the two comparisons; a NaN would pass both, and it
// is ParseNumber that keeps it out.
double ParseNumberIn(const std::string& text, const std::string& what, double low, double high,
                     const std::string& unit) {
    const double value = ParseNumber(text, what);
    if (value < low || value > high) {
        throw ScriptError(fmt::format("{} must be from {} to {}{}", what, low, high, unit));
    }
    return value;
}

// from_chars takes neither a leading plus sign nor spaces, so "+5" is refused, and so is "3.5",
// where reading stops at the point.
int ParseInt(const std::string& text, const std::string& what) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The test of ptr keeps the two errors apart: "99999999999" becomes the largest int, while
    // "99999999999x" is still reported as no whole number.
    if (ec == std::errc::result_out_of_range && ptr == end) {
        // Too many digits for an int: the nearest int, which every caller's range refuses.
        return text.front() == '-' ? std::numeric_limits<int>::min()
                                   : std::numeric_limits<int>::max();
    }
    if (ec != std::errc() || ptr != end) {
        throw ScriptError(what + " must be a whole number, not \"" + text + "\"");
    }
    return value;
}

namespace {

// A file name inside the cache folder; scripts may not reach outside it.
const std::string& CacheName(const std::string& name) {
    // Two dots are refused wherever they stand, so "a..b" fails too, while a name with a folder in
    // it such as "sub/a.txt" passes. The commands call this while preparing, before any file is
    // touched.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) {
        throw ScriptError("\"" + name + "\" is not a file name inside the cache folder");
    }
    return name;
}

// Joined only when the line runs, because the cache path comes from the host. The name must have
// gone through CacheName first.
std::string CacheFile(ScriptContext& ctx, const std::string& name) {
    return ctx.Host().Files().CachePath() + "/" + name;
}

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

SimulatedPermissions::State ParsePermission(const std::string& text) {
    using State = SimulatedPermissions::State;
    if (text == "granted")
        return State::Granted;
    if (text == "missing")
        return State::Missing;
    if (text == "refused")
        return State::Refused;
    throw ScriptError("camera-permission must be granted, missing or refused");
}

// Shared by `start` and `restart`. The engine is fetched here, after any restart, so no reference
// from before it is carried over.
void StartApp(ScriptContext& ctx) {
    ctx.GetEngine().LoadScene(kStartSceneIndex);
    ctx.StepFrames(1);
}

constexpr const char* kLocationUsage =
    "location on|off | delay S | outcome running|failed|stopped|initializing | at LAT LON | "
    "gpsd [HOST:PORT] | track FILE | simulated | wait-fix [SECONDS]";

// The longest a script may wait for a real fix, and the wait without a number.
constexpr double kDefaultFixWait = 10.0;
constexpr double kMinFixWait = 0.1;
constexpr double kMaxFixWait = 120.0;

// `location wait-fix`: a real source (gpsd) is waited for in real time, since frames run
// far faster than the world outside; a track has its fix from its first point, and the
// simulated service comes up on game time as the script sets it, so neither waits.
void WaitFix(ScriptContext& ctx, double limit) {
    // The kind of source is told from the service the engine uses at this moment, so earlier
    // `location` lines of the script decide which branch runs.
    LocationService& source = ctx.GetEngine().Location();
    if (dynamic_cast<SimulatedLocation*>(&source) != nullptr) {
        ctx.Out().Note(
            "location wait-fix: the simulated location does not wait (it comes up on game time "
            "as the script sets it)");
        return;
    }
    if (const auto* track = dynamic_cast<TrackLocation*>(&source)) {
        const LocationReading at = track->LastReading();
        ctx.Out().Note(fmt::format("location wait-fix: the track {} has a fix at {}, {}",
                                   track->GetTrack().file, at.latitude, at.longitude));
        return;
    }
    // The cast only serves to find a name for the notes. A service of another kind is waited for
    // in the same way, under the general name.
    const auto* gpsd = dynamic_cast<GpsdLocation*>(&source);
    const std::string name = gpsd != nullptr ? gpsd->Describe() : "the location service";
    // No frame is stepped during this wait. The stop test is handed over so that the wait can end
    // early, which comes back as End::Stopped.
    const FixWait wait = WaitForFirstFix(source, limit, ctx.Wall(), ctx.StopRequested());
    // What gpsd said while the frames stood still goes in before the outcome.
    ctx.Host().ReportLocationProblems();
    switch (wait.end) {
        case FixWait::End::Fix:
            ctx.Out().Note(fmt::format("location wait-fix: {} has a fix at {}, {}", name,
                                       wait.reading.latitude, wait.reading.longitude));
            break;
        case FixWait::End::Failed:
            ctx.Out().Note(fmt::format(
                "location wait-fix: {} failed before a fix; the app goes on without one", name));
            break;
        case FixWait::End::TimedOut:
            ctx.Out().Note(
                fmt::format("location wait-fix: no fix from {} within {} s; the app goes on "
                            "without one",
                            name, limit));
            break;
        case FixWait::End::Stopped:
            // Asks the stop test again, which throws while the request stands, so a stop during
            // the wait ends the action with the same ScriptStopped as one between frames.
            ctx.ThrowIfStopped();
            break;
    }
}

// The `location` line: each form's words checked and its values parsed here.
ScriptAction PrepareLocation(const CommandArgs& a, ScriptPlan&) {
    // Each form tests its word and the number of words together. A known word with the wrong
    // count, such as "delay" alone, therefore falls through to the usage error at the end, while a
    // bad value gets a message of its own.
    const std::string& what = a[0];
    const size_t n = a.size();
    if (what == "gpsd" && n <= 2) {
        const std::string endpoint = n == 2 ? a[1] : "";
        try {
            // Called only for its check; the result is dropped and the text is kept for UseGpsd.
            // The exception is turned into a ScriptError so that a bad endpoint is reported like
            // any other bad word.
            GpsdLocation::ParseEndpoint(endpoint);
        } catch (const PlatformError& e) {
            throw ScriptError(e.what());
        }
        return [endpoint](ScriptContext& ctx) { ctx.Host().UseGpsd(endpoint); };
    }
    if (what == "track" && n == 2) {
        // The path is only carried along here; UseTrack receives it when the line runs, so a
        // problem with the file does not show during preparation.
        return [path = a[1]](ScriptContext& ctx) { ctx.Host().UseTrack(path); };
    }
    if (what == "simulated" && n == 1) {
        return [](ScriptContext& ctx) { ctx.Host().UseSimulatedLocation(); };
    }
    if ((what == "on" || what == "off") && n == 1) {
        // The forms on, off, delay, outcome and at set fields of the host's Location() and do not
        // switch the source. After `gpsd` or `track`, it takes `location simulated` to ask for the
        // simulated one again.
        return
            [on = what == "on"](ScriptContext& ctx) { ctx.Host().Location().enabledByUser = on; };
    }
    if (what == "delay" && n == 2) {
        const double delay = ParseNumberIn(a[1], "the start-up delay", 0, 86400, " seconds");
        return [delay](ScriptContext& ctx) { ctx.Host().Location().startupDelaySeconds = delay; };
    }
    if (what == "outcome" && n == 2) {
        return [outcome = ParseOutcome(a[1])](ScriptContext& ctx) {
            ctx.Host().Location().outcome = outcome;
        };
    }
    if (what == "at" && n == 3) {
        const double lat = ParseNumber(a[1], "the latitude");
        const double lon = ParseNumber(a[2], "the longitude");
        // Infinity, from a number with too many digits, is caught by this comparison as well. The
        // message quotes the word as written, not the parsed value.
        if (std::fabs(lat) > 90) {
            throw ScriptError("the latitude must be from -90 to 90, not " + a[1]);
        }
        if (std::fabs(lon) > 180) {
            throw ScriptError("the longitude must be from -180 to 180, not " + a[2]);
        }
        // The range is tested on the doubles, then the values are narrowed. Near 52 degrees
        // neighbouring floats lie about 0.000004 apart, so further digits of the script are lost.
        const LocationReading at{static_cast<float>(lat), static_cast<float>(lon)};
        return [at](ScriptContext& ctx) { ctx.Host().Location().position = at; };
    }
    if (what == "wait-fix" && n <= 2) {
        const double limit =
            n == 2 ? ParseNumberIn(a[1], "the fix wait", kMinFixWait, kMaxFixWait, " seconds")
                   : kDefaultFixWait;
        return [limit](ScriptContext& ctx) { WaitFix(ctx, limit); };
    }
    throw ScriptError(std::string("usage: ") + kLocationUsage);
}

// The run's own commands: headings, the frame rate, starting the app and stepping time.
void AddRunCommands(CommandTable& t) {
    t.Add({"echo", "echo TEXT...", "writes a heading into the transcript", 1, 64,
           WithWords([](ScriptContext& ctx, const CommandArgs& a) {
               std::string text;
               for (const auto& w : a) {
                   // The space goes in only once there is text before it, so the words "a" and "b"
                   // give "a b".
                   text += (text.empty() ? "" : " ") + w;
               }
               ctx.Out().Heading(text);
           })});
    t.Add({"fps", "fps N", "sets the frame rate that frames and seconds step at (default 30)", 1, 1,
           [](const CommandArgs& a, ScriptPlan& plan) -> ScriptAction {
               const double fps = ParseNumber(a[0], "the frame rate");
               if (fps < 1 || fps > 1000) {
                   throw ScriptError("the frame rate must be from 1 to 1000");
               }
               // The rate is stored twice: in the plan at once, for the `seconds` lines prepared
               // after this one, and in the context when the line runs, for the length of a frame.
               // If the two differed, a duration would be counted at one rate and stepped at
               // another. After `fps 60`, `seconds 2` means 120 frames instead of 60.
               plan.fps = fps;
               return [fps](ScriptContext& ctx) { ctx.SetFps(fps); };
           }});
    t.Add({"start", "start", "starts the app: loads the start scene and runs one frame", 0, 0,
           WithWords([](ScriptContext& ctx, const CommandArgs&) { StartApp(ctx); })});
    t.Add({"restart", "restart",
           "ends the app and starts it again on the same phone (files and preferences stay)", 0, 0,
           WithWords([](ScriptContext& ctx, const CommandArgs&) {
               ctx.Host().Restart();
               StartApp(ctx);
           })});
    t.Add({"frames", "frames N", "runs N frames", 1, 1,
           [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               const int n = ParseInt(a[0], "the frame count");
               // ParseInt answers the nearest int for a number with too many digits, and this
               // range is what refuses it. Zero is allowed and runs no frame.
               if (n < 0 || n > ScriptContext::kMaxFrames) {
                   throw ScriptError(fmt::format("the frame count must be from 0 to {}",
                                                 ScriptContext::kMaxFrames));
               }
               return [n](ScriptContext& ctx) { ctx.StepFrames(n); };
           }});
    t.Add({"seconds", "seconds S", "runs frames for S seconds of time", 1, 1,
           [](const CommandArgs& a, ScriptPlan& plan) -> ScriptAction {
               const double s = ParseNumber(a[0], "the duration");
               // Comes before the test for infinity, so a huge negative duration is called
               // negative, not too long.
               if (s < 0) {
                   throw ScriptError("the duration must not be negative");
               }
               if (!std::isfinite(s)) {
                   // Digits beyond a double's range: named as written, not as infinity.
                   throw ScriptError(fmt::format("{} s at {} fps would be more than {} frames",
                                                 a[0], plan.fps, ScriptContext::kMaxFrames));
               }
               // The count is fixed during preparation, at the rate of the last `fps` line above
               // this one, so a duration beyond the frame limit is refused before the line runs.
               const int frames = FramesFor(s, plan.fps);
               return [frames](ScriptContext& ctx) { ctx.StepFrames(frames); };
           }});
}

// The simulated phone's location, compass, clock and cache.
void AddPhoneCommands(CommandTable& t) {
    t.Add({"location", kLocationUsage, "sets the phone's location service", 1, 3, PrepareLocation});
    t.Add({"compass", "compass HEADING",
           "sets the bearing the phone faces, degrees clockwise from true north", 1, 1,
           [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               // The heading is stored as given and not wrapped: -90 stays -90 and does not become
               // 270.
               const auto heading =
                   static_cast<float>(ParseNumberIn(a[0], "the heading", -360, 360, " degrees"));
               return [heading](ScriptContext& ctx) { ctx.Host().Compass().heading = heading; };
           }});
    t.Add({"clock", "clock YYYY-MM-DDTHH:MM:SS[Z|+HH:MM]", "sets the phone's clock", 1, 1,
           [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               // Parsed during preparation and captured by value, so a malformed date is refused
               // before the line runs.
               LocalDateTime when;
               if (!ParseIsoDateTime(a[0], when)) {
                   throw ScriptError("\"" + a[0] +
                                     "\" is not a date and time like 2021-03-05T10:00:00+01:00");
               }
               return [when](ScriptContext& ctx) { ctx.Host().Clock().Set(when); };
           }});
    t.Add({"clear-cache", "clear-cache", "empties the temporary cache folder, as the system may do",
           0, 0, WithWords([](ScriptContext& ctx, const CommandArgs&) {
               ctx.Host().Files().ClearCache();
           })});
}

// Touches on the interface's controls, each followed by one frame.
void AddControlCommands(CommandTable& t) {
    t.Add({"press", "press PATH", "presses the control at PATH and runs one frame", 1, 1,
           WithWords([](ScriptContext& ctx, const CommandArgs& a) {
               auto& button = ctx.RequireComponentOn<Button>(a[0]);
               // The press happens later than this lookup, so the queued input holds a Ref and
               // tests it again in case the button has gone by then.
               Ref<Button> ref(button);
               const std::string path = a[0];
               // The press is queued as input for the engine and the frame stepped below gives it
               // its turn. The lambda holds ctx by reference, so it must not run after this
               // context has ended.
               ctx.GetEngine().QueueInput([ref, path, &ctx] {
                   if (!ref || !ref->Press()) {
                       // A press that is not taken is a note, not an error: the script goes on and
                       // the transcript shows what happened.
                       ctx.Out().Note("press " + path +
                                      ": not taken (the control is hidden or off)");
                   }
               });
               ctx.StepFrames(1);
           })});
    t.Add({"pick", "pick PATH INDEX",
           "picks entry INDEX of the dropdown at PATH and runs one frame", 2, 2,
           [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               // Only the form of the number is checked here. How many entries there are is known
               // once the dropdown is found, so Pick decides, and an index it refuses becomes a
               // note.
               const int index = ParseInt(a[1], "the entry index");
               return [path = a[0], index](ScriptContext& ctx) {
                   Ref<Dropdown> ref(ctx.RequireComponentOn<Dropdown>(path));
                   ctx.GetEngine().QueueInput([ref, index, path, &ctx] {
                       if (!ref || !ref->Pick(index)) {
                           ctx.Out().Note("pick " + path + " " + std::to_string(index) +
                                          ": not taken (hidden, or no such entry)");
                       }
                   });
                   ctx.StepFrames(1);
               };
           }});
}

// Dumps of the scene tree, the cache folder's files, the preferences and the links opened.
void AddDumpCommands(CommandTable& t) {
    t.Add(ObjectDump("shown", "shown PATH",
                     "dumps whether the object at PATH is shown in the hierarchy",
                     [](SceneObject& object) { return Json(object.ShownInHierarchy()); }));
    t.Add({"text", "text PATH", "dumps the text of the label at PATH", 1, 1,
           WithWords([](ScriptContext& ctx, const CommandArgs& a) {
               ctx.Out().Dump("text", a[0], ctx.RequireComponentOn<TextLabel>(a[0]).Text());
           })});
    t.Add({"selected", "selected PATH", "dumps the selected entry of the dropdown at PATH", 1, 1,
           WithWords([](ScriptContext& ctx, const CommandArgs& a) {
               auto& d = ctx.RequireComponentOn<Dropdown>(a[0]);
               Json v = Json::object();
               v["index"] = d.SelectedIndex();
               v["entry"] = d.SelectedText();
               ctx.Out().Dump("selected", a[0], v);
           })});
    t.Add({"children", "children PATH", "dumps the names of the children of the object at PATH", 1,
           1, WithWords([](ScriptContext& ctx, const CommandArgs& a) {
               // Starts as an array so that an object without children dumps an empty list.
               Json names = Json::array();
               for (const auto& child : ctx.RequireObject(a[0]).Children()) {
                   // A destroyed child can still stand in its parent's list, so it is left out by
                   // hand.
                   if (!child->Destroyed()) {
                       names.push_back(child->Name());
                   }
               }
               ctx.Out().Dump("children", a[0], names);
           })});
    t.Add({"file", "file NAME",
           "dumps the text of a file in the cache folder (or that it is absent)", 1, 1,
           [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               // The capture's initialiser runs while the line is prepared, so a name that leads
               // outside the cache folder is refused there and not in mid-run.
               return [name = CacheName(a[0])](ScriptContext& ctx) {
                   const std::string path = CacheFile(ctx, name);
                   auto& files = ctx.Host().Files();
                   // An absent file dumps a default Json, which keeps it apart from a file whose
                   // text is empty.
                   ctx.Out().Dump("file", name,
                                  files.Exists(path) ? Json(files.ReadText(path)) : Json());
               };
           }});
    t.Add({"write-file", "write-file NAME TEXT", "writes TEXT into a file of the cache folder", 2,
           2, [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               return [name = CacheName(a[0]), text = a[1]](ScriptContext& ctx) {
                   ctx.Host().Files().WriteText(CacheFile(ctx, name), text);
               };
           }});
    t.Add({"pref", "pref KEY", "dumps a preference (or that it was never written)", 1, 1,
           WithWords([](ScriptContext& ctx, const CommandArgs& a) {
               auto& prefs = ctx.Host().Prefs();
               // HasKey is asked first so that a key never written does not look like one that
               // holds an empty text.
               ctx.Out().Dump("pref", a[0],
                              prefs.HasKey(a[0]) ? Json(prefs.GetString(a[0])) : Json());
           })});
    t.Add({"links", "links", "dumps the links the app asked the system to open", 0, 0,
           WithWords([](ScriptContext& ctx, const CommandArgs&) {
               // The dump leaves the list as it is, so a second `links` line can show the same
               // links again.
               ctx.Out().Dump("links", "opened", Json(ctx.Host().Links().opened));
           })});
}

// The phone's permissions and state, and the scene shown.
void AddPhoneStateCommands(CommandTable& t) {
    t.Add({"camera-permission", "camera-permission granted|missing|refused",
           "sets the phone's camera permission", 1, 1,
           [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               // An unknown state throws here, during preparation; the action only carries the
               // parsed value.
               return [state = ParsePermission(a[0])](ScriptContext& ctx) {
                   ctx.Host().Permissions().SetState(kCameraPermission, state);
               };
           }});
    t.Add({"device", "device",
           "dumps the phone's camera permission, its requests and the screen's sleep time-out", 0,
           0, WithWords([](ScriptContext& ctx, const CommandArgs&) {
               auto& p = ctx.Host().Permissions();
               Json v = Json::object();
               v["cameraPermission"] =
                   SimulatedPermissions::StateName(p.GetState(kCameraPermission));
               v["cameraRequests"] = p.RequestCount(kCameraPermission);
               const int timeout = ctx.Host().Screen().SleepTimeout();
               // The special value for a screen that stays on is written as a word, so it cannot
               // be mistaken for a length of time.
               v["screenSleep"] =
                   timeout == ScreenService::kNeverSleep ? Json("never") : Json(timeout);
               ctx.Out().Dump("device", "phone", v);
           })});
    t.Add({"scene", "scene", "dumps the name of the current scene", 0, 0,
           WithWords([](ScriptContext& ctx, const CommandArgs&) {
               ctx.Out().Dump("scene", "current", ctx.GetEngine().CurrentSceneName());
           })});
}

}  // namespace

void RegisterCoreCommands(CommandTable& t) {
    AddRunCommands(t);
    AddPhoneCommands(t);
    AddControlCommands(t);
    AddDumpCommands(t);
    AddPhoneStateCommands(t);
}

// Builds a new table on each call. Since Add overwrites, a name registered by two groups would end
// up with the command of the later one, so the order of these calls matters when names clash.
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
