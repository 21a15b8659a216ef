#pragma once
/// What a test needs to start a headless game session of its own: an empty
/// data folder, and a headless command line pointing at it.

#include "app/command_line.h"
#include "reliability/temp_dir.h"

namespace contrail::test {

struct FreshHeadless {
  FreshHeadless() {
    cl.headless = true;
    cl.dataDir = dir.File("data");
  }

  TempDir dir;
  app::CommandLine cl;
};

}  // namespace contrail::test
