// SPDX-License-Identifier: MIT
#pragma once
/// Reads the designer data of the default scene and builds the one scene.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "content/game_scene.h"

namespace contrail::content {

/// Bad designer data: the message names the file and the path of the bad value
/// ("SpawnEnemyController.intervalBetweenSpawns: expected a number from 0 to 60").
class SceneDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The bundled designer data (assets/scene.json of the game's data folder);
/// throws SceneDataError naming the places looked when there is none.
std::string BundledScenePath();

/// Reads and checks a designer-data file; throws SceneDataError.
/// The largest designer data file read (the bundled one is some 20 kB).
inline constexpr size_t kMaxSceneDataBytes = 16u << 20;
nlohmann::json LoadSceneData(const std::string& path);

/// Builds every scene object, template and widget into the runtime's scene and
/// wires them; the creation and start hooks run on the first frame. Installs
/// the shipped outside services (simulated ads, local game services, analytics
/// log) under the runtime's data folder. Throws SceneDataError for data that
/// passes the file check but cannot be built (an unknown template, say).
GameScene BuildGameScene(engine::Runtime& runtime, const nlohmann::json& data);

}  // namespace contrail::content
