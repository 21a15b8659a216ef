// SPDX-License-Identifier: MIT
#include "engine/session_slots.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
// A fixed table, trivially destructible: a slot may be set, and so enrolled,
// while the thread's other thread_local objects are being destroyed, and a
// worker thread's table must not be left behind on the heap when it ends.
// The game has a handful of slot kinds; the bound only catches a runaway.
constexpr int kMaxResets = 32;
thread_local void (*t_resets[kMaxResets])() = {};
thread_local int t_resetCount = 0;
}  // namespace

void ResetAtSessionEnd(void (*reset)()) {
  for (int i = 0; i < t_resetCount; ++i)
    if (t_resets[i] == reset) return;
  if (t_resetCount == kMaxResets) {
    std::fprintf(stderr, "engine: more than %d kinds of session slot\n", kMaxResets);
    std::abort();
  }
  t_resets[t_resetCount++] = reset;
}

void ResetSessionState() {
  // By index: a reset may enrol another.
  for (int i = 0; i < t_resetCount; ++i) t_resets[i]();
}

}  // namespace engine
