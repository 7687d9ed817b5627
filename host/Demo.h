#pragma once

#include <string>

namespace wf::host {

// The built-in run script of `wayfable demo`: the whole walk through the app.
const std::string& DemoScript();

}  // namespace wf::host
