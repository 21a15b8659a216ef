#include "engine/session_slots.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
std::vector<void (*)()>& Resets() {
  // Never destroyed: a slot may be set, and so enrolled, during the process's
  // teardown.
  static auto* resets = new std::vector<void (*)()>();
  return *resets;
}
}  // namespace

void ResetAtSessionEnd(void (*reset)()) {
  auto& resets = Resets();
  if (std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

void ResetSessionState() {
  // By index: a reset may enrol another.
  auto& resets = Resets();
  for (size_t i = 0; i < resets.size(); ++i) resets[i]();
}

}  // namespace engine
