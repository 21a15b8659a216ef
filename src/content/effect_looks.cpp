// SPDX-License-Identifier: MIT
#include "content/effect_looks.h"

#include <algorithm>
#include <string>

#include "content/ui_style.h"
#include "engine/mesh.h"
#include "engine/mesh_filter.h"
#include "engine/particle_system.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/trail_renderer.h"
#include "engine/transform.h"

namespace contrail::content {

namespace {

using engine::ParticleSystem;
using engine::Vec3;
using engine::Vec4;
using Blend = engine::ParticleSystem::Blend;

/// One burst of particles that all die within `within` seconds.
struct Layer {
  const char* name;
  Blend blend;
  bool lit;
  int count;
  float lifetime, speed, size, endSizeScale, drag;
  Vec4 startColor, endColor;
  Vec3 gravity;
};

void ApplyLayer(ParticleSystem& ps, const Layer& l, float within) {
  ps.loop = false;
  ps.playOnAwake = false;
  ps.blend = l.blend;
  ps.lit = l.lit;
  ps.burstCount = l.count;
  ps.maxParticles = std::max(ps.maxParticles, l.count);
  ps.emissionRate = 0.0f;
  ps.coneAngle = 180.0f;
  ps.startLifetime = std::min(l.lifetime, within);
  ps.startSpeed = l.speed;
  ps.speedSpread = 0.45f;
  ps.startSize = l.size;
  ps.sizeSpread = 0.3f;
  ps.endSizeScale = l.endSizeScale;
  ps.drag = l.drag;
  ps.startColor = l.startColor;
  ps.endColor = l.endColor;
  ps.gravity = l.gravity;
}

void AddLayer(engine::Scene& scene, engine::SceneObject& effect, const Layer& l, float within) {
  engine::SceneObject& child = scene.CreateObject(l.name, &effect);
  auto& ps = child.AddComponent<ParticleSystem>();
  ps.duration = within;
  ps.maxParticles = l.count;
  ApplyLayer(ps, l, within);
}

/// How a trail looks: seconds a point lives, width and colour at the object and at the end.
struct TrailLook {
  float lifetime, startWidth, endWidth;
  Vec4 startColor, endColor;
};

void AddTrail(engine::Scene& scene, engine::SceneObject& parent, const std::string& name, Vec3 at,
              const TrailLook& look) {
  engine::SceneObject& tip = scene.CreateObject(name, &parent);
  tip.GetTransform().SetLocalPosition(at);
  auto& trail = tip.AddComponent<engine::TrailRenderer>();
  trail.lifetime = look.lifetime;
  trail.minVertexDistance = 0.3f;
  trail.startWidth = look.startWidth;
  trail.endWidth = look.endWidth;
  trail.startColor = look.startColor;
  trail.endColor = look.endColor;
}

/// The model's mesh box in its own space (a unit box when it has none).
engine::Bounds ModelBounds(const engine::SceneObject& model) {
  const auto* filter = model.GetComponent<engine::MeshFilter>();
  if (filter && filter->mesh) return filter->mesh->bounds;
  return engine::Bounds(Vec3(0.0f), Vec3(1.0f));
}

}  // namespace

void DressEffect(engine::Scene& scene, engine::SceneObject& effect, ParticleSystem& main,
                 GameplayObjectType type) {
  const float within = std::max(main.duration, 0.05f);
  if (type == GameplayObjectType::ExplosionEffect) {
    // The fireball: the designer's burst, hot yellow cooling to red as it swells and slows.
    ApplyLayer(main,
               Layer{"Fireball", Blend::Alpha, false, std::clamp(main.burstCount / 2, 1, 16), 0.5f, 6.5f,
                     2.5f, 2.0f, 3.5f, Hex(0xFFC23D, 1.0f), Hex(0xE0561A, 0.0f), Vec3(0, 2.5f, 0)},
               within);
    const Layer layers[] = {
        // A white-hot flash that lights the spot for a moment: added to what
        // lies under it, so it brightens the ground as light does instead of
        // laying a pale disc over it, with a smaller, hotter core.
        {"Flash", Blend::Additive, false, 1, 0.16f, 0.0f, 6.5f, 1.6f, 0.0f, Hex(0xFFE9B0, 0.9f),
         Hex(0xFF9A3D, 0.0f), Vec3(0.0f)},
        {"FlashCore", Blend::Additive, false, 1, 0.09f, 0.0f, 3.2f, 1.3f, 0.0f, Hex(0xFFFFFF, 1.0f),
         Hex(0xFFE9B0, 0.0f), Vec3(0.0f)},
        // Dark smoke rising and spreading after the fire.
        {"Smoke", Blend::Alpha, true, 9, 1.15f, 2.8f, 2.4f, 2.3f, 1.3f, Hex(0x4A4440, 0.9f),
         Hex(0x8A847C, 0.0f), Vec3(0, 2.2f, 0)},
        // Sparks thrown out fast.
        {"Sparks", Blend::Alpha, false, 16, 0.45f, 15.0f, 0.4f, 0.35f, 1.8f, Hex(0xFFF6D0, 1.0f),
         Hex(0xFF7A1A, 0.0f), Vec3(0, -8.0f, 0)},
        // Bits of the missile falling away.
        {"Debris", Blend::Alpha, true, 10, 0.9f, 10.0f, 0.32f, 0.8f, 0.6f, Hex(0x2B2724, 1.0f),
         Hex(0x2B2724, 0.0f), Vec3(0, -20.0f, 0)},
    };
    for (const Layer& l : layers) AddLayer(scene, effect, l, within);
  } else if (type == GameplayObjectType::CoinPickupEffect) {
    ApplyLayer(main,
               Layer{"Sparkle", Blend::Alpha, false, std::max(main.burstCount, 1), 0.5f, 4.5f, 0.5f, 0.3f,
                     2.0f, Hex(0xFFDD6E, 1.0f), Hex(0xFFC83D, 0.0f), Vec3(0, -2.0f, 0)},
               within);
    const Layer layers[] = {
        {"Flash", Blend::Alpha, false, 1, 0.15f, 0.0f, 2.4f, 1.8f, 0.0f, Hex(0xFFF4B8, 0.8f),
         Hex(0xFFC83D, 0.0f), Vec3(0.0f)},
        {"Glints", Blend::Additive, false, 8, 0.35f, 8.0f, 0.28f, 0.4f, 2.5f, Hex(0xFFFFFF, 1.0f),
         Hex(0xFFF4B8, 0.0f), Vec3(0.0f)},
    };
    for (const Layer& l : layers) AddLayer(scene, effect, l, within);
  }
}

void AddContrails(engine::Scene& scene, engine::SceneObject& body) {
  const engine::Bounds b = ModelBounds(body);
  // A little in from the tips and behind the wing's middle, where the vortex leaves.
  const float x = b.extents.x * 0.94f;
  const float z = b.center.z - b.extents.z * 0.1f;
  const TrailLook contrail{0.9f, 0.16f, 0.34f, Hex(0xFFFFFF, 0.85f), Hex(0xFFFFFF, 0.0f)};
  AddTrail(scene, body, "ContrailLeft", Vec3(b.center.x - x, b.center.y, z), contrail);
  AddTrail(scene, body, "ContrailRight", Vec3(b.center.x + x, b.center.y, z), contrail);
}

void AddMissileSmoke(engine::Scene& scene, engine::SceneObject& body) {
  const engine::Bounds b = ModelBounds(body);
  AddTrail(scene, body, "Smoke", Vec3(b.center.x, b.center.y, b.center.z - b.extents.z),
           TrailLook{0.75f, 0.3f, 0.95f, Hex(0xE8E8E8, 0.75f), Hex(0x9A9A9A, 0.0f)});
}

}  // namespace contrail::content
