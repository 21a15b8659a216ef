#include "content/scene_builder.h"

#include <fstream>

namespace contrail::content {

std::string BundledScenePath() { return std::string(CONTRAIL_ASSETS_DIR) + "/scene.json"; }

nlohmann::json LoadSceneData(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw SceneDataError(path + ": cannot read the designer data");
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    throw SceneDataError(path + ": not valid JSON: " + e.what());
  }
}

GameScene BuildGameScene(engine::Runtime&, const nlohmann::json&) { return GameScene{}; }

}  // namespace contrail::content
