// SPDX-License-Identifier: MIT
#pragma once
/// The default scene as built: the objects and behaviours the program, its
/// traces, the autopilot and the tests reach into. Everything here is owned by
/// the runtime's scene; the pointers stay valid for the scene's life.

#include <string>

namespace engine {
class Runtime;
class SceneObject;
class PressArea;
class Joystick;
class Text;
class Camera;
}  // namespace engine

namespace sdk {
class SimulatedAdNetwork;
class LocalGameServices;
class AnalyticsLog;
}  // namespace sdk

namespace contrail {
class GameMode;
class UIController;
class PopupController;
class SpawnEnemyController;
class ObstaclesController;
class TileController;
class EnemyDetector;
class StroreController;
class AdsController;
class SoundManager;
class PlatformSkinController;
class InputController;
}  // namespace contrail

namespace contrail::content {

class FirstRunHint;

struct GameScene {
  engine::SceneObject* controllers = nullptr;  // the object with the scene-wide controllers
  GameMode* gameMode = nullptr;
  UIController* uiController = nullptr;
  PopupController* popupController = nullptr;
  SpawnEnemyController* spawner = nullptr;
  ObstaclesController* obstacles = nullptr;
  TileController* tiles = nullptr;
  EnemyDetector* detector = nullptr;
  StroreController* store = nullptr;
  AdsController* ads = nullptr;
  SoundManager* sound = nullptr;
  PlatformSkinController* planeSkin = nullptr;
  InputController* planeInput = nullptr;

  engine::SceneObject* plane = nullptr;
  engine::SceneObject* cameraRig = nullptr;
  engine::Camera* camera = nullptr;
  engine::SceneObject* menuLayer = nullptr;
  engine::SceneObject* gameLayer = nullptr;
  engine::Text* scoreLabel = nullptr;
  engine::Text* coinsLabel = nullptr;
  engine::PressArea* leftArea = nullptr;
  engine::PressArea* rightArea = nullptr;
  engine::Joystick* joystick = nullptr;
  engine::SceneObject* joystickObject = nullptr;  // the main screen's joystick object
  /// Made only where the game is seen; a front end switches it on for a player.
  FirstRunHint* firstRunHint = nullptr;

  // The outside services as shipped (owned by the runtime's services).
  sdk::SimulatedAdNetwork* adNetwork = nullptr;
  sdk::LocalGameServices* gameServices = nullptr;
  sdk::AnalyticsLog* analytics = nullptr;
};

}  // namespace contrail::content
