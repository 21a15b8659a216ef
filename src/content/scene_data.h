// SPDX-License-Identifier: MIT
#pragma once
/// The designer data of the default scene as typed values, read from the JSON
/// of assets/scene.json and checked as a whole: every value's type and range,
/// unknown keys, kinds listed twice, references to templates and skins that
/// do not exist.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/game_data_keys.h"
#include "core/gameplay_object_type.h"
#include "engine/animation_curve.h"
#include "engine/math.h"

namespace contrail::content {

struct EngineData {
  std::vector<engine::Keyframe> torqueCurve;
  engine::Vec2 speedRange{0.0f};
  engine::Vec2 steeringRange{0.0f};
  bool ReverseMoveEnabled = false;
  float rotationDeltaSpeed = 3.0f;
  float rotationInputMult = 2.0f;
};

struct SphereData {
  float radius = 0.5f;
  bool isTrigger = true;
};

/// What a template or object looks like: which model, its tint and size.
struct ModelData {
  int mesh = 0;  // the model's number within its family (missile kind, cloud variant, skin)
  engine::Vec4 color{1.0f};
  float scale = 1.0f;
};

/// Fields shared by every pooled template.
struct TemplateBase {
  std::string name;
  std::string tag;
  int32_t layer = 0;
  GameplayObjectType type = GameplayObjectType::Player;
  float DelayOnFree = 0.0f;
};

struct MissileTemplate : TemplateBase {
  int32_t defaultHealth = 1;
  EngineData engine;
  int32_t MaxPositionsQueueLength = 5;
  float updateRate = 0.03f;
  SphereData collider;
  ModelData model;
};

enum class FieldModel { Cloud, Coin, Defence };

struct FieldTemplate : TemplateBase {
  GameplayObjectType EffectType = GameplayObjectType::ExplosionEffect;
  SphereData collider;
  FieldModel family = FieldModel::Cloud;
  ModelData model;
  /// Degrees per second the model spins (0: still).
  float RotationSpeed = 0.0f;
};

struct EffectTemplate : TemplateBase {
  float duration = 1.0f;
  float startLifetime = 1.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  engine::Vec4 startColor{1.0f};
  engine::Vec4 endColor{1.0f};
  engine::Vec3 gravity{0.0f};
  int32_t burstCount = 20;
  float emissionRate = 0.0f;
  float coneAngle = 180.0f;
  int32_t maxParticles = 100;
};

struct SpawnObjectEntry {
  GameplayObjectType type = GameplayObjectType::Missile_1;
  float probability = 0.0f;
};

struct SpawnDataEntry {
  GameplayObjectType type = GameplayObjectType::Cloud_1;
  int32_t maxCount = 0;
  float timeBetweenSpawns = 1.0f;
  engine::Vec2 tileSize{1.0f};
  float maxDistanceFromPlayer = 1.0f;
  float minYforNextObject = 0.0f;
  float maxYforNextObject = 0.0f;
  float minScale = 1.0f;
  float maxScale = 1.0f;
  int32_t radius = 1;
};

/// Layer `layer` meets exactly the layers of `collidesWith`.
struct LayerRule {
  int32_t layer = 0;
  std::vector<int32_t> collidesWith;
};

struct SkinEntry {
  GameDataKeys dataKey = GameDataKeys::PlatformSkin1;
  int32_t Main = 0;  // the plane model of this skin
};

struct BillingEntry {
  std::string SkuIos;
  std::string SkuAndroid;
  int32_t Price = 0;
  GameDataKeys SkinData = GameDataKeys::PlatformSkin1;
};

struct SceneData {
  // Physics.
  std::vector<LayerRule> layerRules;

  // GameMode.
  bool isDebug = false;
  float SoundsThreshold = 20.0f;
  float SoundsCenterOffsetZ = 50.0f;
  float SoundsScaleSecondCenterMult = 0.6f;
  std::vector<std::string> spawnablesPrefubs;

  // SpawnEnemyController and its SpawnInRadiusMethod.
  int32_t maxEnemyCount = 9;
  float intervalBetweenSpawns = 3.0f;
  float durationThatObjectLastInSceneAfterDismissRequest = 3.0f;
  std::vector<SpawnObjectEntry> spawnObjectDatas;
  float spawnRadius = 0.0f;
  float maxAngleDeviationInDegrees = 0.0f;

  // ObstaclesController.
  bool obstaclesSpawnEnabled = true;
  std::vector<SpawnDataEntry> spawnablesData;

  // TileController.
  std::string tilePrefab;
  engine::Vec2 tileSize{0.0f};
  int32_t tileRadius = 2;

  // AdsController and the network placements.
  int32_t showInterstitialAfterGameOverPeriod = 2;
  std::string gameIdIos;
  std::string gameIdAndroid;
  bool testMode = true;
  std::string rewardedPlacementId;
  std::string bannerPlacementId;
  std::string videoPlacementId;

  // AchievementsController.
  int32_t pilot_officer = 0;
  int32_t flight_lieutenant = 0;
  int32_t wing_commander = 0;
  int32_t group_captain = 0;
  int32_t air_marshal = 0;

  // CameraEffectsController.
  float Magnitude = 2.0f;
  float Roughness = 10.0f;
  float FadeOutTime = 5.0f;

  // The plane.
  std::string playerName;
  std::string playerTag;
  int32_t playerLayer = 0;
  int32_t playerHealth = 1;
  EngineData playerEngine;
  SphereData playerCollider;
  float TurnResponsiveness = 2.0f;
  float ConstTimeTurnMult = 3.0f;
  bool isControlledWithJoystick = false;

  // EnemyDetector.
  std::string detectorTag;
  int32_t detectorLayer = 0;
  float detectorRadius = 1.0f;
  std::string enemyPointerPrefab;
  float minDrawableDistanceForPointer = 0.0f;
  bool isHiddenBeforeGameStart = true;
  std::string detectableTag;

  // The camera rig.
  engine::Vec3 rigPosition{0.0f};
  engine::Vec3 activeStatePosition{0.0f};
  float followSpeed = 1.0f;
  bool isAttached = false;
  float interpolationSpeed = 1.0f;
  bool startsActive = false;
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float cameraPitch = 60.0f;
  engine::Vec4 backgroundColor{0.55f, 0.75f, 0.95f, 1.0f};

  // SoundManager.
  float lowPitchRange = 0.95f;
  float highPitchRange = 1.05f;

  // Steering widgets.
  bool singleJoyStickAlwaysVisible = false;
  float joystickHandleRange = 1.0f;
  float joystickDeadZone = 0.0f;

  // PolicyController.
  std::string privacyPolicyUrl;
  std::string termsAndConditionsUrl;
  /// The game's web page, which the Rate button opens on a desktop (phones
  /// open the store's rating link instead); empty when the data has none.
  std::string rateWebUrl;
  /// The online game services' address (empty: none).
  std::string servicesUrl;

  // Toast.
  float toastDuration = 2.5f;

  // Skins and the store.
  std::vector<SkinEntry> skins;
  std::vector<GameDataKeys> bindedToSkingsKeys;
  std::vector<BillingEntry> billing;
  std::vector<GameDataKeys> defaultStoreSkins;
  std::string StoreItemPrefab;
  bool storeIsDebug = false;

  // Templates.
  std::vector<MissileTemplate> missiles;
  std::vector<FieldTemplate> fieldObjects;
  std::vector<EffectTemplate> effects;
  std::string groundName;
  int32_t groundVariant = 0;
  std::string pointerName;
  engine::Vec3 pointerOffset{0.0f};
  engine::Vec4 pointerColor{1.0f};
  float pointerScale = 1.0f;
  std::string storeCellName;

  /// The pooled template named `name`: its kind, or false when there is none.
  bool SpawnableKind(const std::string& name, GameplayObjectType& type) const;
};

/// Reads and checks designer data; throws SceneDataError with the path of the
/// first bad value (without the file name).
SceneData ReadSceneData(const nlohmann::json& json);
/// An http:// or https:// address of printable characters without blanks
/// (the online services' address, from the scene data or the command line).
bool IsServicesAddress(const std::string& url);

}  // namespace contrail::content
