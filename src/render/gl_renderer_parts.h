// SPDX-License-Identifier: MIT
#pragma once
/// The inside of GlRenderer, shared by its files and included by them only:
/// the renderer's own types (its shader programs, the GPU copies of meshes
/// and sprites, the interface's vertex, a mesh shown inside a widget), the
/// shaders' sources and the helpers more than one of its files uses.
///
/// The renderer's files: gl_renderer.cpp (making and ending the renderer, the
/// frame, the offscreen picture of the world, reading the screen back),
/// gl_renderer_world.cpp (the sky, the meshes, their shadows, trails and
/// particles), gl_renderer_interface.cpp (the widgets, their motion, meshes
/// shown inside widgets and the immediate-mode GUI) and
/// gl_renderer_shaders.cpp (the shaders' sources and how they are built).

#include <cstdint>
#include <memory>

#include "engine/canvas.h"
#include "engine/math.h"
#include "engine/scene_object.h"
#include "render/gl.h"
#include "render/gl_renderer.h"

namespace engine {
class Mesh;
class MeshFilter;
}  // namespace engine

namespace render {

// The renderer's files write the engine's maths types short.
using engine::Mat4;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

/// The sources of the renderer's programs, in GLSL 3.30 core (glsl_dialect.h
/// turns them into the browser's dialect).
namespace shaders {
extern const char* const kMeshVs;
extern const char* const kMeshFs;
extern const char* const kParticleVs;
extern const char* const kParticleFs;
extern const char* const kSoftVs;
extern const char* const kSoftFs;
extern const char* const kScreenVs;
extern const char* const kScreenFs;
extern const char* const kUiVs;
extern const char* const kUiFs;
}  // namespace shaders

class GlRenderer::Program {
 public:
  /// Throws std::runtime_error when a shader does not compile or the program
  /// does not link.
  Program(const char* vs, const char* fs);
  ~Program();
  int operator[](const char* name) const { return gl::GetUniformLocation(id, name); }
  unsigned id = 0;
};

struct GlRenderer::GpuMesh {
  std::weak_ptr<engine::Mesh> owner;
  uint32_t revision = 0;
  unsigned vao = 0, vbo = 0, ebo = 0;
  int indexCount = 0;
  uint64_t lastUsed = 0;
  ~GpuMesh() {
    gl::DeleteBuffers(1, &vbo);
    gl::DeleteBuffers(1, &ebo);
    gl::DeleteVertexArrays(1, &vao);
  }
};

struct GlRenderer::Texture {
  // Tell a new sprite (or new kept pixels) at a reused address apart.
  uint64_t serial = 0;
  const uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  unsigned id = 0;
  uint64_t lastUsed = 0;
  ~Texture() { gl::DeleteTextures(1, &id); }
};

struct GlRenderer::UiVertex {
  float x, y, u, v;
  float r, g, b, a;
  float lx, ly;
  float sx, sy, mode;
  float radius, blur;
};

struct GlRenderer::Preview {
  const engine::SceneObject* host;
  const engine::MeshFilter* filter;
  Vec4 tint;
};

// The vertex of meshes and particles alike, ten floats: a mesh's position,
// normal and colour (3, 3, 4), or a particle's centre, corner and size, and
// colour; set on the vertex array and buffer bound now.
inline void SetTenFloatVertexLayout() {
  const GLsizei stride = 10 * sizeof(float);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
}

/// True when `obj` lies inside a canvas: a mesh there is shown by the widget
/// that holds it, not in the world.
inline bool UnderCanvas(const engine::SceneObject& obj) {
  for (const engine::SceneObject* o = &obj; o; o = o->Parent())
    if (o->GetComponent<engine::Canvas>()) return true;
  return false;
}

}  // namespace render
