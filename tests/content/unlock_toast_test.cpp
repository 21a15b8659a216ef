// SPDX-License-Identifier: MIT
// Where the game is seen, an achievement's first unlock is told in a toast by
// its name; one earned on an earlier day is not told again. The session
// presents media, as a window's does, without opening one.

#include <gtest/gtest.h>

#include <string>

#include "content/game_scene.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "sdk/local_game_services.h"
#include "services/gpgs_ids.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"
#include "ui/toast.h"

namespace contrail::test {
namespace {

TEST(UnlockToast, AFirstUnlockIsToldByItsNameAndOnlyOnce) {
  TempFolder folder;
  app::CommandLine cl = FreshSession::Headless(folder.File("data"));
  cl.headless = false;
  FreshSession session(cl);
  engine::Scene& scene = session.Runtime().GetScene();
  for (int i = 0; i < 5; ++i) scene.Tick(1.0f / 60.0f);
  Toast& toast = *scene.Find("Toast")->GetComponent<Toast>();
  sdk::LocalGameServices& services = *session.Scene().gameServices;

  services.ReportProgress(GPGSIds::achievement_pilot_officer, 100.0, {});
  EXPECT_TRUE(toast.IsShowing());
  EXPECT_EQ(toast.Message(), "Achievement unlocked: Pilot Officer");

  toast.Hide();
  services.ReportProgress(GPGSIds::achievement_pilot_officer, 100.0, {});
  services.ReportProgress(GPGSIds::achievement_air_marshal, 50.0, {});
  EXPECT_FALSE(toast.IsShowing()) << toast.Message();
}

}  // namespace
}  // namespace contrail::test
