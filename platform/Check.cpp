/*
 * Routes failed checks to one replaceable handler shared by all threads; the one installed at the
 * start prints the report line and aborts.
 */
#include "platform/Check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace wf {

namespace {

void AbortOnFailure(const CheckFailure& failure) {
    const std::string line = DescribeCheckFailure(failure);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::abort();
}

// Process-wide: a check may fail on any thread (a background load's worker).
std::atomic<CheckHandler> handler{&AbortOnFailure};

}  // namespace

CheckHandler SetCheckHandler(CheckHandler next) {
    // One atomic swap, so no failure can fall between two handlers. Null is replaced before it is
    // stored, which lets ReportCheckFailure call the loaded pointer without testing it.
    return handler.exchange(next != nullptr ? next : &AbortOnFailure);
}

std::string DescribeCheckFailure(const CheckFailure& failure) {
    std::string line = std::string(failure.file) + ":" + std::to_string(failure.line) +
                       ": check failed: " + failure.condition;
    if (!failure.message.empty()) {
        line += ": " + failure.message;
    }
    return line;
}

void ReportCheckFailure(const char* condition, const char* file, int line, std::string message) {
    handler.load()(CheckFailure{condition, file, line, std::move(message)});
}

}  // namespace wf
