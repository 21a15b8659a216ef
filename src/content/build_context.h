// SPDX-License-Identifier: MIT
#pragma once
/// What the steps of building the default scene share: the runtime, the
/// checked designer data, the objects made so far and what the program reads.

#include <map>
#include <string>

#include "content/game_scene.h"
#include "content/scene_assets.h"
#include "content/scene_data.h"
#include "engine/delegate.h"

namespace engine {
class Runtime;
class Scene;
class SceneObject;
}  // namespace engine

namespace contrail::content {

struct BuildContext {
  engine::Runtime& runtime;
  engine::Scene& scene;
  const SceneData& data;
  GameScene& out;
  SceneAssets* assets = nullptr;
  /// Templates by name (missiles, field objects, effects, ground, pointer, store cell).
  std::map<std::string, engine::SceneObject*> templates;
};

/// The plane with its engine, steering, skin, collider and missile detector.
void BuildPlane(BuildContext& ctx);
/// Every template: missiles, clouds, coin and pickup, effects, ground tile, pointer.
void BuildTemplates(BuildContext& ctx);
/// The sound manager with its sources and clips.
void BuildSound(BuildContext& ctx);
/// The camera rig with its camera and in-game marker.
void BuildCamera(BuildContext& ctx);
/// The canvas: menu and game layers, steering widgets, popups and the store.
void BuildUi(BuildContext& ctx);

/// The absolute file:// link for a link of the scene data that names a file
/// of the game's folder; other links are kept.
std::string ResolveLink(const std::string& link);

}  // namespace contrail::content
