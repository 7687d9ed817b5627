#pragma once

#include <string>

namespace wf::host {

// The built-in run script of `wayfable demo`: the whole walk through the app, from the
// first run to the saved screenshot. Its stage pictures are named relative to the run's
// picture folder.
const std::string& DemoScript();

}  // namespace wf::host
