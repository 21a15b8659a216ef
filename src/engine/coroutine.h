// SPDX-License-Identifier: MIT
#pragma once
/// The coroutine types under the engine's names, from <coroutine> where the
/// standard library has it, else from <experimental/coroutine> (the browser
/// build's library, where the compiler looks for them there).

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine {
template <class Promise = void>
using CoroutineHandle = std::coroutine_handle<Promise>;
using SuspendAlways = std::suspend_always;
}  // namespace engine
#else
#include <experimental/coroutine>
namespace engine {
template <class Promise = void>
using CoroutineHandle = std::experimental::coroutine_handle<Promise>;
using SuspendAlways = std::experimental::suspend_always;
}  // namespace engine
#endif
