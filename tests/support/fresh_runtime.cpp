// SPDX-License-Identifier: MIT
#include "support/fresh_runtime.h"

#include "engine/session_slots.h"

namespace contrail::test {

// Out of line, so the header does not pull in engine/session_slots.h.
void CleanProcessState::Clear() { engine::ResetSessionState(); }

}  // namespace contrail::test
