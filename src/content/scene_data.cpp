#include "content/scene_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "content/data_reader.h"
#include "content/procedural_meshes.h"

namespace contrail::content {

namespace {

// Generous outer bounds: they catch typos and broken numbers, not taste.
constexpr float kDistance = 10000.0f;
constexpr float kSpeed = 1000.0f;
constexpr float kSeconds = 60.0f;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool IsMissile(GameplayObjectType t) {
  return t >= GameplayObjectType::Missile_1 && t <= GameplayObjectType::Missile_5;
}
bool IsFieldKind(GameplayObjectType t) {
  return t >= GameplayObjectType::Cloud_1 && t <= GameplayObjectType::Defence;
}
bool IsEffect(GameplayObjectType t) {
  return t == GameplayObjectType::ExplosionEffect || t == GameplayObjectType::CoinPickupEffect;
}
bool IsSkinKey(GameDataKeys k) {
  return (k >= GameDataKeys::PlatformSkin1 && k <= GameDataKeys::PlatformSkin20) ||
         k == GameDataKeys::PlatformSkin21;
}

GameDataKeys ReadSkinKey(DataReader& r, const char* key) {
  const GameDataKeys k = ReadEnum<GameDataKeys>(r, key);
  if (!IsSkinKey(k)) r.Fail(key, "expected a skin key, PlatformSkin1 to PlatformSkin21");
  return k;
}

GameDataKeys SkinKeyAt(const std::string& text, const std::string& path) {
  GameDataKeys k{};
  if (!ParseEnum(text, k) || !IsSkinKey(k))
    DataReader::FailAt(path, "expected a skin key, PlatformSkin1 to PlatformSkin21");
  return k;
}

EngineData ReadEngine(DataReader r) {
  EngineData e;
  for (DataReader key : r.Objects("torqueCurve", 1, 16)) {
    engine::Keyframe k;
    k.time = key.Number("time", 0.0f, 1.0f);
    k.value = key.Number("value", 0.0f, 10.0f);
    k.inTangent = key.NumberOr("inTangent", -100.0f, 100.0f, 0.0f);
    k.outTangent = key.NumberOr("outTangent", -100.0f, 100.0f, 0.0f);
    key.Finish();
    e.torqueCurve.push_back(k);
  }
  e.speedRange = r.Pair("speedRange", -kSpeed, kSpeed);
  // The flight law divides by the maximum speed and by the span of the range.
  if (e.speedRange.y <= 0.0f || e.speedRange.y <= e.speedRange.x)
    r.Fail("speedRange", "expected [minimum, maximum] with 0 < maximum and minimum < maximum");
  e.steeringRange = r.Pair("steeringRange", 0.0f, 100000.0f);
  e.ReverseMoveEnabled = r.Flag("ReverseMoveEnabled");
  e.rotationDeltaSpeed = r.Number("rotationDeltaSpeed", 0.0f, 100.0f);
  e.rotationInputMult = r.Number("rotationInputMult", -1000.0f, 1000.0f);
  r.Finish();
  return e;
}

SphereData ReadSphere(DataReader r) {
  SphereData s;
  s.radius = r.Number("radius", 0.01f, kDistance);
  s.isTrigger = r.Flag("isTrigger");
  r.Finish();
  return s;
}

ModelData ReadModel(DataReader r, int meshCount, int firstMesh) {
  ModelData m;
  if (meshCount > 0) m.mesh = r.Integer("mesh", firstMesh, firstMesh + meshCount - 1);
  m.color = r.Colour("color");
  m.scale = r.Number("scale", 0.01f, 1000.0f);
  r.Finish();
  return m;
}

void ReadBase(DataReader& r, TemplateBase& t) {
  t.name = r.Text("name", false, 64);
  t.tag = r.Text("tag", false, 64);
  t.layer = r.Integer("layer", 0, 31);
  DataReader so = r.Object("SpawnableObject");
  t.type = ReadEnum<GameplayObjectType>(so, "type");
  t.DelayOnFree = so.Number("DelayOnFree", 0.0f, kSeconds);
  so.Finish();
}

void ReadTemplates(DataReader r, SceneData& d) {
  std::set<std::string> names;
  auto unique = [&](const DataReader& at, const std::string& name) {
    if (!names.insert(name).second)
      DataReader::FailAt(at.PathOf("name"), "template name " + Quoted(name) + " used twice");
  };

  for (DataReader m : r.Objects("missiles", 0, 16)) {
    MissileTemplate t;
    ReadBase(m, t);
    unique(m, t.name);
    if (!IsMissile(t.type)) m.Fail("SpawnableObject.type", "expected a missile kind, Missile_1 to Missile_5");
    DataReader ch = m.Object("EnemyCharacter");
    t.defaultHealth = ch.Integer("defaultHealth", 1, 1000);
    ch.Finish();
    t.engine = ReadEngine(m.Object("Engine"));
    DataReader follow = m.Object("FollowTargetTask");
    t.MaxPositionsQueueLength = follow.Integer("MaxPositionsQueueLength", 1, 1000);
    t.updateRate = follow.Number("updateRate", 0.001f, kSeconds);
    follow.Finish();
    t.collider = ReadSphere(m.Object("SphereCollider"));
    t.model = ReadModel(m.Object("model"), kMissileKindCount, 1);
    m.Finish();
    d.missiles.push_back(std::move(t));
  }

  for (DataReader f : r.Objects("fieldObjects", 0, 16)) {
    FieldTemplate t;
    ReadBase(f, t);
    unique(f, t.name);
    if (!IsFieldKind(t.type)) f.Fail("SpawnableObject.type", "expected a field kind, Cloud_1 to Defence");
    DataReader in = f.Object("Interactable");
    t.EffectType = ReadEnum<GameplayObjectType>(in, "EffectType");
    if (!IsEffect(t.EffectType))
      in.Fail("EffectType", "expected an effect kind, ExplosionEffect or CoinPickupEffect");
    in.Finish();
    t.collider = ReadSphere(f.Object("SphereCollider"));
    DataReader model = f.Object("model");
    t.family = static_cast<FieldModel>(model.Choice("family", {"cloud", "coin", "defence"}));
    const int count = t.family == FieldModel::Cloud ? kCloudVariantCount : 0;
    t.model = ReadModel(model, count, 0);
    DataReader rot = f.Object("Rotator");
    t.RotationSpeed = rot.Number("RotationSpeed", -3600.0f, 3600.0f);
    rot.Finish();
    f.Finish();
    d.fieldObjects.push_back(std::move(t));
  }

  for (DataReader e : r.Objects("effects", 0, 8)) {
    EffectTemplate t;
    ReadBase(e, t);
    unique(e, t.name);
    if (!IsEffect(t.type))
      e.Fail("SpawnableObject.type", "expected an effect kind, ExplosionEffect or CoinPickupEffect");
    DataReader ps = e.Object("ParticleSystem");
    t.duration = ps.Number("duration", 0.05f, kSeconds);
    t.startLifetime = ps.Number("startLifetime", 0.01f, kSeconds);
    t.startSpeed = ps.Number("startSpeed", 0.0f, kSpeed);
    t.startSize = ps.Number("startSize", 0.0f, 100.0f);
    t.startColor = ps.Colour("startColor");
    t.endColor = ps.Colour("endColor");
    t.gravity = ps.Triple("gravity", -1000.0f, 1000.0f);
    t.burstCount = ps.Integer("burstCount", 0, 1000);
    t.emissionRate = ps.Number("emissionRate", 0.0f, 1000.0f);
    t.coneAngle = ps.Number("coneAngle", 0.0f, 180.0f);
    t.maxParticles = ps.Integer("maxParticles", 1, 10000);
    ps.Finish();
    e.Finish();
    d.effects.push_back(std::move(t));
  }

  DataReader ground = r.Object("ground");
  d.groundName = ground.Text("name", false, 64);
  unique(ground, d.groundName);
  d.groundVariant = ground.Integer("variant", 0, kGroundTileVariantCount - 1);
  ground.Finish();

  DataReader pointer = r.Object("pointer");
  d.pointerName = pointer.Text("name", false, 64);
  unique(pointer, d.pointerName);
  d.pointerOffset = pointer.Triple("offset", -kDistance, kDistance);
  d.pointerColor = pointer.Colour("color");
  d.pointerScale = pointer.Number("scale", 0.01f, 100.0f);
  pointer.Finish();

  DataReader cell = r.Object("storeCell");
  d.storeCellName = cell.Text("name", false, 64);
  unique(cell, d.storeCellName);
  cell.Finish();
  r.Finish();
}

}  // namespace

bool SceneData::SpawnableKind(const std::string& name, GameplayObjectType& type) const {
  for (const auto& t : missiles)
    if (t.name == name) return type = t.type, true;
  for (const auto& t : fieldObjects)
    if (t.name == name) return type = t.type, true;
  for (const auto& t : effects)
    if (t.name == name) return type = t.type, true;
  return false;
}

namespace {

// A relative link must stay inside the game's folder; other links need a
// scheme the platform's opener knows.
std::string ReadLink(DataReader& r, const char* key) {
  const std::string link = r.Text(key, false, 500);
  const bool web = link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0;
  if (web) return link;
  const std::string expected =
      "expected an http(s) link or a path inside the game's folder (docs/privacy.html)";
  if (link.find(':') != std::string::npos || link.front() == '/' || link.find('\\') != std::string::npos)
    r.Fail(key, expected);
  size_t start = 0;
  while (start <= link.size()) {
    const size_t end = std::min(link.find('/', start), link.size());
    const std::string part = link.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") r.Fail(key, expected);
    start = end + 1;
  }
  return link;
}

void ReadPlayer(DataReader r, SceneData& d) {
  d.playerName = r.Text("name", false, 64);
  d.playerTag = r.Text("tag", false, 64);
  d.playerLayer = r.Integer("layer", 0, 31);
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
  d.fieldOfView = cam.Number("fieldOfView", 1.0f, 179.0f);
  d.nearClipPlane = cam.Number("nearClipPlane", 0.01f, 100.0f);
  d.farClipPlane = cam.Number("farClipPlane", 1.0f, 100000.0f);
  if (d.farClipPlane <= d.nearClipPlane) cam.Fail("farClipPlane", "expected a distance beyond nearClipPlane");
  d.cameraPitch = cam.Number("pitch", 0.0f, 90.0f);
  d.backgroundColor = cam.Colour("backgroundColor");
  cam.Finish();
  r.Finish();
}

void ReadStore(DataReader& top, SceneData& d) {
  std::set<GameDataKeys> skinKeys;
  {
    DataReader skins = top.Object("SkinsData");
    std::vector<DataReader> list = skins.Objects("MeshDataList", 1, 21);
    for (DataReader& s : list) {
      SkinEntry e;
      e.dataKey = ReadSkinKey(s, "dataKey");
      if (!skinKeys.insert(e.dataKey).second)
        s.Fail("dataKey", std::string("skin ") + ToString(e.dataKey) + " listed twice");
      e.Main = s.Integer("Main", 0, kPlaneSkinCount - 1);
      s.Finish();
      d.skins.push_back(e);
    }
    skins.Finish();
  }
  {
    DataReader billing = top.Object("BillingInfoData");
    std::set<GameDataKeys> sold;
    for (DataReader& b : billing.Objects("BillingData", 1, 21)) {
      BillingEntry e;
      e.SkuIos = b.Text("SkuIos", true, 100);
      e.SkuAndroid = b.Text("SkuAndroid", true, 100);
      e.Price = b.Integer("Price", 0, 1000000);
      e.SkinData = ReadSkinKey(b, "SkinData");
      if (!skinKeys.count(e.SkinData))
        b.Fail("SkinData",
               std::string("unknown skin ") + ToString(e.SkinData) + " (not in SkinsData.MeshDataList)");
      if (!sold.insert(e.SkinData).second)
        b.Fail("SkinData", std::string("skin ") + ToString(e.SkinData) + " sold twice");
      b.Finish();
      d.billing.push_back(e);
    }
    billing.Finish();
  }
  {
    DataReader store = top.Object("StroreController");
    d.storeIsDebug = store.Flag("isDebug");
    d.StoreItemPrefab = store.Text("StoreItemPrefab", false, 64);
    if (d.StoreItemPrefab != d.storeCellName)
      store.Fail("StoreItemPrefab", "unknown template " + Quoted(d.StoreItemPrefab) +
                                        " (expected the store cell " + Quoted(d.storeCellName) + ")");
    const std::vector<std::string> defaults = store.Texts("defaultStoreSkins", 0, 21);
    for (size_t i = 0; i < defaults.size(); ++i) {
      const std::string path = store.PathOf("defaultStoreSkins") + "[" + std::to_string(i) + "]";
      const GameDataKeys k = SkinKeyAt(defaults[i], path);
      const bool listed = std::any_of(d.billing.begin(), d.billing.end(),
                                      [&](const BillingEntry& e) { return e.SkinData == k; });
      if (!listed)
        DataReader::FailAt(path, std::string("default skin ") + ToString(k) +
                                     " has no entry in BillingInfoData.BillingData");
      d.defaultStoreSkins.push_back(k);
    }
    store.Finish();
  }
  {
    DataReader skin = top.Object("PlatformSkinController");
    const std::vector<std::string> keys = skin.Texts("bindedToSkingsKeys", 0, 21);
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string path = skin.PathOf("bindedToSkingsKeys") + "[" + std::to_string(i) + "]";
      const GameDataKeys k = SkinKeyAt(keys[i], path);
      // The store raises selections by position, so position i must name the skin of cell i.
      if (i >= d.billing.size() || d.billing[i].SkinData != k)
        DataReader::FailAt(path, i < d.billing.size()
                                     ? std::string("expected ") + ToString(d.billing[i].SkinData) +
                                           ", the skin of BillingInfoData.BillingData[" + std::to_string(i) +
                                           "]"
                                     : "expected no more keys than BillingInfoData.BillingData has entries");
      d.bindedToSkingsKeys.push_back(k);
    }
    if (d.bindedToSkingsKeys.size() != d.billing.size())
      skin.Fail("bindedToSkingsKeys",
                "expected one key per entry of BillingInfoData.BillingData, in its order");
    skin.Finish();
  }
}

}  // namespace

SceneData ReadSceneData(const nlohmann::json& json) {
  SceneData d;
  DataReader top(json, "");

  ReadTemplates(top.Object("templates"), d);

  {
    DataReader physics = top.Object("Physics");
    for (DataReader& rule : physics.Objects("layerCollisionMatrix", 0, 32)) {
      LayerRule l;
      l.layer = rule.Integer("layer", 0, 31);
      l.collidesWith = rule.Integers("collidesWith", 0, 32, 0, 31);
      rule.Finish();
      d.layerRules.push_back(std::move(l));
    }
    physics.Finish();
  }

  std::set<GameplayObjectType> pooled;
  {
    DataReader gm = top.Object("GameMode");
    d.isDebug = gm.Flag("isDebug");
    d.SoundsThreshold = gm.Number("SoundsThreshold", 0.01f, kDistance);
    d.SoundsCenterOffsetZ = gm.Number("SoundsCenterOffsetZ", -kDistance, kDistance);
    d.SoundsScaleSecondCenterMult = gm.Number("SoundsScaleSecondCenterMult", 0.0f, 1.0f);
    d.spawnablesPrefubs = gm.Texts("spawnablesPrefubs", 1, 32);
    for (size_t i = 0; i < d.spawnablesPrefubs.size(); ++i) {
      const std::string path = gm.PathOf("spawnablesPrefubs") + "[" + std::to_string(i) + "]";
      GameplayObjectType type{};
      if (!d.SpawnableKind(d.spawnablesPrefubs[i], type))
        DataReader::FailAt(path, "unknown template " + Quoted(d.spawnablesPrefubs[i]));
      if (!pooled.insert(type).second)
        DataReader::FailAt(path,
                           std::string("kind ") + ToString(type) + " listed twice (one template per kind)");
    }
    if (!pooled.count(GameplayObjectType::ExplosionEffect))
      gm.Fail("spawnablesPrefubs", "expected a template of kind ExplosionEffect (every contact shows one)");
    gm.Finish();
  }
  auto needPool = [&](GameplayObjectType type, const std::string& path) {
    if (!pooled.count(type))
      DataReader::FailAt(
          path, std::string("no template of kind ") + ToString(type) + " in GameMode.spawnablesPrefubs");
  };
  for (size_t i = 0; i < d.fieldObjects.size(); ++i) {
    const FieldTemplate& f = d.fieldObjects[i];
    if (std::find(d.spawnablesPrefubs.begin(), d.spawnablesPrefubs.end(), f.name) !=
        d.spawnablesPrefubs.end())
      needPool(f.EffectType, "templates.fieldObjects[" + std::to_string(i) + "].Interactable.EffectType");
  }

  {
    DataReader sp = top.Object("SpawnEnemyController");
    d.maxEnemyCount = sp.Integer("maxEnemyCount", 0, 1000);
    d.intervalBetweenSpawns = sp.Number("intervalBetweenSpawns", 0.0f, kSeconds);
    d.durationThatObjectLastInSceneAfterDismissRequest =
        sp.Number("durationThatObjectLastInSceneAfterDismissRequest", 0.0f, kSeconds);
    for (DataReader& e : sp.Objects("spawnObjectDatas", 1, 20)) {
      SpawnObjectEntry s;
      s.type = ReadEnum<GameplayObjectType>(e, "type");
      if (!IsMissile(s.type)) e.Fail("type", "expected a missile kind, Missile_1 to Missile_5");
      needPool(s.type, e.PathOf("type"));
      s.probability = e.Number("probability", 0.0f, 1.0f);
      e.Finish();
      d.spawnObjectDatas.push_back(s);
    }
    sp.Finish();
    DataReader m = top.Object("SpawnInRadiusMethod");
    d.spawnRadius = m.Number("radius", 0.0f, kDistance);
    d.maxAngleDeviationInDegrees = m.Number("maxAngleDeviationInDegrees", 0.0f, 180.0f);
    m.Finish();
  }

  {
    DataReader oc = top.Object("ObstaclesController");
    d.obstaclesSpawnEnabled = oc.Flag("isSpawnEnabled");
    std::set<GameplayObjectType> kinds;
    for (DataReader& e : oc.Objects("spawnablesData", 0, 16)) {
      SpawnDataEntry s;
      s.type = ReadEnum<GameplayObjectType>(e, "type");
      if (!IsFieldKind(s.type)) e.Fail("type", "expected a field kind, Cloud_1 to Defence");
      if (!kinds.insert(s.type).second)
        e.Fail("type", std::string("kind ") + ToString(s.type) + " listed twice");
      needPool(s.type, e.PathOf("type"));
      s.maxCount = e.Integer("maxCount", 0, 1000);
      s.timeBetweenSpawns = e.Number("timeBetweenSpawns", 0.0f, kSeconds);
      s.tileSize = e.Pair("tileSize", 0.01f, kDistance);
      s.maxDistanceFromPlayer = e.Number("maxDistanceFromPlayer", 0.0f, kDistance);
      s.minYforNextObject = e.Number("minYforNextObject", -kDistance, kDistance);
      s.maxYforNextObject = e.Number("maxYforNextObject", -kDistance, kDistance);
      if (s.maxYforNextObject < s.minYforNextObject)
        e.Fail("maxYforNextObject", "expected a height not below minYforNextObject");
      s.minScale = e.Number("minScale", 0.01f, 1000.0f);
      s.maxScale = e.Number("maxScale", 0.01f, 1000.0f);
      if (s.maxScale < s.minScale) e.Fail("maxScale", "expected a scale not below minScale");
      s.radius = e.Integer("radius", 1, 100);
      // Objects must be taken back beyond the ring they are placed in, or they
      // would be placed and taken back again and again.
      const float ring = 4.0f * s.radius * std::max(s.tileSize.x, s.tileSize.y);
      if (s.maxDistanceFromPlayer < ring)
        e.Fail("maxDistanceFromPlayer", "expected a distance beyond the placement ring (4 × radius cells, " +
                                            fmt::format("{:g}", ring) + " units)");
      e.Finish();
      d.spawnablesData.push_back(s);
    }
    oc.Finish();
  }

  {
    DataReader tc = top.Object("TileController");
    d.tilePrefab = tc.Text("tilePrefab", false, 64);
    if (d.tilePrefab != d.groundName)
      tc.Fail("tilePrefab", "unknown template " + Quoted(d.tilePrefab) + " (expected the ground tile " +
                                Quoted(d.groundName) + ")");
    d.tileSize = tc.Pair("tileSize", 0.01f, kDistance);
    d.tileRadius = tc.Integer("radius", 1, 20);
    tc.Finish();
  }

  {
    DataReader ads = top.Object("AdsController");
    d.showInterstitialAfterGameOverPeriod = ads.Integer("showInterstitialAfterGameOverPeriod", 0, 1000);
    ads.Finish();
    DataReader res = top.Object("AdsNetworkResolver");
    d.gameIdIos = res.Text("gameIdIos", true, 100);
    d.gameIdAndroid = res.Text("gameIdAndroid", true, 100);
    d.testMode = res.Flag("testMode");
    d.rewardedPlacementId = res.Text("rewardedPlacementId", false, 100);
    d.bannerPlacementId = res.Text("bannerPlacementId", false, 100);
    d.videoPlacementId = res.Text("videoPlacementId", false, 100);
    res.Finish();
  }

  {
    DataReader ach = top.Object("AchievementsController");
    d.pilot_officer = ach.Integer("pilot_officer", 0, 100000);
    d.flight_lieutenant = ach.Integer("flight_lieutenant", 0, 100000);
    d.wing_commander = ach.Integer("wing_commander", 0, 100000);
    d.group_captain = ach.Integer("group_captain", 0, 100000);
    d.air_marshal = ach.Integer("air_marshal", 0, 100000);
    ach.Finish();
  }

  {
    DataReader shake = top.Object("CameraEffectsController");
    d.Magnitude = shake.Number("Magnitude", 0.0f, 100.0f);
    d.Roughness = shake.Number("Roughness", 0.0f, 100.0f);
    d.FadeOutTime = shake.Number("FadeOutTime", 0.0f, kSeconds);
    shake.Finish();
  }

  ReadPlayer(top.Object("Player"), d);

  {
    DataReader det = top.Object("EnemyDetector");
    d.detectorTag = det.Text("tag", false, 64);
    d.detectorLayer = det.Integer("layer", 0, 31);
    d.detectorRadius = det.Number("radius", 0.01f, kDistance);
    d.enemyPointerPrefab = det.Text("enemyPointerPrefab", false, 64);
    if (d.enemyPointerPrefab != d.pointerName)
      det.Fail("enemyPointerPrefab", "unknown template " + Quoted(d.enemyPointerPrefab) +
                                         " (expected the pointer " + Quoted(d.pointerName) + ")");
    d.minDrawableDistanceForPointer = det.Number("minDrawableDistanceForPointer", 0.0f, kDistance);
    d.isHiddenBeforeGameStart = det.Flag("isHiddenBeforeGameStart");
    d.detectableTag = det.Text("detectableTag", false, 64);
    det.Finish();
  }

  ReadCamera(top.Object("CameraRig"), d);

  {
    DataReader sm = top.Object("SoundManager");
    d.lowPitchRange = sm.Number("lowPitchRange", 0.1f, 4.0f);
    d.highPitchRange = sm.Number("highPitchRange", 0.1f, 4.0f);
    if (d.highPitchRange < d.lowPitchRange)
      sm.Fail("highPitchRange", "expected a pitch not below lowPitchRange");
    sm.Finish();
  }

  {
    DataReader joy = top.Object("SingleJoystickTouchController");
    d.singleJoyStickAlwaysVisible = joy.Flag("singleJoyStickAlwaysVisible");
    d.joystickHandleRange = joy.Number("handleRange", 0.0f, 10.0f);
    d.joystickDeadZone = joy.Number("deadZone", 0.0f, 1.0f);
    joy.Finish();
  }

  {
    DataReader pc = top.Object("PolicyController");
    d.privacyPolicyUrl = ReadLink(pc, "privacyPolicyUrl");
    d.termsAndConditionsUrl = ReadLink(pc, "termsAndConditionsUrl");
    pc.Finish();
  }

  if (top.Has("Urls")) {
    DataReader urls = top.Object("Urls");
    d.rateWebUrl = urls.Text("RateWebUrl", false, 500);
    const bool web = d.rateWebUrl.rfind("https://", 0) == 0 || d.rateWebUrl.rfind("http://", 0) == 0;
    const bool printable = std::all_of(d.rateWebUrl.begin(), d.rateWebUrl.end(), [](char c) {
      return static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
    });
    if (!web || !printable) urls.Fail("RateWebUrl", "expected an http(s) link without blanks");
    urls.Finish();
  }

  {
    DataReader toast = top.Object("Toast");
    d.toastDuration = toast.Number("duration", 0.1f, kSeconds);
    toast.Finish();
  }

  ReadStore(top, d);
  top.Finish();
  return d;
}

}  // namespace contrail::content
