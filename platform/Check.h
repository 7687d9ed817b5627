#pragma once

#include <string>
#include <string_view>

#include "platform/PlatformError.h"

// Two kinds of check, for two kinds of fault:
//
// WF_ASSERT(condition, message) states an invariant of the engine's own code: a parent's
// children and each child's parent agree, an id names a live slot, a destroyed object has
// left its parent. When it fails, the engine itself is wrong, and going on would spread
// the damage. It is checked in debug builds and in validating builds (WF_VALIDATE), where
// a failure goes to the check handler, which by default prints the condition, the file,
// the line and the message and aborts (so tests and the sanitizers see it). In release
// builds it compiles to nothing: neither the condition nor the message is evaluated.
//
// WF_CHECK_ARG(condition, message) refuses a caller's bad argument at a public entry: a
// NaN position from a script or a recording, an infinite step. The caller is not the
// engine, so the check stays in every build, and it fails the house's way: it throws a
// PlatformError with the message, before anything has changed, and the engine's boundary
// around the hook or handler that made the call logs it as an error line.
//
// Both take the message as an expression that is evaluated only when the check fails, so
// a message built from strings costs nothing on the path that passes.

#if !defined(NDEBUG) || defined(WF_VALIDATE)
#define WF_CHECKS_ENABLED 1
#else
#define WF_CHECKS_ENABLED 0
#endif

namespace wf {

// What a failed invariant reports.
struct CheckFailure {
    const char* condition = "";
    const char* file = "";
    int line = 0;
    std::string message;
};

// Called with every failed WF_ASSERT (and with the tree validator's report). The default
// handler prints and aborts. A test may install one of its own to observe failures; when
// it returns, the code after the check runs on, so a test handler should do so only for
// checks it provoked on purpose.
using CheckHandler = void (*)(const CheckFailure& failure);

// Installs `handler` (null restores the default) and returns the one it replaced.
CheckHandler SetCheckHandler(CheckHandler handler);

// The one-line report the default handler prints: "file:line: check failed: condition: message".
std::string DescribeCheckFailure(const CheckFailure& failure);

// Hands a failure to the installed handler. Kept out of line, so that a check costs a
// test and a jump where it passes.
[[gnu::cold, gnu::noinline]] void ReportCheckFailure(const char* condition, const char* file,
                                                     int line, std::string message);

}  // namespace wf

#if WF_CHECKS_ENABLED
#define WF_ASSERT(condition, message)                                                       \
    do {                                                                                    \
        if (!(condition)) [[unlikely]] {                                                    \
            ::wf::ReportCheckFailure(#condition, __FILE__, __LINE__, std::string(message)); \
        }                                                                                   \
    } while (false)
#else
// Unevaluated, but what the check and its message mention stays in use (no unused-variable
// or unused-function warnings).
#define WF_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)) + sizeof(message))
#endif

#define WF_CHECK_ARG(condition, message)                     \
    do {                                                     \
        if (!(condition)) [[unlikely]] {                     \
            throw ::wf::PlatformError(std::string(message)); \
        }                                                    \
    } while (false)
