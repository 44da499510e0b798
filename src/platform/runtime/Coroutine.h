#pragma once
// The coroutine handle and trivial awaitables under one name. Emscripten's older libc++ ships
// them only as the Coroutines TS (<experimental/coroutine>); everything else has <coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace swish::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace swish::co
#else
#include <experimental/coroutine>
namespace swish::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace swish::co
#endif
