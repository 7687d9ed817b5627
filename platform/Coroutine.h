#pragma once

// The coroutine support of the standard library in use. Most libraries have <coroutine>;
// the libc++ of older clangs (the web build's) has it only as an early version
// under std::experimental. Sequences use the names below and never the header directly.
#if __has_include(<coroutine>)
#include <coroutine>
namespace wf::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace wf::co
#else
#include <experimental/coroutine>
namespace wf::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace wf::co
#endif
