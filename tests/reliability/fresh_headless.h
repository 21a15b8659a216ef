#pragma once
/// What a test needs to start a headless game session of its own: the
/// process-wide channels and sound manager reset, an empty data folder, and a
/// headless command line pointing at it.

#include "app/command_line.h"
#include "core/event_channel.h"
#include "reliability/temp_dir.h"
#include "world/sound_manager.h"

namespace contrail::test {

struct FreshHeadless {
  FreshHeadless() {
    ResetAllChannelsForTests();
    SoundManager::ResetForTests();
    cl.headless = true;
    cl.dataDir = dir.File("data");
  }

  TempDir dir;
  app::CommandLine cl;
};

}  // namespace contrail::test
