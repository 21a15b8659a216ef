// SPDX-License-Identifier: MIT
// The "templates" section of the designer data, one reader per kind of
// template, and the engine and collider every moving thing has.

#include <set>
#include <string>

#include "content/procedural_meshes.h"
#include "content/scene_data_sections.h"

namespace contrail::content::scene_sections {

namespace {

// Turns the templates section into plain structs on SceneData, holding numbers to fixed ranges as
// they are read. ReadTemplates walks the section and hands each list entry to the reader for its
// kind, which takes the shared fields through ReadBase, registers the name and then goes through
// the nested objects. Whoever reads an object to its end also calls Finish on it, so a helper
// given a nested reader closes it and the caller must not. One name register serves the whole
// walk.
ModelData ReadModel(DataReader r, int meshCount, int firstMesh) {
  ModelData m;
  if (meshCount > 0) m.mesh = r.Integer("mesh", firstMesh, firstMesh + meshCount - 1);
  m.color = r.Colour("color");
  m.scale = r.Number("scale", 0.01f, 1000.0f);
  r.Finish();
  return m;
}

// Leaves `r` open: the caller still has its own sections to read and calls Finish. Any
// GameplayObjectType passes here, so each caller narrows the kind itself afterwards.
void ReadBase(DataReader& r, TemplateBase& t) {
  t.name = r.Text("name", false, 64);
  t.tag = r.Text("tag", false, 64);
  t.layer = r.Integer("layer", 0, 31);
  DataReader so = r.Object("SpawnableObject");
  t.type = ReadEnum<GameplayObjectType>(so, "type");
  t.DelayOnFree = so.Number("DelayOnFree", 0.0f, kSeconds);
  so.Finish();
}

/// Fails on a template name that is already taken: no two templates share one.
struct UniqueNames {
  std::set<std::string> names;
  void operator()(const DataReader& at, const std::string& name) {
    if (!names.insert(name).second)
      DataReader::FailAt(at.PathOf("name"), "template name " + Quoted(name) + " used twice");
  }
};

MissileTemplate ReadMissile(DataReader& m, UniqueNames& unique) {
  MissileTemplate t;
  ReadBase(m, t);
  unique(m, t.name);
  // IsMissile compares against the first and last enumerator, so the missile kinds must stay next
  // to each other in the enum.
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
  // Missile meshes count from 1, not 0: with a count of 5 the accepted numbers would be 1 to 1 + 5
  // - 1 = 5.
  t.model = ReadModel(m.Object("model"), kMissileKindCount, 1);
  m.Finish();
  return t;
}

FieldTemplate ReadFieldObject(DataReader& f, UniqueNames& unique) {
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
  // The result of Choice is cast straight to FieldModel, so these words must stay in the order of
  // its enumerators.
  t.family = static_cast<FieldModel>(model.Choice("family", {"cloud", "coin", "defence"}));
  // Only clouds pick a mesh. For a coin or defence the count is 0, which makes ReadModel skip
  // "mesh" and leave the default; with 3 cloud variants it would accept 0 to 2.
  const int count = t.family == FieldModel::Cloud ? kCloudVariantCount : 0;
  t.model = ReadModel(model, count, 0);
  DataReader rot = f.Object("Rotator");
  t.RotationSpeed = rot.Number("RotationSpeed", -3600.0f, 3600.0f);
  rot.Finish();
  f.Finish();
  return t;
}

EffectTemplate ReadEffect(DataReader& e, UniqueNames& unique) {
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
  return t;
}

}  // namespace

EngineData ReadEngine(DataReader r) {
  EngineData e;
  // At least one key is required, so the curve does not end up empty; the keys keep the order of
  // the data.
  for (DataReader key : r.Objects("torqueCurve", 1, 16)) {
    engine::Keyframe k;
    k.time = key.Number("time", 0.0f, 1.0f);
    k.value = key.Number("value", 0.0f, 10.0f);
    // A tangent left out becomes 0, which makes the curve flat on that side of the key.
    k.inTangent = key.NumberOr("inTangent", -100.0f, 100.0f, 0.0f);
    k.outTangent = key.NumberOr("outTangent", -100.0f, 100.0f, 0.0f);
    key.Finish();
    e.torqueCurve.push_back(k);
  }
  // The minimum may be negative, for example [-5, 20]. [-10, 0] fails on its maximum and [20, 20]
  // on its zero span.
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

// Entries are appended to `d`, so a second call on the same SceneData would add to its lists. Each
// of the three lists may be empty.
void ReadTemplates(DataReader r, SceneData& d) {
  UniqueNames unique;
  for (DataReader m : r.Objects("missiles", 0, 16)) d.missiles.push_back(ReadMissile(m, unique));
  for (DataReader f : r.Objects("fieldObjects", 0, 16)) d.fieldObjects.push_back(ReadFieldObject(f, unique));
  for (DataReader e : r.Objects("effects", 0, 8)) d.effects.push_back(ReadEffect(e, unique));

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
  // ReadStoreController compares StoreItemPrefab with this name, so it has to be set before the
  // store is read.
  d.storeCellName = cell.Text("name", false, 64);
  unique(cell, d.storeCellName);
  cell.Finish();
  r.Finish();
}

}  // namespace contrail::content::scene_sections
