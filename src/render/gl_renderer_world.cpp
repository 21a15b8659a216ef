// SPDX-License-Identifier: MIT
// The renderer's world: the sky, the meshes (opaque, then transparent ones
// far to near), the blob shadows under what flies, the trails and the
// particles, all in the main camera's view with distance fog.

#include <algorithm>
#include <array>
#include <vector>

#include "engine/camera.h"
#include "engine/mesh.h"
#include "engine/mesh_filter.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/plane.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/trail_renderer.h"
#include "engine/transform.h"
#include "render/gl.h"
#include "render/gl_renderer.h"
#include "render/gl_renderer_parts.h"
#include "render/scene_geometry.h"

namespace render {

// Draws the three-dimensional part of a frame through one camera. DrawMeshes walks the scene,
// sorts what it finds into member lists, and draws opaque meshes, sky, shadows and transparent
// meshes in that order. The same walk fills trails_, particleSystems_ and groundY_, which
// DrawTrails and DrawParticles read, so it must run before them and the scene must keep those
// objects alive until they finish. Mesh buffers are cached by Upload, while shadows, trails and
// particles are rebuilt on each call as ten-float vertices and streamed through DrawSoftBatch.
void GlRenderer::DrawSky(const engine::Camera& camera) {
  // On the far plane, drawn where the depth buffer is still clear.
  gl::Enable(GL_DEPTH_TEST);
  // The sky has the same depth as a cleared buffer, so GL_LESS would reject it everywhere.
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_BLEND);
  const Program& p = *screenProgram_;
  gl::UseProgram(p.id);
  gl::Uniform1f(p["uSky"], 1.0f);
  const Mat4 inv = glm::inverse(camera.ViewProjectionMatrix());
  gl::UniformMatrix4fv(p["uInvViewProj"], 1, GL_FALSE, &inv[0][0]);
  gl::Uniform4fv(p["uHorizon"], 1, &settings.horizonColor[0]);
  gl::Uniform4fv(p["uZenith"], 1, &settings.zenithColor[0]);
  gl::BindVertexArray(emptyVao_);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  // The transparent pass in DrawMeshes sets no depth function of its own and relies on this one.
  gl::DepthFunc(GL_LESS);
  gl::DepthMask(GL_TRUE);
}

// Sets what stays the same for a whole pass and makes `p` current; DrawMesh adds the per-object
// values. DrawParticles uses it too, with its own program. The light direction must not be zero,
// since it is normalised here.
void GlRenderer::SetMeshUniforms(const Program& p, const Mat4& viewProj, Vec3 eye, Vec4 fog, Vec2 fogRange) {
  gl::UseProgram(p.id);
  gl::UniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, &viewProj[0][0]);
  const Vec3 light = glm::normalize(settings.lightDirection);
  gl::Uniform3fv(p["uLightDir"], 1, &light[0]);
  const Vec3 sun = settings.sunColor * settings.sunStrength;
  const Vec3 sky = settings.skyLight * settings.ambient, bounce = settings.groundLight * settings.ambient;
  gl::Uniform3fv(p["uSun"], 1, &sun[0]);
  gl::Uniform3fv(p["uSky"], 1, &sky[0]);
  gl::Uniform3fv(p["uBounce"], 1, &bounce[0]);
  gl::Uniform1f(p["uRim"], settings.rim);
  gl::Uniform3fv(p["uEye"], 1, &eye[0]);
  gl::Uniform4fv(p["uFogColor"], 1, &fog[0]);
  gl::Uniform2f(p["uFog"], fogRange.x, fogRange.y);
}

// Returns the GPU copy of the filter's mesh, building it on first use or after a change, or null
// when there is nothing to draw.
GlRenderer::GpuMesh* GlRenderer::Upload(const engine::MeshFilter& filter) {
  if (!filter.mesh) return nullptr;
  const std::shared_ptr<engine::Mesh>& mesh = filter.mesh;
  auto& slot = meshes_[mesh.get()];
  // The cache key is a bare address, which a new mesh may reuse after an old one is freed. The
  // weak owner catches that case, and the revision catches edits to the same mesh.
  if (slot && slot->owner.lock() == mesh && slot->revision == mesh->Revision()) {
    slot->lastUsed = frame_;
    return slot->indexCount > 0 ? slot.get() : nullptr;
  }
  slot = std::make_unique<GpuMesh>();
  slot->owner = mesh;
  slot->revision = mesh->Revision();
  slot->lastUsed = frame_;
  // A mesh with bad indices is never drawn (nor checked again until it changes).
  if (mesh->indices.empty() || !mesh->Validate().empty()) return nullptr;
  std::vector<float> data;
  data.reserve(mesh->positions.size() * 10);
  // Colours and normals count only when there is one per vertex; otherwise white and straight up
  // stand in, so a shorter array is never read past its end.
  const bool colors = mesh->colors.size() == mesh->positions.size();
  const bool normals = mesh->normals.size() == mesh->positions.size();
  for (size_t i = 0; i < mesh->positions.size(); ++i) {
    const Vec3 p = mesh->positions[i];
    const Vec3 n = normals ? mesh->normals[i] : Vec3(0, 1, 0);
    const Vec4 c = colors ? mesh->colors[i] : Vec4(1.0f);
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.x, c.y, c.z, c.w});
  }
  gl::GenVertexArrays(1, &slot->vao);
  gl::GenBuffers(1, &slot->vbo);
  gl::GenBuffers(1, &slot->ebo);
  // The vertex array must be bound first: it records the index buffer binding and the attribute
  // layout, and the layout refers to whichever GL_ARRAY_BUFFER is bound at that moment.
  gl::BindVertexArray(slot->vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, slot->vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ebo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
  SetTenFloatVertexLayout();
  gl::BindVertexArray(0);
  slot->indexCount = static_cast<int>(mesh->indices.size());
  return slot.get();
}

// Needs SetMeshUniforms to have run with the mesh program, and no other program bound since.
void GlRenderer::DrawMesh(const engine::MeshFilter& filter, Vec4 tint, const Mat4& model, float selfLight) {
  GpuMesh* gpu = Upload(filter);
  if (!gpu) return;
  const Program& p = *meshProgram_;
  // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1),
  // the normal (1, 1, 0) becomes (0.5, 1, 0), not (2, 1, 0).
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
  gl::UniformMatrix4fv(p["uModel"], 1, GL_FALSE, &model[0][0]);
  gl::UniformMatrix3fv(p["uNormalMatrix"], 1, GL_FALSE, &normal[0][0]);
  gl::Uniform4fv(p["uTint"], 1, &tint[0]);
  gl::Uniform1f(p["uSelfLight"], selfLight);
  gl::BindVertexArray(gpu->vao);
  gl::DrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
}

// Opaque meshes go first because they write the depth that the sky, shadows and transparent meshes
// are then tested against.
void GlRenderer::DrawMeshes(const engine::Scene& scene, const engine::Camera& camera) {
  std::array<engine::Plane, 6> planes;
  camera.CalculateFrustumPlanes(planes);
  const Vec3 eye = camera.GetTransform().Position();
  opaque_.clear();
  transparent_.clear();
  casters_.clear();
  trails_.clear();
  particleSystems_.clear();
  float ground = 1e30f;
  // One walk over the scene finds the trails and the particle systems too.
  for (engine::Behaviour* b : scene.Behaviours()) {
    auto* mr = dynamic_cast<const engine::MeshRenderer*>(b);
    if (!mr) {
      if (auto* ps = dynamic_cast<const engine::ParticleSystem*>(b)) {
        if (ps->IsActiveAndEnabled() && !ps->Particles().empty()) particleSystems_.push_back(ps);
      } else if (auto* trail = dynamic_cast<const engine::TrailRenderer*>(b)) {
        if (trail->IsActiveAndEnabled() && trail->PointCount() > 0) trails_.push_back(trail);
      }
      continue;
    }
    if (!mr->IsActiveAndEnabled() || mr->Object().IsDestroyed() || !mr->GetMesh()) continue;
    if (UnderCanvas(mr->Object())) continue;  // a preview inside a widget; the interface draws it
    const engine::Bounds box = mr->WorldBounds();
    // A shadow may lie in view when what casts it does not.
    if (mr->castShadows) casters_.emplace_back(mr->GetMesh(), mr->GetTransform().LocalToWorld());
    if (!engine::Camera::TestPlanesAABB(planes, box)) continue;
    // The lowest underside among the visible receivers becomes the one ground height for the
    // frame. Undersides at -0.5 and 2 give -0.5.
    if (mr->receivesShadows) ground = std::min(ground, box.center.y - box.extents.y);
    // The small tolerance keeps a nearly full alpha in the opaque list, where it writes depth and
    // needs no sorting.
    if (mr->color.w < 0.999f)
      transparent_.emplace_back(glm::distance(eye, mr->GetTransform().Position()), mr);
    else
      opaque_.push_back(mr);
  }
  // Blending mixes each mesh over what is already there, so the farthest must come first. The
  // distance is to the object's position, not to its nearest surface.
  std::sort(transparent_.begin(), transparent_.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });

  const float far = camera.farClipPlane;
  // Fog must be complete by the far plane and start before it ends. With fogStart 400, fogEnd 500
  // and a far plane at 300, the range becomes 270 to 300. The later passes repeat this formula so
  // that their fog matches.
  const float fogEnd = std::min(settings.fogEnd, far);
  const float fogStart = std::min(settings.fogStart, fogEnd * 0.9f);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_BLEND);
  SetMeshUniforms(*meshProgram_, camera.ViewProjectionMatrix(), eye, settings.horizonColor,
                  {fogStart, fogEnd});
  for (const engine::MeshRenderer* mr : opaque_)
    DrawMesh(*mr->Filter(), mr->color, mr->GetTransform().LocalToWorld(), mr->selfLight);
  // With no receiver in view `ground` still holds its huge starting value, and the configured
  // height is used. This must be set before DrawShadows reads it.
  groundY_ = ground < 1e29f ? ground : settings.groundHeight;
  // The sky only where nothing stands in front of it.
  DrawSky(camera);
  DrawShadows(camera);
  if (!transparent_.empty()) {
    // DrawSky has made another program current, so the mesh program has to be bound again.
    SetMeshUniforms(*meshProgram_, camera.ViewProjectionMatrix(), eye, settings.horizonColor,
                    {fogStart, fogEnd});
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Without depth writes, a transparent mesh cannot hide trails or particles drawn behind it
    // later.
    gl::DepthMask(GL_FALSE);
    for (const auto& [distance, mr] : transparent_)
      DrawMesh(*mr->Filter(), mr->color, mr->GetTransform().LocalToWorld(), mr->selfLight);
    gl::DepthMask(GL_TRUE);
  }
  gl::BindVertexArray(0);
}

void GlRenderer::DrawShadows(const engine::Camera& camera) {
  shadowData_.clear();
  const BlobShadowLook look{settings.shadowColor, settings.shadowOpacity};
  // The lift of 0.04 keeps the quads from flickering against the ground. AppendBlobShadow skips a
  // box whose underside is less than 0.05 above that, so with the ground at 0 an underside at 0.08
  // casts nothing and one at 0.10 can.
  for (const auto& [mesh, model] : casters_)
    AppendBlobShadow(mesh->bounds, model, groundY_ + 0.04f, settings.lightDirection, look, shadowData_);
  if (shadowData_.empty()) return;
  const Program& p = *softProgram_;
  gl::UseProgram(p.id);
  gl::Uniform1f(p["uRibbon"], 0.0f);
  const Mat4 viewProj = camera.ViewProjectionMatrix();
  gl::UniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, &viewProj[0][0]);
  const Vec3 eye = camera.GetTransform().Position();
  gl::Uniform3fv(p["uEye"], 1, &eye[0]);
  const float fogEnd = std::min(settings.fogEnd, camera.farClipPlane);
  gl::Uniform2f(p["uFog"], std::min(settings.fogStart, fogEnd * 0.9f), fogEnd);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_BLEND);
  // Only colour is blended; the target's alpha stays as it was.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  DrawSoftBatch(shadowData_);
  gl::DepthMask(GL_TRUE);
  gl::DepthFunc(GL_LESS);
  gl::Disable(GL_BLEND);
}

void GlRenderer::DrawTrails(const engine::Scene& scene, const engine::Camera& camera) {
  trailData_.clear();
  const Vec3 eye = camera.GetTransform().Position();
  const double now = scene.GetRuntime().GetTime().time;
  // The ribbons turn towards the eye, so they are rebuilt for each view. trailPoints_ is scratch
  // space handed on for one trail at a time, and a trail with fewer than two distinct points,
  // emitter included, adds nothing.
  for (const engine::TrailRenderer* trail : trails_) {
    trail->CollectPoints(now, trailPoints_);
    AppendTrailRibbon(*trail, trail->GetTransform().Position(), trailPoints_, now, eye, trailData_);
  }
  if (trailData_.empty()) return;
  const Program& p = *softProgram_;
  gl::UseProgram(p.id);
  gl::Uniform1f(p["uRibbon"], 1.0f);
  const Mat4 viewProj = camera.ViewProjectionMatrix();
  gl::UniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, &viewProj[0][0]);
  gl::Uniform3fv(p["uEye"], 1, &eye[0]);
  gl::Uniform4fv(p["uFogColor"], 1, &settings.horizonColor[0]);
  const float fogEnd = std::min(settings.fogEnd, camera.farClipPlane);
  gl::Uniform2f(p["uFog"], std::min(settings.fogStart, fogEnd * 0.9f), fogEnd);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  DrawSoftBatch(trailData_);
  gl::DepthMask(GL_TRUE);
}

// The caller sets the program, uniforms, depth and blend state. The data must be whole triangles
// of ten floats per vertex: 120 floats make 12 vertices, or two quads. Each call replaces the
// buffer's contents.
void GlRenderer::DrawSoftBatch(const std::vector<float>& data) {
  gl::BindVertexArray(particleVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(data.size() / 10));
  gl::BindVertexArray(0);
}

void GlRenderer::DrawParticles(const engine::Camera& camera) {
  const Vec3 eye = camera.GetTransform().Position();
  const Program& p = *particleProgram_;
  // Shared state is set at the first pass that has particles, so a frame without any leaves the
  // OpenGL state untouched.
  bool ready = false;
  static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  using Blend = engine::ParticleSystem::Blend;
  // Smoke and debris first, fire over them, then the added light of flashes and sparks.
  for (const int pass : {0, 1, 2}) {
    particleData_.clear();
    for (const engine::ParticleSystem* ps : particleSystems_) {
      // Additive wins over lit: a system that is both goes in pass 2.
      const int its = ps->blend == Blend::Additive ? 2 : ps->lit ? 0 : 1;
      if (its != pass) continue;
      const float sign = pass == 0 ? 1.0f : -1.0f;
      for (const auto& q : ps->Particles()) {
        // The sign of the size marks lit particles (positive) from the rest (negative), so it must
        // never be zero: an unlit particle of size 0 is sent as -0.001.
        const float size = sign * std::max(q.size, 1e-3f);
        // All six vertices repeat the particle's centre and differ only in the corner, leaving the
        // quad to be spread along uRight and uUp in the shader.
        for (const auto& c : kCorners)
          particleData_.insert(particleData_.end(), {q.position.x, q.position.y, q.position.z, c[0], c[1],
                                                     size, q.color.x, q.color.y, q.color.z, q.color.w});
      }
    }
    if (particleData_.empty()) continue;
    if (!ready) {
      ready = true;
      const float fogEnd = std::min(settings.fogEnd, camera.farClipPlane);
      SetMeshUniforms(p, camera.ViewProjectionMatrix(), eye, settings.horizonColor,
                      {std::min(settings.fogStart, fogEnd * 0.9f), fogEnd});
      const Vec3 right = camera.GetTransform().Right();
      const Vec3 up = camera.GetTransform().Up();
      gl::Uniform3fv(p["uRight"], 1, &right[0]);
      gl::Uniform3fv(p["uUp"], 1, &up[0]);
      gl::Uniform1f(p["uGroundY"], groundY_);
      gl::Enable(GL_DEPTH_TEST);
      gl::DepthMask(GL_FALSE);
      gl::Enable(GL_BLEND);
    }
    gl::Uniform1f(p["uAdditive"], pass == 2 ? 1.0f : 0.0f);
    // Added light gives the same sum in any order and leaves the target's alpha alone. The other
    // passes blend in stored order, without sorting by distance.
    if (pass == 2)
      gl::BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawSoftBatch(particleData_);
  }
  if (ready) gl::DepthMask(GL_TRUE);
}

}  // namespace render
