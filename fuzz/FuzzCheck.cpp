/*
 * Ends the process at the first broken promise, and scans a log for error entries that lack a
 * marker.
 */
#include "fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Log.h"

namespace wf::fuzz {

void Fault(std::string_view what) {
    // The precision bounds the print, as a view need not end in a NUL.
    std::fprintf(stderr, "\n==wayfable fuzz fault== %.*s\n", static_cast<int>(what.size()),
                 what.data());
    std::fflush(stderr);
    std::abort();
}

void RequireErrorsName(const Log& log, std::string_view marker) {
    for (const LogEntry& entry : log.Entries()) {
        if (entry.level == LogLevel::Error && entry.message.find(marker) == std::string::npos) {
            Fault("an error line does not name \"" + std::string(marker) + "\": " + entry.message);
        }
    }
}

std::string ContentRoot() {
    return WF_CONTENT_DIR;
}

}  // namespace wf::fuzz
