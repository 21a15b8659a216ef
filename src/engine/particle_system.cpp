// SPDX-License-Identifier: MIT
#include "engine/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace engine {

namespace {

// Long simulations are cut into steps like these, so particles born late in
// the span are not moved as if they had been out all of it.
constexpr float kMaxStep = 1.0f / 30.0f;

// Walks the tree depth first, each child's own systems before its descendants'. The systems on
// `obj` itself are not visited. The loops run over the live lists, so `f` must not add or remove
// children or components.
template <class F>
void VisitChildSystems(const SceneObject& obj, F& f) {
  for (SceneObject* child : obj.Children()) {
    for (auto& c : child->Components())
      if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) f(*ps);
    VisitChildSystems(*child, f);
  }
}

}  // namespace

// Calls `f` on this system first, then on those below its object; a second system on the same
// object is not reached.
template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, F&& f) {
  f(*this);
  if (withChildren && ObjectPtr()) VisitChildSystems(Object(), f);
}

// Null tells the callers to emit nothing, and Play to skip its reserve. A system without an object
// falls back on the global runtime if one exists.
Random* ParticleSystem::EffectsRandom() const {
  // Without pictures there is nobody to emit for: nothing is emitted.
  Runtime* runtime = ObjectPtr()         ? &Object().GetScene().GetRuntime()
                     : Runtime::Exists() ? &Runtime::Get()
                                         : nullptr;
  if (!runtime || !runtime->GetOptions().presentsMedia) return nullptr;
  return &runtime->GetPresentationRandom();
}

// Leaves `state_` and the live particles alone; callers settle those themselves.
void ParticleSystem::Rewind() {
  time_ = 0.0f;
  emissionDebt_ = 0.0f;
  burstDue_ = true;
  emitting_ = true;
}

void ParticleSystem::Play(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& ps) {
    if (ps.state_ == State::Playing) return;
    // A paused system keeps its time, debt and pending burst, so it resumes where it stood.
    if (ps.state_ == State::Stopped) ps.Rewind();
    ps.state_ = State::Playing;
    if (ps.EffectsRandom() && ps.particles_.capacity() < static_cast<size_t>(std::max(ps.maxParticles, 0)))
      ps.particles_.reserve(static_cast<size_t>(std::max(ps.maxParticles, 0)));
    // The burst goes out at once, so an effect started this frame shows this frame.
    if (ps.burstDue_ && ps.emitting_) {
      // Cleared before emitting, so Advance does not send the same burst again.
      ps.burstDue_ = false;
      ps.Emit(ps.burstCount);
    }
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& ps) {
    ps.state_ = State::Stopped;
    // OnFrame still advances a stopped system while particles remain; this flag keeps that from
    // emitting more.
    ps.emitting_ = false;
    ps.burstDue_ = false;
    ps.time_ = 0.0f;
    ps.emissionDebt_ = 0.0f;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  ForEachSystem(withChildren, [t, restart](ParticleSystem& ps) {
    if (restart) ps.particles_.clear();
    // Stop turned emission off, so even without `restart` a stopped system has to be rewound to
    // emit. With `t` at 0 the burst stays due and goes out on the next Play.
    if (restart || ps.state_ == State::Stopped) ps.Rewind();
    ps.state_ = State::Paused;
    float remaining = std::isfinite(t) ? std::max(t, 0.0f) : 0.0f;
    while (remaining > 0.0f) {
      const float step = std::min(remaining, kMaxStep);
      ps.Advance(step);
      remaining -= step;
    }
  });
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  if (Random* random = EffectsRandom()) EmitNow(count, *random);
}

void ParticleSystem::EmitNow(int count, Random& random) {
  // With a maximum of 1000 and 990 alive, a burst of 50 emits 10. Room turns negative if the
  // maximum was lowered below the live count, and nothing is emitted.
  const int room = std::max(maxParticles, 0) - static_cast<int>(particles_.size());
  count = std::min(count, room);
  if (count <= 0 || !ObjectPtr()) return;
  const Transform& t = GetTransform();
  const Vec3 origin = t.Position();
  const Quat rotation = t.Rotation();
  // 0 degrees gives 1 (straight up), 90 gives 0 (the upper half), 180 gives -1 (the whole sphere).
  const float cosCone = std::cos(Clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad);
  for (int i = 0; i < count; ++i) {
    // Uniform over the spherical cap around local up.
    const float y = random.Range(cosCone, 1.0f);
    const float phi = random.Range(0.0f, 6.2831853f);
    const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    const Vec3 dir = rotation * Vec3(r * std::cos(phi), y, r * std::sin(phi));
    Particle p;
    p.position = origin;
    // A spread of zero draws nothing, so turning a spread on or off shifts every later draw from
    // the shared generator.
    const float speedScale = speedSpread > 0.0f ? 1.0f + random.Range(-speedSpread, speedSpread) : 1.0f;
    const float sizeScale = sizeSpread > 0.0f ? 1.0f + random.Range(-sizeSpread, sizeSpread) : 1.0f;
    p.velocity = dir * (startSpeed * speedScale);
    p.color = startColor;
    p.birthSize = startSize * sizeScale;
    p.size = p.birthSize;
    p.age = 0.0f;
    p.lifetime = std::max(startLifetime, 0.0f);
    particles_.push_back(p);
  }
}

// Compacts the list in place: `kept` never passes `i`, so no unread particle is overwritten and
// the order holds.
void ParticleSystem::UpdateParticles(float dt) {
  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    // Also drops zero lifetimes, which keeps the division below safe.
    if (p.age >= p.lifetime) continue;
    p.velocity += gravity * dt;
    // Drag 2 over 0.1 s keeps 0.8 of the velocity; the floor at 0 stops a large step from
    // reversing it.
    if (drag > 0.0f) p.velocity *= std::max(0.0f, 1.0f - drag * dt);
    p.position += p.velocity * dt;
    const float life = p.age / p.lifetime;
    p.color = glm::mix(startColor, endColor, life);
    p.size = p.birthSize * (1.0f + (endSizeScale - 1.0f) * life);
    particles_[kept++] = p;
  }
  particles_.resize(kept);
}

void ParticleSystem::Advance(float dt) {
  // A NaN or negative frame time would never finish a cycle below.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  // Older particles move first, so those born in this call stay at the emitter until the next one.
  UpdateParticles(dt);
  if (!emitting_) return;
  Random* random = EffectsRandom();
  if (!random) return;
  const float cycle = std::max(duration, 0.0f);
  float remaining = dt;
  // Each pass covers the rest of the step or of the cycle, whichever is shorter. At 4.9 s of a
  // looping 5 s cycle, a 0.3 s step spends 0.1 s, starts a new cycle with its burst, then spends
  // 0.2 s there.
  while (true) {
    if (burstDue_) {
      burstDue_ = false;
      EmitNow(burstCount, *random);
    }
    const float step = std::min(remaining, cycle - time_);
    // At 10 per second, a 0.25 s step adds 2.5: two particles go out and 0.5 carries over.
    emissionDebt_ += std::max(emissionRate, 0.0f) * step;
    // The slack keeps rounding in summed frame times from losing a particle
    // that is due exactly at a frame boundary.
    const float whole = std::floor(emissionDebt_ + 1e-4f);
    emissionDebt_ -= whole;
    EmitNow(static_cast<int>(whole), *random);
    time_ += step;
    remaining -= step;
    if (time_ < cycle) break;
    // A zero-length cycle cannot loop: it would start new cycles forever.
    if (loop && cycle > 0.0f) {
      time_ = 0.0f;
      burstDue_ = true;
      // A step ending right on the boundary leaves the new burst due for the next call.
      if (remaining <= 0.0f) break;
    } else {
      time_ = cycle;
      emitting_ = false;
      break;
    }
  }
}

void ParticleSystem::OnFrame() {
  if (state_ == State::Paused) return;
  if (state_ == State::Stopped && particles_.empty()) return;
  Advance(Object().GetScene().GetRuntime().GetTime().deltaTime);
  // Waits for the last particle, so IsPlaying covers the fade-out; the next Play then starts from
  // a rewind.
  if (state_ == State::Playing && !emitting_ && particles_.empty()) state_ = State::Stopped;
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  Stop(false);
  // Stop alone would leave the live particles in the list until the next enable.
  Clear(false);
}

}  // namespace engine
