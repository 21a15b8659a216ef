// SPDX-License-Identifier: MIT
// ReadSceneData: the designer data's sections, one reader each, read in the
// file's order. The templates' readers are in scene_data_templates.cpp, the
// store's in scene_data_store.cpp.

#include "content/scene_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "content/data_reader.h"
#include "content/scene_data_sections.h"

namespace contrail::content {

// Converts the designer data's JSON into a SceneData and stops at the first bad value.
// ReadSceneData hands the sections to readers that take values by key with their allowed range and
// call Finish() after the last one. Templates are read first, because later sections name them and
// are checked against what was read. ReadGameMode then returns the set of pooled kinds, which the
// spawn sections need so that nothing is spawned without a pool. SpawnableKind is the name lookup
// behind this: it searches missiles, field objects and effects in turn, and leaves type untouched
// when nothing matches.
bool SceneData::SpawnableKind(const std::string& name, GameplayObjectType& type) const {
  // The return statements use the comma operator: type is assigned first, then true is returned.
  // If two families shared a name, the missile would win over the field object, and that over the
  // effect.
  for (const auto& t : missiles)
    if (t.name == name) return type = t.type, true;
  for (const auto& t : fieldObjects)
    if (t.name == name) return type = t.type, true;
  for (const auto& t : effects)
    if (t.name == name) return type = t.type, true;
  return false;
}

namespace scene_sections {

namespace {

/// The kinds GameMode keeps a pool of.
using Pooled = std::set<GameplayObjectType>;

/// Fails at `path` unless GameMode pools `type`.
void NeedPool(const Pooled& pooled, GameplayObjectType type, const std::string& path) {
  // The path is passed in by the caller because the bad reference may sit in another section than
  // the one being read, as in CheckPooledEffects.
  if (!pooled.count(type))
    DataReader::FailAt(
        path, std::string("no template of kind ") + ToString(type) + " in GameMode.spawnablesPrefubs");
}

// A relative link must stay inside the game's folder; other links need a
// scheme the platform's opener knows.
std::string ReadLink(DataReader& r, const char* key) {
  // The false refuses an empty text; link.front() below needs at least one character.
  const std::string link = r.Text(key, false, 500);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. It is case-sensitive.
  const bool web = link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0;
  if (web) return link;
  const std::string expected =
      "expected an http(s) link or a path inside the game's folder (docs/privacy.html)";
  // A colon rules out other schemes and drive letters, a leading slash rules out absolute paths,
  // and a backslash would be a second separator that the loop below does not split on.
  if (link.find(':') != std::string::npos || link.front() == '/' || link.find('\\') != std::string::npos)
    r.Fail(key, expected);
  size_t start = 0;
  // Checks the path part by part. For docs/privacy.html (17 characters) the parts are docs at 0 to
  // 4 and privacy.html at 5 to 17; start then becomes 18 and the loop ends. The comparison is <=
  // so that a trailing slash counts: docs/ has size 5, start reaches 5, and the empty last part is
  // refused.
  while (start <= link.size()) {
    // Without a further slash, find returns npos, and min turns that into the end of the text.
    const size_t end = std::min(link.find('/', start), link.size());
    const std::string part = link.substr(start, end - start);
    // An empty part also catches a double slash, and ".." is refused anywhere, even where the path
    // would come back inside the folder (docs/../docs/privacy.html).
    if (part.empty() || part == "." || part == "..") r.Fail(key, expected);
    start = end + 1;
  }
  return link;
}

/// "Physics": which layers collide.
void ReadPhysics(DataReader physics, SceneData& d) {
  for (DataReader& rule : physics.Objects("layerCollisionMatrix", 0, 32)) {
    LayerRule l;
    l.layer = rule.Integer("layer", 0, 31);
    // Up to 32 layers, each from 0 to 31. An empty list is allowed and means the layer meets
    // nothing.
    l.collidesWith = rule.Integers("collidesWith", 0, 32, 0, 31);
    rule.Finish();
    // File order is kept, and ApplyLayers follows it, so the last rule for a layer decides.
    d.layerRules.push_back(std::move(l));
  }
  physics.Finish();
}

/// "GameMode": the sound volume by distance and the pooled templates;
/// returns the pooled kinds.
Pooled ReadGameMode(DataReader gm, SceneData& d) {
  // Filled while the names are checked, so that later sections can ask whether a kind has a pool.
  Pooled pooled;
  d.isDebug = gm.Flag("isDebug");
  d.SoundsThreshold = gm.Number("SoundsThreshold", 0.01f, kDistance);
  d.SoundsCenterOffsetZ = gm.Number("SoundsCenterOffsetZ", -kDistance, kDistance);
  d.SoundsScaleSecondCenterMult = gm.Number("SoundsScaleSecondCenterMult", 0.0f, 1.0f);
  d.spawnablesPrefubs = gm.Texts("spawnablesPrefubs", 1, 32);
  for (size_t i = 0; i < d.spawnablesPrefubs.size(); ++i) {
    const std::string path = gm.PathOf("spawnablesPrefubs") + "[" + std::to_string(i) + "]";
    GameplayObjectType type{};
    // Relies on ReadTemplates having filled the template lists; before that, any name would be
    // unknown.
    if (!d.SpawnableKind(d.spawnablesPrefubs[i], type))
      DataReader::FailAt(path, "unknown template " + Quoted(d.spawnablesPrefubs[i]));
    // insert reports false for a kind already present. Two differently named templates of kind
    // Cloud_1 therefore fail at the second one, since the pools are told apart by kind and not by
    // name.
    if (!pooled.insert(type).second)
      DataReader::FailAt(path,
                         std::string("kind ") + ToString(type) + " listed twice (one template per kind)");
  }
  if (!pooled.count(GameplayObjectType::ExplosionEffect))
    gm.Fail("spawnablesPrefubs", "expected a template of kind ExplosionEffect (every contact shows one)");
  gm.Finish();
  return pooled;
}

/// The effect of every pooled field object needs a pool of its own.
void CheckPooledEffects(const SceneData& d, const Pooled& pooled) {
  // Runs after ReadGameMode because an effect may be listed later than the object that needs it.
  // The index goes into the error path, so the third field object is reported as
  // templates.fieldObjects[2].
  for (size_t i = 0; i < d.fieldObjects.size(); ++i) {
    const FieldTemplate& f = d.fieldObjects[i];
    // Field objects that GameMode does not list are skipped: their effect may lack a pool.
    if (std::find(d.spawnablesPrefubs.begin(), d.spawnablesPrefubs.end(), f.name) !=
        d.spawnablesPrefubs.end())
      NeedPool(pooled, f.EffectType,
               "templates.fieldObjects[" + std::to_string(i) + "].Interactable.EffectType");
  }
}

/// "SpawnEnemyController": the missiles and how often they come.
void ReadSpawnEnemyController(DataReader sp, SceneData& d, const Pooled& pooled) {
  d.maxEnemyCount = sp.Integer("maxEnemyCount", 0, 1000);
  d.intervalBetweenSpawns = sp.Number("intervalBetweenSpawns", 0.0f, kSeconds);
  d.durationThatObjectLastInSceneAfterDismissRequest =
      sp.Number("durationThatObjectLastInSceneAfterDismissRequest", 0.0f, kSeconds);
  // At least one entry is required, even when maxEnemyCount is 0.
  for (DataReader& e : sp.Objects("spawnObjectDatas", 1, 20)) {
    SpawnObjectEntry s;
    s.type = ReadEnum<GameplayObjectType>(e, "type");
    // Tested before the pool, so that a cloud listed here is reported as the wrong family and not
    // as a missing pool.
    if (!IsMissile(s.type)) e.Fail("type", "expected a missile kind, Missile_1 to Missile_5");
    NeedPool(pooled, s.type, e.PathOf("type"));
    s.probability = e.Number("probability", 0.0f, 1.0f);
    e.Finish();
    d.spawnObjectDatas.push_back(s);
  }
  sp.Finish();
}

/// "SpawnInRadiusMethod": where a missile appears.
void ReadSpawnInRadiusMethod(DataReader m, SceneData& d) {
  d.spawnRadius = m.Number("radius", 0.0f, kDistance);
  d.maxAngleDeviationInDegrees = m.Number("maxAngleDeviationInDegrees", 0.0f, 180.0f);
  m.Finish();
}

/// "ObstaclesController": the field objects placed round the plane.
void ReadObstaclesController(DataReader oc, SceneData& d, const Pooled& pooled) {
  d.obstaclesSpawnEnabled = oc.Flag("isSpawnEnabled");
  // Kinds seen so far. Unlike the missile list above, this one allows a single entry per kind.
  std::set<GameplayObjectType> kinds;
  for (DataReader& e : oc.Objects("spawnablesData", 0, 16)) {
    SpawnDataEntry s;
    s.type = ReadEnum<GameplayObjectType>(e, "type");
    if (!IsFieldKind(s.type)) e.Fail("type", "expected a field kind, Cloud_1 to Defence");
    if (!kinds.insert(s.type).second)
      e.Fail("type", std::string("kind ") + ToString(s.type) + " listed twice");
    NeedPool(pooled, s.type, e.PathOf("type"));
    s.maxCount = e.Integer("maxCount", 0, 1000);
    s.timeBetweenSpawns = e.Number("timeBetweenSpawns", 0.0f, kSeconds);
    // The lower limit applies to both sides, so a cell cannot have zero width or depth.
    s.tileSize = e.Pair("tileSize", 0.01f, kDistance);
    s.maxDistanceFromPlayer = e.Number("maxDistanceFromPlayer", 0.0f, kDistance);
    s.minYforNextObject = e.Number("minYforNextObject", -kDistance, kDistance);
    s.maxYforNextObject = e.Number("maxYforNextObject", -kDistance, kDistance);
    // Equal heights pass and put the objects of this entry at one fixed height.
    if (s.maxYforNextObject < s.minYforNextObject)
      e.Fail("maxYforNextObject", "expected a height not below minYforNextObject");
    s.minScale = e.Number("minScale", 0.01f, 1000.0f);
    s.maxScale = e.Number("maxScale", 0.01f, 1000.0f);
    if (s.maxScale < s.minScale) e.Fail("maxScale", "expected a scale not below minScale");
    s.radius = e.Integer("radius", 1, 100);
    // Objects must be taken back beyond the ring they are placed in, or they
    // would be placed and taken back again and again.
    const float ring = 4.0f * s.radius * std::max(s.tileSize.x, s.tileSize.y);
    // With radius 3 and cells of 10 by 20 the ring is 4 × 3 × 20 = 240 units: 239 is refused and
    // 240 passes. The longer side of the cell is used, so the limit holds in both directions.
    if (s.maxDistanceFromPlayer < ring)
      e.Fail("maxDistanceFromPlayer", "expected a distance beyond the placement ring (4 × radius cells, " +
                                          fmt::format("{:g}", ring) + " units)");
    e.Finish();
    d.spawnablesData.push_back(s);
  }
  oc.Finish();
}

/// "TileController": the ground tiles.
void ReadTileController(DataReader tc, SceneData& d) {
  d.tilePrefab = tc.Text("tilePrefab", false, 64);
  // There is a single ground template, so the name must equal groundName. BuildControllers depends
  // on this when it looks the tile up without a check of its own.
  if (d.tilePrefab != d.groundName)
    tc.Fail("tilePrefab", "unknown template " + Quoted(d.tilePrefab) + " (expected the ground tile " +
                              Quoted(d.groundName) + ")");
  d.tileSize = tc.Pair("tileSize", 0.01f, kDistance);
  d.tileRadius = tc.Integer("radius", 1, 20);
  tc.Finish();
}

/// "AdsController": how often an advert follows a game over.
void ReadAdsController(DataReader ads, SceneData& d) {
  d.showInterstitialAfterGameOverPeriod = ads.Integer("showInterstitialAfterGameOverPeriod", 0, 1000);
  ads.Finish();
}

/// "AdsNetworkResolver": the advert network's ids.
void ReadAdsNetworkResolver(DataReader res, SceneData& d) {
  // The game ids may be empty (true), while the placement ids below may not (false).
  d.gameIdIos = res.Text("gameIdIos", true, 100);
  d.gameIdAndroid = res.Text("gameIdAndroid", true, 100);
  d.testMode = res.Flag("testMode");
  d.rewardedPlacementId = res.Text("rewardedPlacementId", false, 100);
  d.bannerPlacementId = res.Text("bannerPlacementId", false, 100);
  d.videoPlacementId = res.Text("videoPlacementId", false, 100);
  res.Finish();
}

/// "AchievementsController": the survive times of the ranks.
void ReadAchievements(DataReader ach, SceneData& d) {
  // These numbers are used twice, by AchievementsController and by the description given to the
  // game services, so a change of range affects both.
  d.pilot_officer = ach.Integer("pilot_officer", 0, 100000);
  d.flight_lieutenant = ach.Integer("flight_lieutenant", 0, 100000);
  d.wing_commander = ach.Integer("wing_commander", 0, 100000);
  d.group_captain = ach.Integer("group_captain", 0, 100000);
  d.air_marshal = ach.Integer("air_marshal", 0, 100000);
  ach.Finish();
}

/// "CameraEffectsController": the camera's shake.
void ReadCameraEffects(DataReader shake, SceneData& d) {
  d.Magnitude = shake.Number("Magnitude", 0.0f, 100.0f);
  d.Roughness = shake.Number("Roughness", 0.0f, 100.0f);
  d.FadeOutTime = shake.Number("FadeOutTime", 0.0f, kSeconds);
  shake.Finish();
}

/// "Player": the plane.
void ReadPlayer(DataReader r, SceneData& d) {
  d.playerName = r.Text("name", false, 64);
  d.playerTag = r.Text("tag", false, 64);
  d.playerLayer = r.Integer("layer", 0, 31);
  // Nested objects get a reader of their own, which is finished separately from the section's
  // reader r.
  DataReader ch = r.Object("Character");
  d.playerHealth = ch.Integer("defaultHealth", 1, 1000);
  ch.Finish();
  d.playerEngine = ReadEngine(r.Object("Engine"));
  d.playerCollider = ReadSphere(r.Object("SphereCollider"));
  DataReader in = r.Object("InputController");
  d.TurnResponsiveness = in.Number("TurnResponsiveness", 0.0f, 1000.0f);
  d.ConstTimeTurnMult = in.Number("ConstTimeTurnMult", 0.0f, 1000.0f);
  d.isControlledWithJoystick = in.Flag("_isControlledWithJoystick");
  in.Finish();
  r.Finish();
}

/// "EnemyDetector": the plane's missile detector and its pointers.
void ReadEnemyDetector(DataReader det, SceneData& d) {
  d.detectorTag = det.Text("tag", false, 64);
  d.detectorLayer = det.Integer("layer", 0, 31);
  d.detectorRadius = det.Number("radius", 0.01f, kDistance);
  d.enemyPointerPrefab = det.Text("enemyPointerPrefab", false, 64);
  // As with the ground tile, only one pointer template exists, so the reference can only be its
  // name.
  if (d.enemyPointerPrefab != d.pointerName)
    det.Fail("enemyPointerPrefab", "unknown template " + Quoted(d.enemyPointerPrefab) +
                                       " (expected the pointer " + Quoted(d.pointerName) + ")");
  d.minDrawableDistanceForPointer = det.Number("minDrawableDistanceForPointer", 0.0f, kDistance);
  d.isHiddenBeforeGameStart = det.Flag("isHiddenBeforeGameStart");
  d.detectableTag = det.Text("detectableTag", false, 64);
  det.Finish();
}

/// "CameraRig": the camera and how it follows the plane.
void ReadCamera(DataReader r, SceneData& d) {
  d.rigPosition = r.Triple("position", -kDistance, kDistance);
  DataReader follow = r.Object("FollowTransform");
  d.followSpeed = follow.Number("followSpeed", 0.0f, 1000.0f);
  d.isAttached = follow.Flag("isAttached");
  follow.Finish();
  DataReader state = r.Object("PositionState");
  d.activeStatePosition = state.Triple("activeStateTransform", -kDistance, kDistance);
  d.interpolationSpeed = state.Number("interpolationSpeed", 0.0f, 1000.0f);
  d.startsActive = state.Flag("_isActive");
  state.Finish();
  DataReader cam = r.Object("Camera");
  // The limits keep the angle strictly between 0 and 180 degrees, where a perspective projection
  // is defined.
  d.fieldOfView = cam.Number("fieldOfView", 1.0f, 179.0f);
  d.nearClipPlane = cam.Number("nearClipPlane", 0.01f, 100.0f);
  d.farClipPlane = cam.Number("farClipPlane", 1.0f, 100000.0f);
  // The two ranges overlap, so each value can pass alone and the pair still be wrong: near 50 with
  // far 10 is refused here. Equal distances are refused too, as they would leave no depth between
  // the planes.
  if (d.farClipPlane <= d.nearClipPlane) cam.Fail("farClipPlane", "expected a distance beyond nearClipPlane");
  d.cameraPitch = cam.Number("pitch", 0.0f, 90.0f);
  d.backgroundColor = cam.Colour("backgroundColor");
  cam.Finish();
  r.Finish();
}

/// "SoundManager": the engine sound's pitch.
void ReadSoundManager(DataReader sm, SceneData& d) {
  d.lowPitchRange = sm.Number("lowPitchRange", 0.1f, 4.0f);
  d.highPitchRange = sm.Number("highPitchRange", 0.1f, 4.0f);
  // Equal values are allowed and give a range of a single pitch.
  if (d.highPitchRange < d.lowPitchRange)
    sm.Fail("highPitchRange", "expected a pitch not below lowPitchRange");
  sm.Finish();
}

/// "SingleJoystickTouchController": the joystick.
void ReadJoystick(DataReader joy, SceneData& d) {
  d.singleJoyStickAlwaysVisible = joy.Flag("singleJoyStickAlwaysVisible");
  d.joystickHandleRange = joy.Number("handleRange", 0.0f, 10.0f);
  d.joystickDeadZone = joy.Number("deadZone", 0.0f, 1.0f);
  joy.Finish();
}

/// "PolicyController": the policy pages.
void ReadPolicy(DataReader pc, SceneData& d) {
  d.privacyPolicyUrl = ReadLink(pc, "privacyPolicyUrl");
  d.termsAndConditionsUrl = ReadLink(pc, "termsAndConditionsUrl");
  pc.Finish();
}

/// "Urls" (optional): the rating page and the online services.
void ReadUrls(DataReader urls, SceneData& d) {
  d.rateWebUrl = urls.Text("RateWebUrl", false, 500);
  const bool web = d.rateWebUrl.rfind("https://", 0) == 0 || d.rateWebUrl.rfind("http://", 0) == 0;
  // The cast matters where char is signed: bytes of 0x80 and above would be negative and fail the
  // test. As written, blanks and control characters (up to 0x20) and 0x7f are refused, and UTF-8
  // bytes pass.
  const bool printable = std::all_of(d.rateWebUrl.begin(), d.rateWebUrl.end(), [](char c) {
    return static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
  });
  if (!web || !printable) urls.Fail("RateWebUrl", "expected an http(s) link without blanks");
  // The online game services; empty (or missing): no online features.
  if (urls.Has("ServicesUrl")) {
    d.servicesUrl = urls.Text("ServicesUrl", true, 500);
    // Empty is tested first because IsServicesAddress refuses an empty text, which is a valid
    // choice here.
    if (!d.servicesUrl.empty() && !IsServicesAddress(d.servicesUrl))
      urls.Fail("ServicesUrl", "expected an http(s) address without blanks, or nothing");
  }
  urls.Finish();
}

/// "Toast": how long a short message shows.
void ReadToast(DataReader toast, SceneData& d) {
  d.toastDuration = toast.Number("duration", 0.1f, kSeconds);
  toast.Finish();
}

}  // namespace

}  // namespace scene_sections

// The readers fill d by reference, and some compare against fields filled earlier, so the order of
// the calls is part of the check. Moving the templates or GameMode further down would break the
// references to them.
SceneData ReadSceneData(const nlohmann::json& json) {
  using namespace scene_sections;
  SceneData d;
  // The empty path makes error paths begin with the section's name.
  DataReader top(json, "");

  ReadTemplates(top.Object("templates"), d);
  ReadPhysics(top.Object("Physics"), d);
  const Pooled pooled = ReadGameMode(top.Object("GameMode"), d);
  // Needs both the templates' effects and the complete set of pooled kinds.
  CheckPooledEffects(d, pooled);
  ReadSpawnEnemyController(top.Object("SpawnEnemyController"), d, pooled);
  ReadSpawnInRadiusMethod(top.Object("SpawnInRadiusMethod"), d);
  ReadObstaclesController(top.Object("ObstaclesController"), d, pooled);
  ReadTileController(top.Object("TileController"), d);
  ReadAdsController(top.Object("AdsController"), d);
  ReadAdsNetworkResolver(top.Object("AdsNetworkResolver"), d);
  ReadAchievements(top.Object("AchievementsController"), d);
  ReadCameraEffects(top.Object("CameraEffectsController"), d);
  ReadPlayer(top.Object("Player"), d);
  ReadEnemyDetector(top.Object("EnemyDetector"), d);
  ReadCamera(top.Object("CameraRig"), d);
  ReadSoundManager(top.Object("SoundManager"), d);
  ReadJoystick(top.Object("SingleJoystickTouchController"), d);
  ReadPolicy(top.Object("PolicyController"), d);
  // Without this section both addresses stay empty, which their users take as having no such page
  // or service.
  if (top.Has("Urls")) ReadUrls(top.Object("Urls"), d);
  ReadToast(top.Object("Toast"), d);
  // Gets the top reader itself and not one section, so it must run before top.Finish().
  ReadStore(top, d);
  top.Finish();
  return d;
}

}  // namespace contrail::content

namespace contrail::content {

// The length limit is repeated here because an address from the command line does not pass through
// the reader's own limit of 500. An empty text fails the prefix test, so callers for whom the
// address is optional must test for that first.
bool IsServicesAddress(const std::string& url) {
  const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  return web && url.size() <= 500 && std::all_of(url.begin(), url.end(), [](char c) {
           return static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
         });
}

}  // namespace contrail::content
