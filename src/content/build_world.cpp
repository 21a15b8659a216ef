// SPDX-License-Identifier: MIT
// The 3D side of the default scene: the plane, the pooled templates, the
// sound manager and the camera rig.

#include "content/build_context.h"
#include "content/effect_looks.h"
#include "content/model_looks.h"
#include "content/pointer_layout.h"
#include "content/procedural_meshes.h"
#include "content/procedural_sounds.h"
#include "core/spawnable_object.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/camera_shaker.h"
#include "engine/collider.h"
#include "engine/mesh.h"
#include "engine/mesh_filter.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/rigidbody.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "flight/engine.h"
#include "flight/follow_transform.h"
#include "flight/input_controller.h"
#include "flight/look_at_target.h"
#include "flight/position_state.h"
#include "flight/position_state_controller.h"
#include "flight/rotator.h"
#include "game/active_model.h"
#include "game/character.h"
#include "game/enemy_character.h"
#include "game/interactable.h"
#include "missiles/enemy_detector.h"
#include "missiles/follow_target_task.h"
#include "store/platform_skin_controller.h"
#include "store/skin_holder.h"
#include "world/sound_manager.h"

namespace contrail::content {

namespace {

// Creates the objects that fly, the ground, the sounds and the camera from the scene data, and
// publishes them through `ctx.out` and `ctx.templates`. `BuildPlane` has to run before
// `BuildTemplates` and `BuildCamera`: missiles take the plane as their target, the pointer
// template is handed to the plane's detector, and the camera rig follows the plane. Spawned things
// are made as templates and registered by name. Where the runtime presents no media, sounds become
// silent clips and several purely visual components are left out.
engine::SceneObject& Child(engine::Scene& scene, const std::string& name, engine::SceneObject& parent) {
  return scene.CreateObject(name, &parent);
}

/// A model child: a mesh drawn in a tint at a uniform scale.
engine::SceneObject& AddModel(engine::Scene& scene, engine::SceneObject& parent, const std::string& name,
                              std::shared_ptr<engine::Mesh> mesh, engine::Vec4 color, float scale) {
  // The scale is set on this child alone, so the parent's collider keeps the radius given in the
  // data.
  engine::SceneObject& model = Child(scene, name, parent);
  model.GetTransform().SetLocalScale(engine::Vec3(scale));
  model.AddComponent<engine::MeshFilter>().mesh = std::move(mesh);
  model.AddComponent<engine::MeshRenderer>().color = color;
  return model;
}

// Copies the tuning shared by the plane and the missiles. It leaves out `drivable` and
// `rotatableObject`, which each caller must set to its own objects.
void ApplyEngine(Engine& e, const EngineData& d) {
  e.torqueCurve = engine::AnimationCurve(d.torqueCurve);
  e.speedRange = d.speedRange;
  e.steeringRange = d.steeringRange;
  e.ReverseMoveEnabled = d.ReverseMoveEnabled;
  e.rotationDeltaSpeed = d.rotationDeltaSpeed;
  e.rotationInputMult = d.rotationInputMult;
}

engine::SphereCollider& AddSphere(engine::SceneObject& obj, const SphereData& d) {
  auto& s = obj.AddComponent<engine::SphereCollider>();
  s.radius = d.radius;
  s.isTrigger = d.isTrigger;
  return s;
}

// The common start of missiles, field objects and effects: tag, layer, pool type and registration.
// Callers add their own components to the object returned.
engine::SceneObject& PooledTemplate(BuildContext& ctx, const TemplateBase& t) {
  engine::SceneObject& obj = ctx.scene.CreateTemplate(t.name);
  obj.SetTag(t.tag);
  obj.SetLayer(t.layer);
  auto& so = obj.AddComponent<SpawnableObject>();
  so.type = t.type;
  so.DelayOnFree = t.DelayOnFree;
  // Names must be unique across all templates, as a second one with the same name replaces the
  // first entry.
  ctx.templates[t.name] = &obj;
  return obj;
}

void BuildMissile(BuildContext& ctx, const MissileTemplate& t) {
  engine::SceneObject& obj = PooledTemplate(ctx, t);
  obj.GetTransform().drawnBetweenSteps = true;
  obj.AddComponent<engine::Rigidbody>();
  AddSphere(obj, t.collider);
  engine::SceneObject& body =
      AddModel(ctx.scene, obj, "Body", MakeMissileMesh(t.model.mesh), t.model.color, t.model.scale);
  obj.AddComponent<content::MissileLook>().kind = t.model.mesh;
  // What is left of a missile after its explosion: nothing to draw.
  engine::SceneObject& wreck = Child(ctx.scene, "Wreck", obj);
  wreck.SetActive(false);
  auto& model = obj.AddComponent<ActiveModel>();
  model.Actived = &body;
  model.Deactivated = &wreck;
  AddMissileSmoke(ctx.scene, body);

  auto& character = obj.AddComponent<EnemyCharacter>();
  character.defaultHealth = t.defaultHealth;
  auto& eng = obj.AddComponent<Engine>();
  ApplyEngine(eng, t.engine);
  eng.drivable = &obj;
  eng.rotatableObject = &body;
  auto& follow = obj.AddComponent<FollowTargetTask>();
  follow.engine = &eng;
  follow.target = ctx.out.plane;
  follow.MaxPositionsQueueLength = t.MaxPositionsQueueLength;
  follow.updateRate = t.updateRate;
}

// Chooses the mesh by family. Clouds alone use the mesh number from the data; coins and defence
// pickups have one shape each.
std::shared_ptr<engine::Mesh> FieldMesh(const FieldTemplate& t) {
  switch (t.family) {
    case FieldModel::Cloud:
      return MakeCloudMesh(t.model.mesh);
    case FieldModel::Coin:
      return MakeCoinMesh();
    case FieldModel::Defence:
      return MakeDefenceMesh();
  }
  // Reached just for a value outside the listed families. Leaving out a `default` lets compilers
  // warn when a new family has no case.
  return MakeCoinMesh();
}

void BuildFieldObject(BuildContext& ctx, const FieldTemplate& t) {
  engine::SceneObject& obj = PooledTemplate(ctx, t);
  AddSphere(obj, t.collider);
  engine::SceneObject& shown = AddModel(ctx.scene, obj, "Model", FieldMesh(t), t.model.color, t.model.scale);
  if (t.RotationSpeed != 0.0f) shown.AddComponent<Rotator>().RotationSpeed = t.RotationSpeed;
  if (t.family == FieldModel::Coin) shown.GetComponent<engine::MeshRenderer>()->selfLight = kCoinSelfLight;
  // Coins and pickups bob gently over the fields; clouds hold still.
  if (t.family != FieldModel::Cloud && ctx.runtime.GetOptions().presentsMedia)
    shown.AddComponent<FloatLook>();
  engine::SceneObject& gone = Child(ctx.scene, "Consumed", obj);
  gone.SetActive(false);
  auto& model = obj.AddComponent<ActiveModel>();
  model.Actived = &shown;
  model.Deactivated = &gone;
  obj.AddComponent<Interactable>().EffectType = t.EffectType;
}

void BuildEffect(BuildContext& ctx, const EffectTemplate& t) {
  engine::SceneObject& obj = PooledTemplate(ctx, t);
  auto& ps = obj.AddComponent<engine::ParticleSystem>();
  ps.duration = t.duration;
  // An effect runs once, for `duration`, and does not restart by itself.
  ps.loop = false;
  ps.startLifetime = t.startLifetime;
  ps.startSpeed = t.startSpeed;
  ps.startSize = t.startSize;
  ps.startColor = t.startColor;
  ps.endColor = t.endColor;
  ps.gravity = t.gravity;
  ps.burstCount = t.burstCount;
  ps.emissionRate = t.emissionRate;
  ps.coneAngle = t.coneAngle;
  ps.maxParticles = t.maxParticles;
  // The effects controller rewinds and plays each effect when it shows it.
  ps.playOnAwake = false;
  // Comes last, so that it is handed a system with all its values set.
  DressEffect(ctx.scene, obj, ps, t.type);
}

/// A flat arrow in the ground plane, its tip toward +z, clear of the plane's body.
std::shared_ptr<engine::Mesh> MakePointerArrow(engine::Vec4 color) {
  const float y = 0.0f;
  // The tip is at z = 5, the head is 1.6 wide at z = 3.6, and the shaft is 0.6 wide back to z = 3.
  // The shape starts 3 units from its origin, so turning the pointer swings the arrow around that
  // point.
  std::vector<engine::Vec3> p = {{0.0f, y, 5.0f},  {0.8f, y, 3.6f}, {-0.8f, y, 3.6f}, {0.3f, y, 3.6f},
                                 {-0.3f, y, 3.6f}, {0.3f, y, 3.0f}, {-0.3f, y, 3.0f}};
  // Both faces, so the arrow shows from above whichever way it turns.
  std::vector<uint32_t> i = {0, 1, 2, 0, 2, 1, 3, 5, 4, 4, 5, 6, 3, 4, 5, 4, 6, 5};
  // One colour per vertex, seven in all. It must be made before `p` is moved from in the next
  // statement, or its size would be lost.
  std::vector<engine::Vec4> c(p.size(), color);
  return engine::Mesh::Create("MissilePointer", std::move(p), std::move(i), {}, std::move(c));
}

}  // namespace

void BuildSound(BuildContext& ctx) {
  engine::SceneObject& obj = ctx.scene.CreateObject("SoundManager");
  auto& sound = obj.AddComponent<SoundManager>();
  // A run that plays no sound needs how long each clip lasts, not the
  // synthesis (most of the time it takes to build the scene).
  const bool heard = ctx.runtime.GetOptions().presentsMedia;
  auto clip = [heard](const char* name) { return heard ? MakeClip(name) : MakeSilentClip(name); };
  sound.explosion = clip("explosion");
  // A desktop plays the game's tracks in the loop's place: nothing is made to be left unheard.
  sound.music =
      heard && !ctx.runtime.GetAudio().PlaysOwnMusic() ? MakeClip("music") : MakeSilentClip("music");
  sound.coin = clip("coin");
  sound.StartGame = clip("start");
  sound.Tree = clip("click");
  sound.Life = clip("click");
  sound.lowPitchRange = ctx.data.lowPitchRange;
  sound.highPitchRange = ctx.data.highPitchRange;

  auto source = [&](const char* name, engine::AudioClipPtr clip, bool loop) -> engine::AudioSource& {
    engine::SceneObject& child = Child(ctx.scene, name, obj);
    auto& s = child.AddComponent<engine::AudioSource>();
    s.SetClip(std::move(clip));
    s.SetLoop(loop);
    s.playOnAwake = loop;
    return s;
  };
  sound.efxSource = &source("EffectsSource", nullptr, false);
  sound.engineSource = &source("EngineSource", clip("engine"), true);
  // Silent until a plane flies (the game's start unmutes it), so the launch is not a burst of engine.
  sound.engineSource->SetMute(true);
  sound.musicSource = &source("MusicSource", sound.music, true);
  sound.uiSource = &source("InterfaceSource", nullptr, false);
  ctx.out.sound = &sound;
}

void BuildPlane(BuildContext& ctx) {
  const SceneData& d = ctx.data;
  engine::SceneObject& plane = ctx.scene.CreateObject(d.playerName);
  plane.SetTag(d.playerTag);
  plane.SetLayer(d.playerLayer);
  ctx.out.plane = &plane;
  plane.GetTransform().drawnBetweenSteps = true;

  plane.AddComponent<engine::Rigidbody>();
  AddSphere(plane, d.playerCollider);
  engine::SceneObject& body =
      AddModel(ctx.scene, plane, "Body", MakePlaneMesh(d.skins.front().Main), engine::Vec4(1.0f), 1.0f);
  auto& holder = body.AddComponent<SkinHolder>();
  holder.MainMesh = body.GetComponent<engine::MeshFilter>();
  AddContrails(ctx.scene, body);
  if (ctx.runtime.GetOptions().presentsMedia) {
    // Each skin's model, and the one the plane starts with, with its propeller.
    auto builds = std::make_shared<std::vector<PropellerLook::Build>>();
    const auto add = [&](std::shared_ptr<engine::Mesh> model, int build) {
      builds->push_back({std::move(model), MakePropellerMesh(build), PropellerHubZ(build)});
    };
    add(holder.MainMesh->mesh, d.skins.front().Main);
    for (size_t i = 0; i < d.skins.size() && i < ctx.assets->Assets().skins.size(); ++i)
      add(ctx.assets->Assets().skins[i]->MeshData.meshesInfo.Main, d.skins[i].Main);
    engine::SceneObject& propeller =
        AddModel(ctx.scene, body, "Propeller", nullptr, engine::Vec4(1.0f), 1.0f);
    auto& look = body.AddComponent<PropellerLook>();
    look.bodyMesh = holder.MainMesh;
    look.propeller = &propeller;
    look.propellerMesh = propeller.GetComponent<engine::MeshFilter>();
    look.builds = std::move(builds);
  }

  plane.AddComponent<Character>().defaultHealth = d.playerHealth;
  auto& eng = plane.AddComponent<Engine>();
  ApplyEngine(eng, d.playerEngine);
  eng.drivable = &plane;
  eng.rotatableObject = &body;
  auto& input = plane.AddComponent<InputController>();
  input.TurnResponsiveness = d.TurnResponsiveness;
  input.ConstTimeTurnMult = d.ConstTimeTurnMult;
  input.SetIsControlledWithJoystick(d.isControlledWithJoystick);
  ctx.out.planeInput = &input;

  auto& skins = plane.AddComponent<PlatformSkinController>();
  skins.skinHolder = &holder;
  skins._platformMeshesList = &ctx.assets->Assets().catalogue;
  skins.bindedToSkingsKeys = d.bindedToSkingsKeys;
  ctx.out.planeSkin = &skins;

  // The detection volume rides with the plane and meets only missiles.
  engine::SceneObject& detector = Child(ctx.scene, "MissileDetector", plane);
  detector.SetTag(d.detectorTag);
  detector.SetLayer(d.detectorLayer);
  AddSphere(detector, SphereData{d.detectorRadius, true});
  auto& det = detector.AddComponent<EnemyDetector>();
  det.rootObject = &plane.GetTransform();
  det.minDrawableDistanceForPointer = d.minDrawableDistanceForPointer;
  det.isHiddenBeforeGameStart = d.isHiddenBeforeGameStart;
  det.detectableTag = d.detectableTag;
  ctx.out.detector = &det;
}

void BuildTemplates(BuildContext& ctx) {
  const SceneData& d = ctx.data;
  for (const MissileTemplate& t : d.missiles) BuildMissile(ctx, t);
  for (const FieldTemplate& t : d.fieldObjects) BuildFieldObject(ctx, t);
  for (const EffectTemplate& t : d.effects) BuildEffect(ctx, t);

  engine::SceneObject& ground = ctx.scene.CreateTemplate(d.groundName);
  auto mesh = MakeGroundTile(d.tileSize.x, d.groundVariant);
  engine::SceneObject& tile =
      AddModel(ctx.scene, ground, "Surface", std::move(mesh), engine::Vec4(1.0f), 1.0f);
  tile.GetTransform().SetLocalScale(engine::Vec3(1.0f, 1.0f, d.tileSize.y / d.tileSize.x));
  // The fields lie below the flying height, so that what flies floats clear of them.
  tile.GetTransform().SetLocalPosition(engine::Vec3(0.0f, kGroundDrawnAt, 0.0f));
  // The ground takes the shadows of what flies; it casts none.
  auto& surface = *tile.GetComponent<engine::MeshRenderer>();
  surface.castShadows = false;
  surface.receivesShadows = true;
  const bool shown = ctx.runtime.GetOptions().presentsMedia;
  if (shown) {
    auto looks = std::make_shared<std::vector<std::shared_ptr<engine::Mesh>>>();
    for (int i = 0; i < kGroundLookCount; ++i) looks->push_back(MakeGroundLook(d.tileSize.x, i));
    auto& look = ground.AddComponent<GroundTileLook>();
    look.surface = &tile.GetTransform();
    look.surfaceMesh = tile.GetComponent<engine::MeshFilter>();
    look.looks = std::move(looks);
    look.tileSize = d.tileSize;
  }
  ctx.templates[d.groundName] = &ground;

  engine::SceneObject& pointer = ctx.scene.CreateTemplate(d.pointerName);
  // The pointer's own position is its offset from the plane (taken by its follow at start).
  pointer.GetTransform().SetPosition(d.pointerOffset);
  engine::SceneObject& badge = AddModel(ctx.scene, pointer, "Arrow", MakePointerArrow(d.pointerColor),
                                        engine::Vec4(1.0f), d.pointerScale);
  badge.GetComponent<engine::MeshRenderer>()->castShadows =
      false;  // a marker on the screen, not a thing in the air
  if (shown) {
    auto kinds = std::make_shared<std::vector<std::shared_ptr<engine::Mesh>>>();
    for (int kind = 1; kind <= kMissileKindCount; ++kind) kinds->push_back(MakeMissilePointer(kind));
    auto& look = pointer.AddComponent<MissilePointerLook>();
    look.badge = &badge.GetTransform();
    look.badgeMesh = badge.GetComponent<engine::MeshFilter>();
    look.kinds = std::move(kinds);
    // Drawn with the plane it follows, between physics steps.
    pointer.GetTransform().drawnBetweenSteps = true;
  }
  auto& aim = pointer.AddComponent<LookAtTarget>();
  if (auto* look = pointer.GetComponent<MissilePointerLook>()) look->look = &aim;
  auto& follow = pointer.AddComponent<FollowTransform>();
  follow.isAttached = true;
  ctx.templates[d.pointerName] = &pointer;
  ctx.out.detector->enemyPointerPrefab = &pointer;
}

void BuildCamera(BuildContext& ctx) {
  const SceneData& d = ctx.data;
  // Where the rig sits in play, for a plane at the origin.
  engine::SceneObject& marker = ctx.scene.CreateObject("CameraGameView");
  marker.GetTransform().SetPosition(d.activeStatePosition);

  engine::SceneObject& rig = ctx.scene.CreateObject("CameraRig");
  rig.GetTransform().SetPosition(d.rigPosition);
  rig.GetTransform().drawnBetweenSteps = true;
  auto& follow = rig.AddComponent<FollowTransform>();
  follow.targetTransform = &ctx.out.plane->GetTransform();
  follow.followSpeed = d.followSpeed;
  follow.isAttached = d.isAttached;
  auto& state = rig.AddComponent<PositionState>();
  state.activeStateTransform = &marker.GetTransform();
  state.interpolationSpeed = d.interpolationSpeed;
  state._isActive = d.startsActive;
  rig.AddComponent<PositionStateController>();
  ctx.out.cameraRig = &rig;

  // Screen up is world +z: the camera only pitches down, it never turns.
  engine::SceneObject& camObj = Child(ctx.scene, "MainCamera", rig);
  camObj.SetTag("MainCamera");
  camObj.GetTransform().SetLocalEulerAngles(engine::Vec3(d.cameraPitch, 0.0f, 0.0f));
  auto& cam = camObj.AddComponent<engine::Camera>();
  cam.fieldOfView = d.fieldOfView;
  cam.nearClipPlane = d.nearClipPlane;
  cam.farClipPlane = d.farClipPlane;
  cam.backgroundColor = d.backgroundColor;
  // The shake is drawn only: the field is laid out of the camera's real view.
  camObj.AddComponent<engine::CameraShaker>().drawnOnly = true;
  ctx.out.camera = &cam;

  if (ctx.runtime.GetOptions().presentsMedia) {
    auto& layout = ctx.scene.CreateObject("PointerLayout").AddComponent<PointerLayout>();
    layout.detector = ctx.out.detector;
    layout.camera = &cam;
    layout.nearDistance = d.minDrawableDistanceForPointer;
    layout.farDistance = d.detectorRadius;
    layout.farSize *= d.pointerScale;
    layout.nearSize *= d.pointerScale;
  }
}

}  // namespace contrail::content
