/*
 * Registers two commands that deal with the phone's picture: one sets its pixel size, the other
 * saves what it shows as a PNG. Each prepare function checks and converts its words while the
 * script is still being checked, then returns an action holding only the finished values. What
 * depends on the machine, such as drawing and writing, is left to the action and fails with a
 * ScriptError when the line runs.
 */
#include <algorithm>
#include <filesystem>

#include <glm/glm.hpp>

#include "backends/RenderImage.h"
#include "desktop/devices/RenderOnDemand.h"
#include "desktop/ScriptCommands.h"

namespace wf::host {

namespace {

// A PNG path relative to the folder the command runs in; scripts may not write elsewhere.
std::string PngPath(const std::string& name) {
    // "shots/a.png" passes. "a/../b.png" is refused although it stays inside the folder, because
    // any ".." part counts, and "a.PNG" is refused because the extension is compared exactly.
    const std::filesystem::path path(name);
    const bool climbs =
        std::any_of(path.begin(), path.end(), [](const auto& part) { return part == ".."; });
    if (name.empty() || path.is_absolute() || climbs || path.extension() != ".png") {
        throw ScriptError("\"" + name +
                          "\" must be a relative path ending in .png, without \"..\"");
    }
    return name;
}

}  // namespace

void RegisterRenderCommands(CommandTable& t) {
    t.Add({"screen", "screen W H",
           "sets the phone's screen size in pixels (720 1280 by default) until the app restarts", 2,
           2, [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               const int w = ParseInt(a[0], "the screen width");
               const int h = ParseInt(a[1], "the screen height");
               if (w < 64 || h < 64 || w > 8192 || h > 8192) {
                   throw ScriptError("the screen must be 64 to 8192 pixels on each side");
               }
               // Captured by value, since the words it came from are gone by the time the action
               // runs.
               const glm::vec2 size{static_cast<float>(w), static_cast<float>(h)};
               return [size](ScriptContext& ctx) { ctx.GetEngine().Touches().screenSize = size; };
           }});
    t.Add({"screenshot", "screenshot FILE.png",
           "draws the screen as it stands (no frame is run) and saves it as a PNG", 1, 1,
           [](const CommandArgs& a, ScriptPlan&) -> ScriptAction {
               return [name = PngPath(a[0])](ScriptContext& ctx) {
                   // Relative to the run's picture folder (the demo's output folder; by
                   // default the folder the command runs in).
                   const std::string path =
                       ctx.PictureFolder().empty()
                           ? name
                           : (std::filesystem::path(ctx.PictureFolder()) / name).string();
                   // The frame is drawn before any folder is made, so a machine that cannot draw
                   // leaves no empty folder behind.
                   RenderOnDemand& render = ctx.Host().Render();
                   const PicturePtr frame = render.CaptureFrame();
                   if (!frame) {
                       throw ScriptError("cannot draw on this machine: " + render.Problem());
                   }
                   const auto parent = std::filesystem::path(path).parent_path();
                   // A bare "a.png" with no picture folder has an empty parent, and there is
                   // nothing to create.
                   if (!parent.empty()) {
                       std::filesystem::create_directories(parent);
                   }
                   try {
                       RenderImage::WritePng(*frame, path);
                   } catch (const std::exception& e) {
                       throw ScriptError(e.what());
                   }
                   Json v = Json::object();
                   v["width"] = frame->width;
                   v["height"] = frame->height;
                   ctx.Out().Dump("screenshot", path, v);
               };
           }});
}

}  // namespace wf::host
