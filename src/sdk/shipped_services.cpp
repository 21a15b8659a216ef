// SPDX-License-Identifier: MIT
#include "sdk/shipped_services.h"

#include <filesystem>
#include <system_error>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "sdk/analytics_log.h"
#include "sdk/local_game_services.h"
#include "sdk/platform.h"
#include "sdk/simulated_ad_network.h"

namespace sdk {

ShippedServices InstallShippedServices(engine::Runtime& runtime, const std::string& dataDir) {
  const std::string folder = dataDir.empty() ? runtime.GetApplication().PersistentDataPath() : dataDir;
  if (!folder.empty()) {
    // Failure comes back in ec instead of as an exception; it is logged and the services are still
    // given paths in that folder.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
      engine::LogError("Platform services: cannot create the data folder '{}': {}", folder, ec.message());
  }
  // An empty folder gives an empty path rather than a bare file name, and OpenStore then keeps its
  // data in memory.
  auto inFolder = [&](const char* file) {
    return folder.empty() ? std::string() : (std::filesystem::path(folder) / file).string();
  };

  ShippedServices s;
  s.object = &runtime.GetScene().CreateObject("PlatformServices");
  s.ads = &s.object->AddComponent<SimulatedAdNetwork>();
  s.games = &s.object->AddComponent<LocalGameServices>();
  s.games->OpenStore(inFolder(LocalGameServices::kFileName));
  s.analytics = &s.object->AddComponent<AnalyticsLog>();
  s.analytics->SetPath(inFolder(AnalyticsLog::kFileName));

  Platform::SetAds(s.ads);
  Platform::SetGames(s.games);
  Platform::SetAnalytics(s.analytics);
  return s;
}

}  // namespace sdk
