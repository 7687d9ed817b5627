#pragma once

#include <string>

namespace wf::host {

// The built-in run script of `wayfable demo`: the whole walk through the app, from the
// first run to the saved screenshot. Stage pictures go into `pictureFolder` (relative to
// the folder the command runs in).
std::string DemoScript(const std::string& pictureFolder);

}  // namespace wf::host
