// SPDX-License-Identifier: MIT
#pragma once
/// Puts the outside services that ship (the simulated ad network, the local
/// game services, the analytics log) on one scene object, with their files in
/// the game's data folder, and makes them the installed ones (sdk::Platform).
/// The scene owns them; they leave the platform slots when they go.

#include <string>

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace sdk {

class SimulatedAdNetwork;
class LocalGameServices;
class AnalyticsLog;

struct ShippedServices {
  engine::SceneObject* object = nullptr;
  SimulatedAdNetwork* ads = nullptr;
  LocalGameServices* games = nullptr;
  AnalyticsLog* analytics = nullptr;
};

/// Files go to `dataDir`, or to the application's PersistentDataPath() when it
/// is empty; with neither, the database stays in memory and no log is written.
/// Defaults suit headless runs (adverts ready at once and ending on the next
/// frame); the desktop sets a load delay and a video length on `ads`.
ShippedServices InstallShippedServices(engine::Runtime& runtime, const std::string& dataDir = {});

}  // namespace sdk
