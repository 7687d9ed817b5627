#pragma once

#include <string>
#include <string_view>

namespace wf {
class Log;
}

namespace wf::fuzz {

// A broken promise of the code under test. The message goes to stderr and the process
// aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void Fault(std::string_view what);
inline void Require(bool holds, std::string_view what) {
    if (!holds) {
        Fault(what);
    }
}

// Every error line of the log must name what it is about (a file, an entry): a line
// without `marker` is a failure that escaped with some library's bare message.
void RequireErrorsName(const Log& log, std::string_view marker);

// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The content folder of the source tree, for seeds and for checks that look up files.
std::string ContentRoot();

}  // namespace wf::fuzz
