#include "support/fresh_runtime.h"

#include "core/event_channel.h"
#include "world/sound_manager.h"

namespace contrail::test {

void CleanProcessState::Clear() {
  ResetAllChannelsForTests();
  SoundManager::ResetForTests();
}

}  // namespace contrail::test
