// SPDX-License-Identifier: MIT
#include "content/scene_builder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "content/app_icon.h"
#include "content/build_context.h"
#include "content/data_folder.h"
#include "content/hit_feel.h"
#include "content/procedural_meshes.h"
#include "content/scene_data.h"
#include "content/string_tables.h"
#include "core/spawnable_object.h"
#include "engine/bounded_file.h"
#include "engine/camera.h"
#include "engine/physics_world.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/sprite.h"
#include "flight/camera_effects_controller.h"
#include "flight/follow_transform.h"
#include "game/game_mode.h"
#include "missiles/spawn_enemy_controller.h"
#include "missiles/spawn_in_radius_method.h"
#include "sdk/shipped_services.h"
#include "sdk/simulated_ad_network.h"
#include "services/achievements_controller.h"
#include "services/ads_controller.h"
#include "services/ads_network_resolver.h"
#include "services/analytics_manager.h"
#include "services/game_services_catalogue.h"
#include "services/network_banner_ads.h"
#include "services/network_interstitial_ads.h"
#include "services/network_rewarded_video.h"
#include "services/play_games.h"
#include "store/platform_skin_controller.h"
#include "world/obstacles_controller.h"
#include "world/tile_controller.h"
#include "world/visual_effects_controller.h"

namespace contrail::content {

namespace {

// Turns designer data into the objects of the running scene. LoadSceneData reads and checks a file
// and hands back its JSON; BuildGameScene converts that JSON into SceneData and passes one
// BuildContext through a chain of builders, which leave pointers in it for later steps. The order
// of the chain matters: BuildControllers dereferences the plane and looks templates up by name, so
// it runs after both exist, and links to the user interface are filled in last. Bad data surfaces
// as a SceneDataError, either from the check or from a builder that cannot find a template.
void ApplyLayers(engine::PhysicsWorld& physics, const SceneData& d) {
  for (const LayerRule& rule : d.layerRules) {
    // Pairs missing from collidesWith are switched off, not left alone. A rule for layer 8 with
    // collidesWith [9] sets 8 against 9 to true and 8 against the other layers, itself included,
    // to false. A later rule for the same layer therefore replaces the earlier one.
    for (int other = 0; other < engine::PhysicsWorld::kLayerCount; ++other) {
      const bool meets =
          std::find(rule.collidesWith.begin(), rule.collidesWith.end(), other) != rule.collidesWith.end();
      physics.SetLayerCollision(rule.layer, other, meets);
    }
  }
}

// Skins are stored before the billing list is walked, because SkinFor searches the skins stored so
// far. Also leaves ctx.assets set for later builders.
void BuildAssets(BuildContext& ctx) {
  engine::SceneObject& obj = ctx.scene.CreateObject("DesignerData");
  ctx.assets = &obj.AddComponent<SceneAssets>();
  SceneAssets::Store& store = ctx.assets->Assets();
  for (const SkinEntry& e : ctx.data.skins) {
    auto skin = std::make_unique<SkinData>();
    skin->MeshData.dataKey = e.dataKey;
    skin->MeshData.meshesInfo.Main = MakePlaneMesh(e.Main);
    // The catalogue takes a plain pointer before the next line moves the skin away. Moving a
    // unique_ptr does not move the object it owns, so the pointer stays valid for as long as
    // store.skins keeps the skin.
    store.catalogue.MeshDataList.push_back(skin.get());
    store.skins.push_back(std::move(skin));
  }
  for (const BillingEntry& e : ctx.data.billing) {
    BillingInfo info;
    info.SkuIos = e.SkuIos;
    info.SkuAndroid = e.SkuAndroid;
    info.Price = e.Price;
    // Null when no stored skin carries this key.
    info.SkinData = ctx.assets->SkinFor(e.SkinData);
    store.billing.BillingData.push_back(info);
  }
}

// Needs ctx.out.plane, ctx.out.camera and ctx.templates filled beforehand. The user interface is
// not built yet at this point, so the links to it are left for BuildGameScene to set.
void BuildControllers(BuildContext& ctx) {
  const SceneData& d = ctx.data;
  engine::SceneObject& obj = ctx.scene.CreateObject("GameController");
  ctx.out.controllers = &obj;

  auto& gm = obj.AddComponent<GameMode>();
  gm.Player = ctx.out.plane;
  gm.isDebug = d.isDebug;
  gm.SoundsThreshold = d.SoundsThreshold;
  gm.SoundsCenterOffsetZ = d.SoundsCenterOffsetZ;
  gm.SoundsScaleSecondCenterMult = d.SoundsScaleSecondCenterMult;
  for (const std::string& name : d.spawnablesPrefubs) {
    // An unknown name and a template without a SpawnableObject both end as null, so the one error
    // below covers both cases.
    auto it = ctx.templates.find(name);
    SpawnableObject* so = it == ctx.templates.end() ? nullptr : it->second->GetComponent<SpawnableObject>();
    if (!so) throw SceneDataError("GameMode.spawnablesPrefubs: unknown template \"" + name + "\"");
    gm.spawnablesPrefubs.push_back(so);
  }
  ctx.out.gameMode = &gm;

  auto& spawner = obj.AddComponent<SpawnEnemyController>();
  spawner.maxEnemyCount = d.maxEnemyCount;
  spawner.intervalBetweenSpawns = d.intervalBetweenSpawns;
  spawner.durationThatObjectLastInSceneAfterDismissRequest =
      d.durationThatObjectLastInSceneAfterDismissRequest;
  for (const SpawnObjectEntry& e : d.spawnObjectDatas)
    spawner.spawnObjectDatas.push_back({e.type, e.probability});
  ctx.out.spawner = &spawner;

  auto& method = obj.AddComponent<SpawnInRadiusMethod>();
  // Holds the address of the plane's transform, not a copy of its position, so the plane must
  // outlive this component.
  method.originTransform = &ctx.out.plane->GetTransform();
  method.radius = d.spawnRadius;
  method.maxAngleDeviationInDegrees = d.maxAngleDeviationInDegrees;

  auto& obstacles = obj.AddComponent<ObstaclesController>();
  obstacles.isSpawnEnabled = d.obstaclesSpawnEnabled;
  obstacles.originTransform = &ctx.out.plane->GetTransform();
  obstacles.centerTransform = &ctx.out.plane->GetTransform();
  obstacles.camera = ctx.out.camera;
  for (const SpawnDataEntry& e : d.spawnablesData) {
    SpawnData s;
    s.type = e.type;
    s.maxCount = e.maxCount;
    s.timeBetweenSpawns = e.timeBetweenSpawns;
    s.tileSize = e.tileSize;
    s.maxDistanceFromPlayer = e.maxDistanceFromPlayer;
    s.minYforNextObject = e.minYforNextObject;
    s.maxYforNextObject = e.maxYforNextObject;
    s.minScale = e.minScale;
    s.maxScale = e.maxScale;
    s.radius = e.radius;
    obstacles.spawnablesData.push_back(s);
  }
  ctx.out.obstacles = &obstacles;

  auto& tiles = obj.AddComponent<TileController>();
  // Here at() would throw std::out_of_range, not SceneDataError, for a missing name;
  // ReadTileController has already required the name to be that of the ground template.
  tiles.tilePrefab = ctx.templates.at(d.tilePrefab);
  tiles.tileSize = d.tileSize;
  tiles.radius = d.tileRadius;
  tiles.centerTransform = &ctx.out.plane->GetTransform();
  ctx.out.tiles = &tiles;

  auto& effects = obj.AddComponent<VisualEffectsController>();

  auto& ads = obj.AddComponent<AdsController>();
  ads.showInterstitialAfterGameOverPeriod = d.showInterstitialAfterGameOverPeriod;
  ctx.out.ads = &ads;
  auto& resolver = obj.AddComponent<AdsNetworkResolver>();
  resolver.gameIdIos = d.gameIdIos;
  resolver.gameIdAndroid = d.gameIdAndroid;
  resolver.testMode = d.testMode;
  resolver.rewardedPlacementId = d.rewardedPlacementId;
  resolver.bannerPlacementId = d.bannerPlacementId;
  resolver.videoPlacementId = d.videoPlacementId;
  obj.AddComponent<NetworkRewardedVideo>();
  obj.AddComponent<NetworkBannerAds>();
  obj.AddComponent<NetworkInterstitialAds>();

  auto& achievements = obj.AddComponent<AchievementsController>();
  achievements.pilot_officer = d.pilot_officer;
  achievements.flight_lieutenant = d.flight_lieutenant;
  achievements.wing_commander = d.wing_commander;
  achievements.group_captain = d.group_captain;
  achievements.air_marshal = d.air_marshal;

  auto& shake = obj.AddComponent<CameraEffectsController>();
  shake.Magnitude = d.Magnitude;
  shake.Roughness = d.Roughness;
  shake.FadeOutTime = d.FadeOutTime;
  // The scene binds the shake to explosions near the plane and to its own.
  auto& feel = obj.AddComponent<HitFeel>();
  // The fourth link, ui, is set by BuildGameScene once BuildUi has run.
  feel.plane = ctx.out.plane;
  feel.shake = &shake;
  feel.effects = &effects;
}

}  // namespace

std::string ResolveLink(const std::string& link) {
  if (link.find("://") != std::string::npos) return link;
  // Through the links of a build tree to the pages themselves.
  std::error_code ec;
  // The weak form also accepts a path whose last parts do not exist, where canonical would report
  // an error.
  std::filesystem::path file = std::filesystem::weakly_canonical(DataFolder() / link, ec);
  // If the file system cannot be queried, the path is only tidied as text, so the caller still
  // gets a usable link instead of an exception.
  if (ec) file = (DataFolder() / link).lexically_normal();
  return "file://" + file.generic_string();
}

std::string BundledScenePath() { return (DataFolder() / "assets" / "scene.json").string(); }

// Returns the JSON, not the typed values, so BuildGameScene converts it a second time. Each
// failure, whether in reading, parsing or checking, leaves as a SceneDataError that begins with
// the file's path.
nlohmann::json LoadSceneData(const std::string& path) {
  std::string text;
  std::string problem;
  // The limit is 16 MiB (16u << 20 = 16,777,216 bytes). On failure, problem holds the end of the
  // sentence put together below.
  if (!engine::ReadBoundedFile(path, kMaxSceneDataBytes, text, problem))
    throw SceneDataError(path + ": cannot read the designer data: the file " + problem);
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors, and numbers too large for a double (out_of_range).
    // The parser quotes what it read last, which may be a whole huge token.
    std::string what = e.what();
    // A message of 500 characters is cut to 160 plus three dots, 163 in all.
    if (what.size() > 160) what = what.substr(0, 160) + "...";
    throw SceneDataError(path + ": not valid JSON: " + what);
  }
  // A trial run: the values are thrown away, and only the errors matter, so that they can be given
  // the file name that ReadSceneData does not know.
  try {
    (void)ReadSceneData(json);
  } catch (const SceneDataError& e) {
    throw SceneDataError(path + ": " + e.what());
  }
  return json;
}

namespace {

// The test adverts are house adverts of the game's own: they show its icon,
// drawn when the renderer first asks for it (never in a headless run).
engine::SpritePtr HouseAdvertPicture() {
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = "house_advert";
  constexpr int kSize = 256;
  sprite->width = sprite->height = kSize;
  // The function captures nothing (kSize is a constant expression), so it can be called long after
  // this function has returned.
  sprite->pixelSource = [] {
    const IconPixels icon = DrawAppIcon(kSize);
    // The icon's rows run top first, a sprite's bottom first.
    std::vector<uint8_t> rows(icon.rgba.size());
    const size_t row = static_cast<size_t>(kSize) * 4;
    // Copies whole rows in reverse order. A row is 256 × 4 = 1024 bytes, so icon row 0 lands in
    // row 255, at byte 261,120, and icon row 255 lands at byte 0.
    for (size_t y = 0; y < static_cast<size_t>(kSize); ++y)
      std::copy_n(icon.rgba.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                  rows.begin() + static_cast<std::ptrdiff_t>((kSize - 1 - y) * row));
    return rows;
  };
  return sprite;
}

}  // namespace

// The builders share ctx and fill out through it. Keep their order when adding a step: each one
// may use what the earlier ones left there.
GameScene BuildGameScene(engine::Runtime& runtime, const nlohmann::json& json) {
  // Checks the data again, so a caller may pass JSON that did not come through LoadSceneData.
  const SceneData data = ReadSceneData(json);
  // Labels take their texts as they are built.
  UseBundledStrings(runtime.GetStrings());
  GameScene out;
  BuildContext ctx{runtime, runtime.GetScene(), data, out, nullptr, {}};

  ApplyLayers(runtime.GetPhysics(), data);

  // The outside services come first, so that every behaviour finds them.
  sdk::ShippedServices services = sdk::InstallShippedServices(runtime, runtime.GetOptions().dataDir);
  out.adNetwork = services.ads;
  services.ads->housePicture = HouseAdvertPicture();
  out.gameServices = services.games;
  out.analytics = services.analytics;
  // These are the same five numbers BuildControllers gives to AchievementsController, so the
  // service's descriptions and the game's own thresholds agree.
  DescribeGameServices(*services.games, {.pilot_officer = ctx.data.pilot_officer,
                                         .flight_lieutenant = ctx.data.flight_lieutenant,
                                         .wing_commander = ctx.data.wing_commander,
                                         .group_captain = ctx.data.group_captain,
                                         .air_marshal = ctx.data.air_marshal});

  // Comes before the other builders so that ctx.assets is set when they run.
  BuildAssets(ctx);
  {
    // The analytics manager starts before the store grants its default skins,
    // so the grant is logged.
    engine::SceneObject& obj = ctx.scene.CreateObject("GameServices");
    obj.AddComponent<PlayGames>();
    obj.AddComponent<AnalyticsManager>();
  }
  BuildSound(ctx);
  BuildPlane(ctx);
  BuildTemplates(ctx);
  BuildCamera(ctx);
  BuildControllers(ctx);
  BuildUi(ctx);

  // uiController exists only after BuildUi, while GameMode and HitFeel were created before it,
  // hence this late wiring.
  ctx.out.gameMode->uIController = ctx.out.uiController;
  // HitFeel has no field of its own in ctx.out, so it is looked up on the controllers' object.
  if (auto* feel = ctx.out.controllers->GetComponent<HitFeel>()) feel->ui = ctx.out.uiController;
  ctx.out.gameMode->CameraFollower = ctx.out.cameraRig->GetComponent<FollowTransform>();
  return out;
}

}  // namespace contrail::content
