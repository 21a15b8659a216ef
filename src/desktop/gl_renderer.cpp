/*
 * Draws a frame of the game with OpenGL: Render clears the window, draws the main camera's world,
 * then lays the interface and the GUI commands over it. DrawMeshes has to come first in the world,
 * because its walk over the scene collects the trails, particle systems and ground height that the
 * later steps read. BeginScene and EndScene bracket the world when it is antialiased. Meshes and
 * sprites are copied to the GPU when first drawn and cached by address until they go unused.
 * Interface quads gather in one batch, which is drawn whenever the texture or the clip changes.
 * The OpenGL context must be current from construction through destruction.
 */
#include "desktop/gl_renderer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "desktop/desktop_libraries.h"
#include "desktop/glsl_dialect.h"
#include "desktop/scene_geometry.h"
#include "desktop/ui_motion.h"
#include "engine/button.h"
#include "engine/camera.h"
#include "engine/gui.h"
#include "engine/image.h"
#include "engine/interface_cues.h"
#include "engine/mesh.h"
#include "engine/mesh_filter.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/plane.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_snap.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "engine/trail_renderer.h"
#include "engine/transform.h"
#include "engine/ui_event_system.h"

namespace desktop {

using engine::Mat4;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// The vertex of meshes and particles alike, ten floats: a mesh's position,
// normal and colour (3, 3, 4), or a particle's centre, corner and size, and
// colour; set on the vertex array and buffer bound now.
void SetTenFloatVertexLayout() {
  // Ten floats are 40 bytes, with the three attributes at bytes 0, 12 and 24. Each pointer call
  // records the array buffer bound at that moment, so the vertex array and the buffer must both be
  // bound before this is called. The locations match those in the mesh, particle and soft shaders.
  const GLsizei stride = 10 * sizeof(float);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
}

// The normal goes through a matrix of its own because the model matrix would tilt it wherever an
// object is scaled unevenly. Its length is not kept here; the fragment shader normalises it. The
// tint multiplies the vertex colour, alpha included.
constexpr const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uTint;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMatrix * aNormal;
  vColor = aColor * uTint;
  gl_Position = uViewProj * w;
}
)";

// Ambient light runs from bounce to sky with the normal's height: a facet facing down takes all
// bounce, a vertical one half of each. The rim is cubed to stay near the silhouette: a facet
// turned 60 degrees from the eye has edge 0.5 and gets only an eighth of it. Fog applies only when
// uFog's end lies beyond its start, so equal values switch it off.
constexpr const char* kMeshFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uBounce;
uniform float uRim;
uniform vec3 uEye;
uniform vec4 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  // Each facet is one colour: its normal is the face's.
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uEye - vWorld);
  if (dot(n, toEye) < 0.0) n = -n;  // a face seen from behind is lit as its front
  float sun = max(dot(n, -uLightDir), 0.0);
  // Cool sky light from above, warm green bounce from below.
  vec3 ambient = mix(uBounce, uSky, 0.5 + 0.5 * n.y);
  float edge = 1.0 - max(dot(n, toEye), 0.0);
  float rim = uRim * edge * edge * edge * (0.5 + 0.5 * n.y);
  vec3 c = vColor.rgb * (ambient + uSun * sun) + uSky * rim;
  float f = uFog.y > uFog.x ? smoothstep(uFog.x, uFog.y, distance(vWorld, uEye)) : 0.0;
  fragColor = vec4(mix(c, uFogColor.rgb, f), vColor.w);
}
)";

// A particle's size is negative when it is not lit (fire, sparks).
constexpr const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec3 aCornerSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uGroundY;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
flat out float vLit;
void main() {
  float size = abs(aCornerSize.z);
  // Kept above the ground by its own radius, so the ground never cuts a puff.
  vec3 c = vec3(aCenter.x, max(aCenter.y, uGroundY + 0.5 * size), aCenter.z);
  vec3 w = c + (uRight * aCornerSize.x + uUp * aCornerSize.y) * (0.5 * size);
  vCorner = aCornerSize.xy;
  vColor = aColor;
  vWorld = w;
  vLit = aCornerSize.z > 0.0 ? 1.0 : 0.0;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Soft round sprites: lit balls of smoke, or glowing fire with a hot core.
constexpr const char* kParticleFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
flat in float vLit;
uniform vec3 uEye;
uniform vec4 uFogColor;
uniform vec2 uFog;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uLightDir;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uBounce;
uniform float uAdditive;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  if (r >= 1.0) discard;
  vec3 rgb = vColor.rgb;
  float a;
  if (vLit > 0.5) {
    // A ball: its normal from where on the sprite the fragment is.
    vec3 toward = normalize(cross(uRight, uUp));
    vec3 n = normalize(uRight * vCorner.x + uUp * vCorner.y + toward * sqrt(1.0 - r * r));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    vec3 ambient = mix(uBounce, uSky, 0.5 + 0.5 * n.y);
    rgb *= ambient + uSun * max(dot(n, -uLightDir), 0.0);
    a = vColor.w * (1.0 - smoothstep(0.55, 1.0, r));
  } else {
    // Deeper red at the edge, white-hot in the middle while it is young.
    float fall = 1.0 - r;
    a = vColor.w * smoothstep(0.0, 0.45, fall);
    rgb = mix(rgb * vec3(0.92, 0.62, 0.45), rgb, smoothstep(0.0, 0.6, fall));
    rgb = mix(rgb, vec3(1.0, 0.98, 0.9), 0.7 * fall * fall * vColor.w * vColor.w);
  }
  if (a <= 0.003) discard;
  float f = uFog.y > uFog.x ? smoothstep(uFog.x, uFog.y, distance(vWorld, uEye)) : 0.0;
  rgb = mix(rgb, uFogColor.rgb, f);
  // Added light fades with the fog instead of taking its colour.
  fragColor = uAdditive > 0.5 ? vec4(rgb * a * (1.0 - f), 1.0) : vec4(rgb, a);
}
)";

// Blob shadows and trail ribbons: a position, a local coordinate and a colour.
constexpr const char* kSoftVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aLocal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vLocal;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vLocal = aLocal.xy;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Blob shadows (uRibbon 0): a soft ellipse, darkest in the middle; and trail
// ribbons (uRibbon 1), soft at their two edges, local x running across from
// -1 to 1. One program for both: the driver keeps a megabyte or so per program.
constexpr const char* kSoftFs = R"(#version 330 core
in vec2 vLocal;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEye;
uniform vec4 uFogColor;
uniform vec2 uFog;
uniform float uRibbon;
out vec4 fragColor;
void main() {
  float f = uFog.y > uFog.x ? smoothstep(uFog.x, uFog.y, distance(vWorld, uEye)) : 0.0;
  if (uRibbon < 0.5) {
    float r = length(vLocal);
    float a = vColor.w * (1.0 - smoothstep(0.25, 1.0, r));
    a *= 1.0 - f;
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb, a);
  } else {
    float edge = 1.0 - abs(vLocal.x);
    float a = vColor.w * smoothstep(0.0, 0.7, edge);
    if (a <= 0.003) discard;
    fragColor = vec4(mix(vColor.rgb, uFogColor.rgb, f), a * (1.0 - 0.5 * f));
  }
}
)";

// One full-screen triangle, two uses. With uSky set: the sky, on the far
// plane, from the horizon's colour to the zenith's by the height of the view
// ray. Without: the world's picture onto the screen, smoothed where edges
// show when uSmooth is set (as FXAA does: a pixel that stands out in
// lightness from its neighbours is blended with the one across the edge),
// else copied.
constexpr const char* kScreenVs = R"(#version 330 core
uniform float uSky;
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, uSky > 0.5 ? 1.0 : 0.0, 1.0);
}
)";

// The sky reaches the zenith's colour once the ray's height is 1 / 2.2, about 27 degrees up, and
// stays at the horizon's colour below it. The filter skips pixels with little contrast, then takes
// at most half of the neighbour across the edge. A lone white pixel among black ones has contrast
// 1 and average 0, so blend is 1 and it becomes half grey. uOrigin turns window pixels into texels
// of the game's own area.
constexpr const char* kScreenFs = R"(#version 330 core
in vec2 vNdc;
uniform float uSky;
uniform mat4 uInvViewProj;
uniform vec4 uHorizon;
uniform vec4 uZenith;
uniform sampler2D uScene;
uniform ivec2 uOrigin;
uniform float uSmooth;
out vec4 fragColor;
// Whole texels only: filtered reads cost a software rasteriser far more.
vec3 At(ivec2 p) { return texelFetch(uScene, clamp(p, ivec2(0), textureSize(uScene, 0) - 1), 0).rgb; }
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  if (uSky > 0.5) {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = clamp(dir.y * 2.2, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon.rgb, uZenith.rgb, sqrt(t)), 1.0);
    return;
  }
  ivec2 p = ivec2(gl_FragCoord.xy) - uOrigin;
  vec3 m = At(p);
  if (uSmooth < 0.5) { fragColor = vec4(m, 1.0); return; }
  float lN = Luma(At(p + ivec2(0, 1))), lS = Luma(At(p - ivec2(0, 1)));
  float lE = Luma(At(p + ivec2(1, 0))), lW = Luma(At(p - ivec2(1, 0)));
  float lM = Luma(m);
  float lo = min(lM, min(min(lN, lS), min(lE, lW)));
  float hi = max(lM, max(max(lN, lS), max(lE, lW)));
  if (hi - lo < max(0.05, hi * 0.125)) { fragColor = vec4(m, 1.0); return; }
  // Blend across the edge with the neighbour on its other side, by how much
  // the pixel stands out from its four neighbours.
  bool horizontal = abs(lN + lS - 2.0 * lM) >= abs(lE + lW - 2.0 * lM);
  ivec2 step = horizontal ? ivec2(0, 1) : ivec2(1, 0);
  float g1 = horizontal ? lS : lW, g2 = horizontal ? lN : lE;
  ivec2 across = abs(g1 - lM) >= abs(g2 - lM) ? -step : step;
  float average = (lN + lS + lE + lW) * 0.25;
  float blend = smoothstep(0.0, 1.0, clamp(abs(average - lM) / (hi - lo), 0.0, 1.0));
  fragColor = vec4(mix(m, At(p + across), 0.5 * blend * blend), 1.0);
}
)";

// Positions are pixels of the game's area, which uProj maps to the screen. Size, mode and shape
// are equal at all corners of a quad and passed flat, so the fragment shader gets them without
// interpolation while one batch can still mix modes.
constexpr const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec3 aSizeMode;
layout(location = 5) in vec2 aShape;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec3 vSizeMode;
flat out vec2 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vSizeMode = aSizeMode;
  vShape = aShape;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// Local coordinates are scaled to pixels before distances are taken, so Cover makes an edge one
// pixel wide at any size: distance -0.5 is fully covered, 0 half, 0.5 not at all. A ring in a
// 100-pixel square has outer 50 and a band centred on 42.5 with half width 7.5, thus from 35 to
// 50.
constexpr const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec3 vSizeMode;
flat in vec2 vShape;
uniform sampler2D uTexture;
out vec4 fragColor;
float Cover(float d) { return clamp(0.5 - d, 0.0, 1.0); }
// Signed distance to a box of half size h with corners of radius r.
float RoundBox(vec2 p, vec2 h, float r) {
  vec2 q = abs(p) - (h - r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  int mode = int(vSizeMode.z + 0.5);
  vec2 size = vSizeMode.xy;
  vec2 p = (vLocal - 0.5) * size;
  vec4 c = vColor;
  if (mode == 1) {
    c *= texture(uTexture, vUv);
  } else if (mode == 2) {
    c.w *= texture(uTexture, vUv).x;
  } else if (mode == 3) {
    c.w *= Cover(length(p) - 0.5 * min(size.x, size.y));
  } else if (mode == 4) {
    float r = 0.22 * min(size.x, size.y);
    vec2 q = abs(p) - (0.5 * size - r);
    c.w *= Cover(length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r);
  } else if (mode == 5) {
    float outer = 0.5 * min(size.x, size.y);
    float d = abs(length(p) - outer * 0.85) - outer * 0.15;
    c.w *= Cover(d);
  } else if (mode == 6) {
    c.w *= Cover(RoundBox(p, 0.5 * size, min(vShape.x, 0.5 * min(size.x, size.y))));
  } else if (mode == 7) {
    // A soft shadow: the box shrunk by the blur, faded over twice the blur.
    float blur = max(vShape.y, 0.5);
    vec2 h = max(0.5 * size - blur, vec2(0.5));
    float d = RoundBox(p, h, min(vShape.x, min(h.x, h.y)));
    c.w *= 1.0 - smoothstep(-blur, blur, d);
  }
  if (c.w <= 0.002) discard;
  fragColor = c;
}
)";

// The numbers are the ones kUiFs compares against, so both must change together. They travel in
// the vertex as floats and are rounded back in the shader. kGlyph reads the texture's red channel
// as coverage; only kShape and kShadow use the vertex's radius, and only kShadow its blur.
enum UiMode {
  kPlain = 0,
  kTextured = 1,
  kGlyph = 2,
  kCircle = 3,
  kRounded = 4,
  kRing = 5,
  kShape = 6,
  kShadow = 7
};

/// The pictures the interface draws as shapes of its own at any size (crisp
/// corners, a lip and a drop shadow) instead of stretching their pixels.
enum class UiShape { None, Panel, Card, Button, Round };

// The sprite's name decides when it has one, and the procedural kind counts only for a nameless
// sprite. A sprite with some other name but the procedural kind "button" therefore gets None here,
// and may still be drawn through ProceduralMode.
UiShape ShapeOf(const engine::Sprite& sprite) {
  const std::string& n = sprite.name.empty() ? sprite.procedural : sprite.name;
  if (n == "panel") return UiShape::Panel;
  if (n == "card") return UiShape::Card;
  if (n == "button") return UiShape::Button;
  if (n == "round_button") return UiShape::Round;
  return UiShape::None;
}

// Picks the shader mode for a sprite without pixels. Names it does not know, the empty one
// included, give a plain rectangle. "button" and "panel" still matter here because DrawGui does
// not ask ShapeOf.
int ProceduralMode(const std::string& name) {
  if (name == "circle" || name == "disc" || name == "knob") return kCircle;
  if (name == "rounded" || name == "button" || name == "panel") return kRounded;
  if (name == "ring") return kRing;
  return kPlain;
}

// Returns a shader the caller must delete. On failure the shader is deleted first and the driver's
// log, cut to what fits the buffer, goes into the exception. The adapted text is kept in a local
// string because GL is given a pointer into it; GL copies the source during the call.
unsigned Compile(GLenum type, const char* source) {
  const unsigned s = gl::CreateShader(type);
  const std::string text = ShaderForContext(source);
  const char* lines = text.c_str();
  gl::ShaderSource(s, 1, &lines, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    gl::DeleteShader(s);
    throw std::runtime_error(std::string("a shader does not compile: ") + log);
  }
  return s;
}

// The object itself counts as well as its ancestors. DrawMeshes skips what this accepts and
// DrawInterface skips what it rejects, which keeps a mesh from being drawn in both the world and a
// widget.
bool UnderCanvas(const engine::SceneObject& obj) {
  for (const engine::SceneObject* o = &obj; o; o = o->Parent())
    if (o->GetComponent<engine::Canvas>()) return true;
  return false;
}

/// The nearest object at or above `obj` with a layout rectangle.
const engine::SceneObject* RectHost(const engine::SceneObject& obj) {
  for (const engine::SceneObject* o = &obj; o; o = o->Parent())
    if (o->GetComponent<engine::RectTransform>()) return o;
  return nullptr;
}

}  // namespace

// Owns a linked program. Looking up a uniform the program does not have gives -1, and GL ignores
// values set at -1; SetMeshUniforms relies on this when it sets uRim on the particle program. The
// lookup asks the driver on each use, so the names are not cached.
class GlRenderer::Program {
 public:
  Program(const char* vs, const char* fs) {
    const unsigned v = Compile(GL_VERTEX_SHADER, vs);
    const unsigned f = Compile(GL_FRAGMENT_SHADER, fs);
    id = gl::CreateProgram();
    gl::AttachShader(id, v);
    gl::AttachShader(id, f);
    gl::LinkProgram(id);
    // While attached, the shaders are only marked for deletion; GL frees them together with the
    // program, so nothing else has to keep their names.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(id, GL_LINK_STATUS, &ok);
    // An exception from a constructor means the destructor will not run, so the program is deleted
    // by hand before throwing.
    if (!ok) {
      char log[2048] = {};
      gl::GetProgramInfoLog(id, sizeof log, nullptr, log);
      gl::DeleteProgram(id);
      throw std::runtime_error(std::string("a shader program does not link: ") + log);
    }
  }
  ~Program() { gl::DeleteProgram(id); }
  int operator[](const char* name) const { return gl::GetUniformLocation(id, name); }
  unsigned id = 0;
};

// A mesh's copy on the GPU. The weak owner lets the mesh die while its copy is cached, and lets
// Upload tell a new mesh at a reused address from the old one. An entry for an empty or invalid
// mesh keeps its names at zero, which GL ignores when deleting.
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
  // Only compared with the sprite's current address, not read through, so it may outlast the
  // pixels it pointed to.
  const uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  unsigned id = 0;
  uint64_t lastUsed = 0;
  ~Texture() { gl::DeleteTextures(1, &id); }
};

// Fifteen floats, 60 bytes. UiQuad fills it by position and the constructor describes it to GL by
// offset, so adding or moving a field means changing both, along with the shader's inputs.
struct GlRenderer::UiVertex {
  float x, y, u, v;
  float r, g, b, a;
  float lx, ly;
  float sx, sy, mode;
  float radius, blur;
};

// The pointers are borrowed from the scene for one frame: DrawInterface empties and rebuilds the
// list before it uses it. The host is the widget whose rectangle frames the mesh.
struct GlRenderer::Preview {
  const engine::SceneObject* host;
  const engine::MeshFilter* filter;
  Vec4 tint;
};

// Needs a current context. A shader that fails to compile or link throws std::runtime_error out of
// here, so no renderer exists without all of its programs.
GlRenderer::GlRenderer(const uint8_t* fontData, size_t fontSize) {
  font_ = std::make_unique<FontAtlas>(fontData, fontSize);
  meshProgram_ = std::make_unique<Program>(kMeshVs, kMeshFs);
  particleProgram_ = std::make_unique<Program>(kParticleVs, kParticleFs);
  softProgram_ = std::make_unique<Program>(kSoftVs, kSoftFs);
  screenProgram_ = std::make_unique<Program>(kScreenVs, kScreenFs);
  // A software rasteriser keeps its buffers in the game's memory and shades
  // every sample on the processor.
  if (const auto* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER))) {
    // Recognised by a part of the driver's renderer name. The flag only steers the automatic
    // antialiasing in BeginScene, which then smooths the finished picture instead of keeping
    // several samples per pixel. Without a name the flag keeps its default.
    const std::string renderer(name);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software"})
      if (renderer.find(software) != std::string::npos) softwareRasteriser_ = true;
  }
  uiProgram_ = std::make_unique<Program>(kUiVs, kUiFs);
  // Every program is built: the driver may let its compiler go (Mesa drops
  // its library of built-in functions, several megabytes), and the game's
  // own data, loaded next, takes that memory over.
  if (epoxy::gl_version() >= 41 || epoxy::has_gl_extension("GL_ARB_ES2_compatibility"))
    gl::ReleaseShaderCompiler();

  gl::GenTextures(1, &fontTexture_);
  gl::BindTexture(GL_TEXTURE_2D, fontTexture_);
  // The atlas has one byte per pixel, and GL by default expects each row to start at a multiple of
  // four bytes. A width of 510 would be read as 512 bytes a row and the glyphs would come out
  // slanted.
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->Width(), font_->Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_->Pixels().data());
  // The upload has copied the pixels by now, so the atlas can drop them; UiText still needs the
  // atlas for its layout.
  font_->ReleasePixels();
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // One white texel for batches that use no picture: UiFlush binds it in place of texture 0, so
  // the sampler has a complete texture even when the shader mode does not read it.
  const uint8_t white[4] = {255, 255, 255, 255};
  gl::GenTextures(1, &whiteTexture_);
  gl::BindTexture(GL_TEXTURE_2D, whiteTexture_);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps, and a texture without them would count as
  // incomplete; a plain filter avoids that.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // The core profile does not draw without a vertex array bound, even where the shader makes its
  // corners from gl_VertexID and reads no attribute. The sky and EndScene bind this one.
  gl::GenVertexArrays(1, &emptyVao_);

  // Shared by shadows, trails and particles. DrawSoftBatch refills the buffer under the same name,
  // so the attribute pointers set here once stay valid.
  gl::GenVertexArrays(1, &particleVao_);
  gl::GenBuffers(1, &particleVbo_);
  gl::BindVertexArray(particleVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  SetTenFloatVertexLayout();

  gl::GenVertexArrays(1, &uiVao_);
  gl::GenBuffers(1, &uiVbo_);
  gl::BindVertexArray(uiVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  const GLsizei uStride = sizeof(UiVertex);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uStride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uStride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uStride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, uStride, reinterpret_cast<void*>(offsetof(UiVertex, lx)));
  gl::EnableVertexAttribArray(4);
  gl::VertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, uStride, reinterpret_cast<void*>(offsetof(UiVertex, sx)));
  gl::EnableVertexAttribArray(5);
  gl::VertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, uStride,
                          reinterpret_cast<void*>(offsetof(UiVertex, radius)));
  gl::BindVertexArray(0);

  uiVertices_.reserve(4096);
  entrances_.reserve(16);
  shakes_.reserve(16);
  glyphs_.reserve(512);
  // A quad is six vertices of ten floats, 60 floats, so this starts with room for 1000 particles.
  // The reservations save growing during play and are no limits: the vectors still grow past them.
  particleData_.reserve(60 * 1000);
  shadowData_.reserve(60 * 256);
  trailData_.reserve(60 * 64 * engine::TrailRenderer::kCapacity);
  casters_.reserve(256);
  trails_.reserve(64);
  particleSystems_.reserve(64);
  trailPoints_.reserve(engine::TrailRenderer::kCapacity);
}

// Clearing the two maps runs the deleters of their GPU copies here. The programs go afterwards,
// with the members, so the context has to stay current until the whole object is gone.
GlRenderer::~GlRenderer() {
  FreeSceneTargets();
  meshes_.clear();
  textures_.clear();
  gl::DeleteTextures(1, &fontTexture_);
  gl::DeleteTextures(1, &whiteTexture_);
  gl::DeleteVertexArrays(1, &emptyVao_);
  gl::DeleteBuffers(1, &particleVbo_);
  gl::DeleteVertexArrays(1, &particleVao_);
  gl::DeleteBuffers(1, &uiVbo_);
  gl::DeleteVertexArrays(1, &uiVao_);
}

// The frame counter rises first because Upload and SpriteTexture stamp what they use with it. The
// steps then depend on each other's order: the world before the interface, and DrawInterface
// before DrawGui, which reuses the projection and blending set there.
void GlRenderer::Render(const engine::Scene& scene, const GameViewport& viewport) {
  ++frame_;
  screen_ = viewport.Screen();
  const Vec2 drawable = viewport.DrawableSize();

  // A clear ignores the viewport but obeys the scissor, so the test goes off for the bars to be
  // painted over the whole window. It comes back on below, limited to the game's area.
  gl::Disable(GL_SCISSOR_TEST);
  // Clears honour the write masks; the last frame's interface left depth writes off.
  gl::DepthMask(GL_TRUE);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::Viewport(0, 0, static_cast<int>(drawable.x), static_cast<int>(drawable.y));
  gl::ClearColor(settings.barColor.x, settings.barColor.y, settings.barColor.z, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  gl::Viewport(screen_.x, screen_.y, screen_.width, screen_.height);
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(screen_.x, screen_.y, screen_.width, screen_.height);

  const engine::Camera* camera = engine::Camera::Main();
  if (camera) {
    // The whole window was cleared above; the sky fills what the meshes leave.
    const bool offscreen = BeginScene();
    DrawMeshes(scene, *camera);
    DrawTrails(scene, *camera);
    DrawParticles(*camera);
    // Only after a BeginScene that returned true; otherwise the world is already on the screen.
    // The interface comes after this step, so its text does not pass through the smoothing filter.
    if (offscreen) EndScene();
  } else {
    // Without a camera the game's area gets a plain dark ground and the interface is still drawn.
    // The scissor keeps this clear off the bars.
    gl::ClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  DrawInterface(scene);
  DrawGui();
  gl::Disable(GL_SCISSOR_TEST);

  // Forget GPU copies nobody has drawn for a while (a mesh or sprite that went away).
  if (frame_ % 600 == 0) {
    // At 60 frames a second this looks every ten seconds and drops what has gone undrawn for a
    // minute. A mesh whose owner died goes at the first look; a texture has no owner to ask, so
    // only its age counts. Anything dropped too early is simply uploaded again.
    for (auto it = meshes_.begin(); it != meshes_.end();)
      it = (it->second->owner.expired() || frame_ - it->second->lastUsed > 3600) ? meshes_.erase(it) : ++it;
    for (auto it = textures_.begin(); it != textures_.end();)
      it = frame_ - it->second->lastUsed > 3600 ? textures_.erase(it) : ++it;
  }
#if defined(__GLIBC__)
  // The C library keeps the pages of what was freed inside its heap (the
  // driver's scratch, a picture's pixels once uploaded) for later requests;
  // once a second they go back to the system.
  if (frame_ % 60 == 0) malloc_trim(0);
#endif
}

// GL ignores name 0 when deleting, so this works whichever of the targets were made. The names are
// zeroed because the driver may hand a deleted name out again, and the zeroed size makes
// BeginScene build anew.
void GlRenderer::FreeSceneTargets() {
  gl::DeleteFramebuffers(1, &sceneFbo_);
  gl::DeleteTextures(1, &sceneTexture_);
  gl::DeleteFramebuffers(1, &msFbo_);
  gl::DeleteRenderbuffers(1, &msColor_);
  gl::DeleteRenderbuffers(1, &msDepth_);
  sceneFbo_ = sceneTexture_ = msFbo_ = msColor_ = msDepth_ = 0;
  sceneWidth_ = sceneHeight_ = 0;
}

// Chooses the antialiasing for this frame and prepares its targets. True means that EndScene must
// follow; false means the world goes straight to the screen, which is also what happens for an
// empty area or after targets once failed.
bool GlRenderer::BeginScene() {
  using AA = RenderSettings::Antialiasing;
  AA mode = settings.antialiasing;
  if (mode == AA::Automatic) mode = softwareRasteriser_ ? AA::PostProcess : AA::Multisample;
  if (sceneFailed_ || screen_.width <= 0 || screen_.height <= 0) mode = AA::Off;
  activeAntialiasing_ = mode;
  if (mode == AA::Off) return false;

  const bool multisample = mode == AA::Multisample;
  // The targets last from frame to frame and are rebuilt only when the game's area changes size or
  // the method switches between multisampling and smoothing.
  if (screen_.width != sceneWidth_ || screen_.height != sceneHeight_ || multisample != sceneMultisampled_) {
    FreeSceneTargets();
    sceneWidth_ = screen_.width;
    sceneHeight_ = screen_.height;
    sceneMultisampled_ = multisample;
    gl::GenTextures(1, &sceneTexture_);
    gl::BindTexture(GL_TEXTURE_2D, sceneTexture_);
    // No pixels are passed, so this only sets the storage aside; EndScene fills it by a resolve or
    // a copy.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sceneWidth_, sceneHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    bool complete = true;
    if (multisample) {
      // Drawn with four samples, resolved into the texture.
      gl::GenFramebuffers(1, &sceneFbo_);
      gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
      gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture_, 0);
      complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      GLint maxSamples = 0;
      gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
      // Drivers may offer fewer samples than four, and asking for more than the maximum is an
      // error. Colour and depth take the same count, since a framebuffer whose attachments differ
      // in samples is incomplete.
      const int samples = std::min(4, static_cast<int>(maxSamples));
      gl::GenRenderbuffers(1, &msColor_);
      gl::BindRenderbuffer(GL_RENDERBUFFER, msColor_);
      gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sceneWidth_, sceneHeight_);
      gl::GenRenderbuffers(1, &msDepth_);
      gl::BindRenderbuffer(GL_RENDERBUFFER, msDepth_);
      gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, sceneWidth_,
                                         sceneHeight_);
      gl::GenFramebuffers(1, &msFbo_);
      gl::BindFramebuffer(GL_FRAMEBUFFER, msFbo_);
      gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
      gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
      // Both framebuffers must be complete, the one that resolves into the texture and the one
      // drawn with samples; if either is not, the targets are given up together.
      complete = complete && gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    // Smoothed afterwards, the world is drawn on the screen itself, with the
    // window's own depth buffer, and copied into the texture for the filter:
    // a software rasteriser keeps every buffer in the game's memory, and a
    // second depth buffer the size of the screen costs two megabytes.
    if (!complete) {
      // Drawn straight to the screen from now on, unsmoothed.
      gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
      FreeSceneTargets();
      sceneFailed_ = true;
      activeAntialiasing_ = AA::Off;
      return false;
    }
  }
  // The multisampled target starts at 0, 0, while the game's area may lie further in, beside the
  // bars. The window's viewport would shift the picture and its scissor would cut it, so both
  // change here and EndScene puts them back.
  if (multisample) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    gl::Viewport(0, 0, sceneWidth_, sceneHeight_);
    gl::Disable(GL_SCISSOR_TEST);
  }
  // On the screen, the scissor keeps the clear to the game's own area.
  gl::ClearColor(settings.horizonColor.x, settings.horizonColor.y, settings.horizonColor.z, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

// Brings the world's picture into sceneTexture_, then draws that texture over the game's area. A
// multisampled world is resolved by the blit; a smoothed one was drawn on the screen and is copied
// from there. It leaves the window's framebuffer bound and depth writes on.
void GlRenderer::EndScene() {
  if (sceneMultisampled_) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo_);
    gl::BlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, sceneWidth_, sceneHeight_, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(screen_.x, screen_.y, screen_.width, screen_.height);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(screen_.x, screen_.y, screen_.width, screen_.height);
  } else {
    gl::BindTexture(GL_TEXTURE_2D, sceneTexture_);
    // The filter reads a pixel's neighbours while writing to the screen, and a shader cannot
    // sample the framebuffer it draws to, so it works from this copy. The source starts at the
    // area's corner in the window.
    gl::CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, screen_.x, screen_.y, sceneWidth_, sceneHeight_);
  }
  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_BLEND);
  const Program& p = *screenProgram_;
  gl::UseProgram(p.id);
  gl::Uniform1f(p["uSky"], 0.0f);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, sceneTexture_);
  gl::Uniform1i(p["uScene"], 0);
  gl::Uniform2i(p["uOrigin"], screen_.x, screen_.y);
  // A resolved picture has its smooth edges already and is only copied; the filter runs for the
  // other method.
  gl::Uniform1f(p["uSmooth"], sceneMultisampled_ ? 0.0f : 1.0f);
  gl::BindVertexArray(emptyVao_);
  // The vertex shader turns the numbers 0, 1 and 2 into (-1, -1), (3, -1) and (-1, 3). This
  // triangle covers the whole viewport and what lies outside is clipped away.
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
}

void GlRenderer::DrawSky(const engine::Camera& camera) {
  // On the far plane, drawn where the depth buffer is still clear.
  gl::Enable(GL_DEPTH_TEST);
  // The sky's depth is exactly 1, the value a clear writes. The meshes' LESS test would reject it
  // everywhere; LEQUAL lets it through where nothing nearer was drawn. LESS is put back at the end
  // for the steps that follow.
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_BLEND);
  const Program& p = *screenProgram_;
  gl::UseProgram(p.id);
  gl::Uniform1f(p["uSky"], 1.0f);
  // The shader takes a point on the near plane and one on the far plane back into the world and
  // subtracts them. The camera's position drops out, leaving the direction of the view ray.
  const Mat4 inv = glm::inverse(camera.ViewProjectionMatrix());
  gl::UniformMatrix4fv(p["uInvViewProj"], 1, GL_FALSE, &inv[0][0]);
  gl::Uniform4fv(p["uHorizon"], 1, &settings.horizonColor[0]);
  gl::Uniform4fv(p["uZenith"], 1, &settings.zenithColor[0]);
  gl::BindVertexArray(emptyVao_);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::DepthFunc(GL_LESS);
  gl::DepthMask(GL_TRUE);
}

// Serves the mesh and the particle program alike, and leaves the given one in use so that callers
// can add uniforms of their own. The light direction may have any length except zero, as it is
// normalised here. The ambient setting scales sky and bounce together.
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

// Gives the mesh's GPU copy, making or renewing it when needed, or null when there is nothing to
// draw. The address alone is not enough as a key: the owner must still be this very mesh, and the
// revision the one uploaded.
GlRenderer::GpuMesh* GlRenderer::Upload(const engine::MeshFilter& filter) {
  if (!filter.mesh) return nullptr;
  const std::shared_ptr<engine::Mesh>& mesh = filter.mesh;
  auto& slot = meshes_[mesh.get()];
  if (slot && slot->owner.lock() == mesh && slot->revision == mesh->Revision()) {
    slot->lastUsed = frame_;
    return slot->indexCount > 0 ? slot.get() : nullptr;
  }
  // Replacing the entry deletes the old buffers. The new one is stamped before the mesh is
  // checked, so a mesh that fails keeps an entry with no indices, and later calls return null from
  // the test above until its revision changes.
  slot = std::make_unique<GpuMesh>();
  slot->owner = mesh;
  slot->revision = mesh->Revision();
  slot->lastUsed = frame_;
  // A mesh with bad indices is never drawn (nor checked again until it changes).
  if (mesh->indices.empty() || !mesh->Validate().empty()) return nullptr;
  std::vector<float> data;
  data.reserve(mesh->positions.size() * 10);
  // Colours and normals count only when there is one for each position. Otherwise the whole mesh
  // is white, or its normals point straight up, and no array is read past its end.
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
  gl::BindVertexArray(slot->vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, slot->vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
  // The index buffer's binding is stored in the vertex array, so it has to be bound while that
  // array is. DrawMesh then needs only the vertex array.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ebo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
  SetTenFloatVertexLayout();
  gl::BindVertexArray(0);
  slot->indexCount = static_cast<int>(mesh->indices.size());
  return slot.get();
}

// Expects the mesh program in use with its camera and light set by SetMeshUniforms; only the
// values of this one mesh are set here. Nothing is drawn when Upload returns null.
void GlRenderer::DrawMesh(const engine::MeshFilter& filter, Vec4 tint, const Mat4& model) {
  GpuMesh* gpu = Upload(filter);
  if (!gpu) return;
  const Program& p = *meshProgram_;
  // The inverse transpose keeps normals at right angles to their faces when the model is scaled
  // unevenly. The translation plays no part, so the 3 by 3 corner is enough.
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
  gl::UniformMatrix4fv(p["uModel"], 1, GL_FALSE, &model[0][0]);
  gl::UniformMatrix3fv(p["uNormalMatrix"], 1, GL_FALSE, &normal[0][0]);
  gl::Uniform4fv(p["uTint"], 1, &tint[0]);
  gl::BindVertexArray(gpu->vao);
  gl::DrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
}

// Sorts the scene into lists in one walk, then draws in a fixed order: opaque meshes fill the
// depth buffer, the sky takes what they left, shadows lie on the ground, and transparent meshes
// blend over all of it.
void GlRenderer::DrawMeshes(const engine::Scene& scene, const engine::Camera& camera) {
  std::array<engine::Plane, 6> planes;
  camera.CalculateFrustumPlanes(planes);
  const Vec3 eye = camera.GetTransform().Position();
  opaque_.clear();
  transparent_.clear();
  casters_.clear();
  trails_.clear();
  particleSystems_.clear();
  // Stands for no ground found yet. The lowest underside among the visible meshes that receive
  // shadows replaces it, and a value still this large afterwards makes groundY_ fall back to the
  // configured height.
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
    if (mr->receivesShadows) ground = std::min(ground, box.center.y - box.extents.y);
    // Only the renderer's own colour decides; the alpha of vertex colours is not looked at. The
    // distance is measured to the object's position, not to its nearest point.
    if (mr->color.w < 0.999f)
      transparent_.emplace_back(glm::distance(eye, mr->GetTransform().Position()), mr);
    else
      opaque_.push_back(mr);
  }
  // Farthest first: transparent meshes write no depth, so each must be blended over the ones
  // behind it.
  std::sort(transparent_.begin(), transparent_.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });

  const float far = camera.farClipPlane;
  // Fog is complete at the far plane at the latest, so meshes fade before they are cut off, and it
  // starts at 90 percent of its end or sooner. With an end of 900, a start of 600 and a far plane
  // at 500, it runs from 450 to 500. Shadows, trails and particles work out the same range.
  const float fogEnd = std::min(settings.fogEnd, far);
  const float fogStart = std::min(settings.fogStart, fogEnd * 0.9f);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  gl::DepthMask(GL_TRUE);
  // Both sides of a facet are drawn; the fragment shader turns the normal of one seen from behind.
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_BLEND);
  SetMeshUniforms(*meshProgram_, camera.ViewProjectionMatrix(), eye, settings.horizonColor,
                  {fogStart, fogEnd});
  for (const engine::MeshRenderer* mr : opaque_)
    DrawMesh(*mr->Filter(), mr->color, mr->GetTransform().LocalToWorld());
  groundY_ = ground < 1e29f ? ground : settings.groundHeight;
  // The sky only where nothing stands in front of it.
  DrawSky(camera);
  DrawShadows(camera);
  if (!transparent_.empty()) {
    // The sky, and the shadows if there were some, put other programs in use, so the mesh program
    // has to be selected again before DrawMesh sets uniforms.
    SetMeshUniforms(*meshProgram_, camera.ViewProjectionMatrix(), eye, settings.horizonColor,
                    {fogStart, fogEnd});
    gl::Enable(GL_BLEND);
    // Colour mixes by alpha, while alpha itself gathers as coverage: 0.5 drawn over 0.5 gives 0.5
    // + 0.5 * 0.5 = 0.75. With the colour's factors it would stay at 0.5.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    for (const auto& [distance, mr] : transparent_)
      DrawMesh(*mr->Filter(), mr->color, mr->GetTransform().LocalToWorld());
    gl::DepthMask(GL_TRUE);
  }
  gl::BindVertexArray(0);
}

// Draws the blobs of all casters in one batch, those out of view included. It needs the casters
// and the ground height from DrawMeshes, and comes after the opaque meshes so that the depth test
// hides what lies behind them.
void GlRenderer::DrawShadows(const engine::Camera& camera) {
  shadowData_.clear();
  // The look is the same for every caster. The height given below is lifted by 0.04 above the
  // ground, because quads lying exactly in its plane would flicker against it.
  const BlobShadowLook look{settings.shadowColor, settings.shadowOpacity};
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
  // The picture's alpha is left as it was: a shadow darkens the colour but adds no coverage.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  DrawSoftBatch(shadowData_);
  gl::DepthMask(GL_TRUE);
  gl::DepthFunc(GL_LESS);
  gl::Disable(GL_BLEND);
}

// Uses the list DrawMeshes collected and joins all ribbons into one batch. trailPoints_ is scratch
// space handed to each trail in turn, so its points must be turned into a ribbon before the next
// trail is collected.
void GlRenderer::DrawTrails(const engine::Scene& scene, const engine::Camera& camera) {
  trailData_.clear();
  const Vec3 eye = camera.GetTransform().Position();
  const double now = scene.GetRuntime().GetTime().time;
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
  // Ribbons are tested against the world's depth but write none, so overlapping ones blend instead
  // of cutting each other off. Blending stays on afterwards; later steps set what they need.
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  DrawSoftBatch(trailData_);
  gl::DepthMask(GL_TRUE);
}

// Draws ten-float vertices as triangles with whatever program and blending the caller has set: 60
// floats make six vertices, hence two triangles. The whole buffer is replaced each time, so the
// driver can give it new storage instead of waiting for an earlier draw to finish with the old.
void GlRenderer::DrawSoftBatch(const std::vector<float>& data) {
  gl::BindVertexArray(particleVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(data.size() / 10));
  gl::BindVertexArray(0);
}

// Each pass gathers the systems of its kind into one batch, so systems of the same kind share a
// draw. It reads the list and the ground height left by DrawMeshes.
void GlRenderer::DrawParticles(const engine::Camera& camera) {
  const Vec3 eye = camera.GetTransform().Position();
  const Program& p = *particleProgram_;
  bool ready = false;
  static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  using Blend = engine::ParticleSystem::Blend;
  // Smoke and debris first, fire over them, then the added light of flashes and sparks.
  for (const int pass : {0, 1, 2}) {
    particleData_.clear();
    for (const engine::ParticleSystem* ps : particleSystems_) {
      // Additive systems go to the last pass even when they are lit; of the others, lit ones go
      // first and unlit ones second.
      const int its = ps->blend == Blend::Additive ? 2 : ps->lit ? 0 : 1;
      if (its != pass) continue;
      const float sign = pass == 0 ? 1.0f : -1.0f;
      for (const auto& q : ps->Particles()) {
        // The sign tells the shader whether the particle is lit, so the size must not be zero: the
        // lower bound keeps a vanished or negative size at a thousandth and leaves the sign to the
        // pass.
        const float size = sign * std::max(q.size, 1e-3f);
        for (const auto& c : kCorners)
          particleData_.insert(particleData_.end(), {q.position.x, q.position.y, q.position.z, c[0], c[1],
                                                     size, q.color.x, q.color.y, q.color.z, q.color.w});
      }
    }
    if (particleData_.empty()) continue;
    // The common state is set at the first pass that has particles and holds for the later ones. A
    // frame without particles changes no state, which is why depth writes are restored only when
    // this ran.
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
    // The shader has already multiplied added light by its alpha, so it is summed as it comes and
    // the picture's alpha is left alone. The other passes are mixed by alpha.
    if (pass == 2)
      gl::BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawSoftBatch(particleData_);
  }
  if (ready) gl::DepthMask(GL_TRUE);
}

// Returns the sprite's texture, uploading it on first use or when its serial, pixel address or
// size has changed. An upload changes the bound texture, which does not disturb queued quads
// because UiFlush binds its own.
unsigned GlRenderer::SpriteTexture(const engine::Sprite& sprite) {
  auto& slot = textures_[&sprite];
  if (slot && slot->serial == sprite.serial && slot->pixels == sprite.pixels.data() &&
      slot->width == sprite.width && slot->height == sprite.height) {
    slot->lastUsed = frame_;
    return slot->id;
  }
  // Pixels made on demand live only until the GPU has its copy.
  std::vector<uint8_t> made;
  const uint8_t* pixels = sprite.PixelsToUpload(made);
  slot = std::make_unique<Texture>();
  slot->serial = sprite.serial;
  // The sprite's own address is kept, not that of the pixels just uploaded: those may lie in the
  // local buffer, which ends with this call, and the next comparison is made with the sprite.
  slot->pixels = sprite.pixels.data();
  slot->width = sprite.width;
  slot->height = sprite.height;
  slot->lastUsed = frame_;
  gl::GenTextures(1, &slot->id);
  gl::BindTexture(GL_TEXTURE_2D, slot->id);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite.width, sprite.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return slot->id;
}

// Selects the texture and clip for the quads that follow, so it must be called before UiQuad.
// Texture 0 stands for none. Neighbouring graphics with the same choice share one draw.
void GlRenderer::UiUse(unsigned texture, const PixelRect* clip) {
  const bool clipped = clip != nullptr;
  if (texture == uiTexture_ && clipped == uiClipped_ && (!clipped || *clip == uiClip_)) return;
  // The quads waiting belong to the old texture and clip, so they have to be drawn before the
  // fields change.
  UiFlush();
  uiTexture_ = texture;
  uiClipped_ = clipped;
  if (clipped) uiClip_ = *clip;
}

// Draws the waiting quads in the order they were queued and empties the batch. Program, texture
// and buffer are bound again each time, since a sprite upload or a preview may have changed them
// in between.
void GlRenderer::UiFlush() {
  if (uiVertices_.empty()) return;
  // The clip is measured from the corner of the game's area, the scissor from that of the window,
  // so the area's origin is added. Sizes are held at zero or more because GL refuses negative
  // ones.
  if (uiClipped_) {
    gl::Scissor(screen_.x + uiClip_.x, screen_.y + uiClip_.y, std::max(0, uiClip_.width),
                std::max(0, uiClip_.height));
  } else {
    gl::Scissor(screen_.x, screen_.y, screen_.width, screen_.height);
  }
  gl::UseProgram(uiProgram_->id);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, uiTexture_ ? uiTexture_ : whiteTexture_);
  gl::BindVertexArray(uiVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(UiVertex)),
                 uiVertices_.data(), GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVertices_.size()));
  uiVertices_.clear();
}

// Queues one rectangle and leaves the drawing to UiFlush. Empty or fully transparent ones are
// dropped. uv holds left, bottom, right and top in that order, so swapping its second and fourth
// value turns the picture upside down.
void GlRenderer::UiQuad(const Rect& r, Vec4 c, int mode, Vec4 uv, float radius, float blur) {
  if (r.width <= 0 || r.height <= 0 || c.w <= 0) return;
  const float m = static_cast<float>(mode);
  const float w = r.width, h = r.height;
  const UiVertex bl{r.x, r.y, uv.x, uv.y, c.x, c.y, c.z, c.w, 0, 0, w, h, m, radius, blur};
  const UiVertex br{r.x + w, r.y, uv.z, uv.y, c.x, c.y, c.z, c.w, 1, 0, w, h, m, radius, blur};
  const UiVertex tr{r.x + w, r.y + h, uv.z, uv.w, c.x, c.y, c.z, c.w, 1, 1, w, h, m, radius, blur};
  const UiVertex tl{r.x, r.y + h, uv.x, uv.w, c.x, c.y, c.z, c.w, 0, 1, w, h, m, radius, blur};
  // Two triangles that share the diagonal from bottom left to top right.
  uiVertices_.insert(uiVertices_.end(), {bl, br, tr, bl, tr, tl});
}

// Builds a widget from overlapping quads, back to front: shadow, darker edge, then face. They need
// no texture, so the caller selects texture 0 first. A screen 1920 pixels high gives a unit of 2;
// below 480 the unit stays at 0.5.
void GlRenderer::UiShapeQuads(const Rect& r, Vec4 c, int shape, bool pressed) {
  // Sizes follow the screen: one unit is a pixel of a 540-wide screen.
  const float unit = std::max(0.5f, static_cast<float>(screen_.height) / 960.0f);
  // Squared so that the shadow fades faster than the widget: at half alpha it has a quarter of its
  // strength and hardly shows through the face.
  const float shadowAlpha = c.w * c.w;
  switch (static_cast<UiShape>(shape)) {
    case UiShape::Panel:
    case UiShape::Card: {
      const bool panel = static_cast<UiShape>(shape) == UiShape::Panel;
      const float radius = (panel ? 26.0f : 20.0f) * unit;
      const float blur = (panel ? 16.0f : 7.0f) * unit, drop = (panel ? 9.0f : 4.0f) * unit;
      // The quad grows by the blur on each side because the shader shrinks the box by the same
      // amount and fades outward to the quad's edge. At unit 1 a panel's shadow quad starts 16
      // pixels to the left and 9 + 16 = 25 below, and is 32 larger each way.
      UiQuad(Rect{r.x - blur, r.y - drop - blur, r.width + 2 * blur, r.height + 2 * blur},
             Vec4(0.0f, 0.0f, 0.0f, (panel ? 0.35f : 0.16f) * shadowAlpha), kShadow, {0, 0, 1, 1},
             radius + blur, blur);
      // A warm edge that shows most along the bottom, as a lip.
      const Vec4 edge(c.x * 0.89f, c.y * 0.85f, c.z * 0.76f, c.w);
      UiQuad(r, edge, kShape, {0, 0, 1, 1}, radius);
      const float side = 2.5f * unit, lip = (panel ? 7.0f : 5.0f) * unit;
      // The face leaves the edge showing 2.5 units at the sides and top, and 7 for a panel or 5
      // for a card at the bottom. Its radius shrinks by the side's width, so both outlines curve
      // around the same centre.
      UiQuad(Rect{r.x + side, r.y + lip, r.width - 2 * side, r.height - side - lip}, c, kShape, {0, 0, 1, 1},
             radius - side);
      break;
    }
    case UiShape::Button:
    case UiShape::Round: {
      const bool round = static_cast<UiShape>(shape) == UiShape::Round;
      const float radius =
          round ? 0.5f * std::min(r.width, r.height) : std::min(0.5f * r.height, 30.0f * unit);
      // Eight percent of the height, at most 6 units: at unit 1 a button 50 high has a lip of 4,
      // and one 100 high a lip of 6.
      const float lip = std::min(6.0f * unit, r.height * 0.08f);
      const float blur = 5.0f * unit;
      UiQuad(Rect{r.x - blur, r.y - 3.0f * unit - blur, r.width + 2 * blur, r.height + 2 * blur},
             Vec4(0.0f, 0.0f, 0.0f, 0.22f * shadowAlpha), kShadow, {0, 0, 1, 1}, radius + blur, blur);
      const Vec4 dark(c.x * 0.74f, c.y * 0.7f, c.z * 0.68f, c.w);
      UiQuad(r, dark, kShape, {0, 0, 1, 1}, radius);
      // Pressed, the face sinks onto its lip.
      const float up = pressed ? lip * 0.35f : lip;
      // At rest the face ends level with the top of the quad, since lip + (height - lip) is the
      // height. Pressed, a lip of 6 leaves it raised by 2.1, so it sinks 3.9 pixels and keeps its
      // size.
      UiQuad(Rect{r.x, r.y + up, r.width, r.height - lip}, c, kShape, {0, 0, 1, 1}, radius);
      // A touch of light along the top edge.
      const Vec4 light(std::min(1.0f, c.x * 1.06f + 0.04f), std::min(1.0f, c.y * 1.06f + 0.04f),
                       std::min(1.0f, c.z * 1.06f + 0.04f), c.w);
      // The light covers the band from 55 to 95 percent of the face's height and moves with it
      // when pressed.
      UiQuad(Rect{r.x + radius * 0.35f, r.y + up + (r.height - lip) * 0.55f, r.width - radius * 0.7f,
                  (r.height - lip) * 0.4f},
             light * Vec4(1, 1, 1, 0.22f), kShape, {0, 0, 1, 1}, radius * 0.7f);
      break;
    }
    case UiShape::None:
      break;
  }
}

// The caller must have chosen the font's texture with UiUse. The size is in screen pixels, with
// layout and motion scales already applied. glyphs_ is scratch space, refilled on each call.
void GlRenderer::UiText(const Rect& rect, std::string_view text, float size, Vec4 c,
                        engine::TextAlignment alignment) {
  glyphs_.clear();
  font_->Layout(text, size, rect, alignment, glyphs_);
  for (const GlyphQuad& g : glyphs_) {
    // The atlas's rows run top down, so the glyph's top edge takes v0.
    UiQuad(Rect{g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0}, c, kGlyph, Vec4(g.u0, g.v1, g.u1, g.v0));
  }
}

// Gathers the graphics and the meshes that widgets hold, updates the motions, then paints the
// graphics in the order of the list, so later ones cover earlier ones. Each graphic takes its
// clip, motion and colour on the way into the batch.
void GlRenderer::DrawInterface(const engine::Scene& scene) {
  engine::CollectUiGraphics(scene, graphics_);

  // Meshes inside widgets (the store's preview planes), drawn over the widget that holds them.
  previews_.clear();
  for (engine::Behaviour* b : scene.Behaviours()) {
    auto* mr = dynamic_cast<const engine::MeshRenderer*>(b);
    if (!mr || !mr->IsActiveAndEnabled() || mr->Object().IsDestroyed() || !mr->GetMesh()) continue;
    if (!UnderCanvas(mr->Object())) continue;
    if (const engine::SceneObject* host = RectHost(mr->Object()))
      previews_.push_back({host, mr->Filter(), mr->color});
  }
  // A widget may show a mesh of its own without a renderer (a store cell's plane).
  for (size_t i = 0; i < graphics_.size(); ++i) {
    const engine::SceneObject* o = graphics_[i].object;
    // Graphics of one object stand next to each other in the list, so comparing with the one
    // before is enough to look at each object once.
    if (i > 0 && graphics_[i - 1].object == o) continue;
    const auto* filter = o->GetComponent<engine::MeshFilter>();
    // Meshes with a renderer were dealt with in the loop above and would be listed twice. One
    // without has no colour of its own and gets white.
    if (filter && filter->mesh && !o->GetComponent<engine::MeshRenderer>())
      previews_.push_back({o, filter, Vec4(1.0f)});
  }

  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::UseProgram(uiProgram_->id);
  // The origin is the lower left corner of the game's area and one unit is one pixel. The matrix
  // stays in the program, so previews and DrawGui can return to it without setting it again.
  const Mat4 proj =
      glm::ortho(0.0f, static_cast<float>(screen_.width), 0.0f, static_cast<float>(screen_.height));
  gl::UniformMatrix4fv((*uiProgram_)["uProj"], 1, GL_FALSE, &proj[0][0]);
  gl::Uniform1i((*uiProgram_)["uTexture"], 0);
  uiTexture_ = 0;
  uiClipped_ = false;

  TrackMotion(scene);

  const engine::SceneObject* lastHost = nullptr;
  for (size_t i = 0; i < graphics_.size(); ++i) {
    const engine::UiGraphic& g = graphics_[i];
    // A scroll view shows its pages only inside its own rectangle.
    PixelRect clip;
    bool clipped = false;
    // Looks upward for the nearest scroll view. The view's own graphics are left whole, since only
    // objects below it are clipped.
    for (const engine::SceneObject* o = g.object; o; o = o->Parent()) {
      auto* snap = o->GetComponent<engine::ScrollSnap>();
      auto* rt = o->GetComponent<engine::RectTransform>();
      if (snap && rt && o != g.object) {
        const Rect r = rt->ScreenRect();
        clip = {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
        clipped = true;
        break;
      }
    }
    const Motion m = MotionOf(*g.object);
    Rect r = m.Apply(g.rect);
    if (clipped) {
      // The clip takes the same motion as the graphic; otherwise the pages of a popup still easing
      // in would be cut at the place the scroll view reaches later.
      const Rect c = m.Apply(Rect{static_cast<float>(clip.x), static_cast<float>(clip.y),
                                  static_cast<float>(clip.width), static_cast<float>(clip.height)});
      clip = {static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
              static_cast<int>(std::ceil(c.width)), static_cast<int>(std::ceil(c.height))};
    }
    if (g.image) {
      const engine::Image& img = *g.image;
      Vec4 color = img.color;
      if (img.sprite) color *= img.sprite->color;
      bool pressed = false;
      // The button's state colours the pictures under it: a disabled one turns grey and half
      // transparent, a pressed one darker. Being disabled wins over being pressed. Texts keep
      // their colour.
      if (const engine::Button* button = engine::FindInParents<engine::Button>(g.object)) {
        if (!button->interactable) {
          color *= Vec4(0.78f, 0.78f, 0.78f, 0.5f);
        } else if (button->IsPressed()) {
          pressed = true;
          color *= Vec4(0.8f, 0.8f, 0.8f, 1.0f);
        }
      }
      color.w *= m.alpha;
      const UiShape shape = img.sprite ? ShapeOf(*img.sprite) : UiShape::None;
      if (shape != UiShape::None) {
        UiUse(0, clipped ? &clip : nullptr);
        UiShapeQuads(r, color, static_cast<int>(shape), pressed);
      } else if (img.sprite && img.sprite->HasPixels() && img.sprite->width > 0 && img.sprite->height > 0) {
        if (img.preserveAspect) {
          // The smaller of the two scales fits the picture whole, and the rest is split evenly. A
          // 200 by 100 picture in a 100 by 100 rectangle gets scale 0.5, becomes 100 by 50 and has
          // 25 pixels free above and below.
          const float s = std::min(r.width / img.sprite->width, r.height / img.sprite->height);
          const float w = img.sprite->width * s, h = img.sprite->height * s;
          r = Rect{r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
        }
        UiUse(SpriteTexture(*img.sprite), clipped ? &clip : nullptr);
        UiQuad(r, color, kTextured);
      } else {
        UiUse(0, clipped ? &clip : nullptr);
        UiQuad(r, color, img.sprite ? ProceduralMode(img.sprite->procedural) : kPlain);
      }
    } else if (g.text) {
      // The font size grows by the layout's scale and the motion's together, as the rectangle r
      // has, so the text stays in proportion to its widget while it eases in.
      const float scale = g.object->GetComponent<engine::RectTransform>()->ScaleFactor() * m.scale;
      UiUse(fontTexture_, clipped ? &clip : nullptr);
      UiText(r, g.text->text, g.text->fontSize * scale, g.text->color * Vec4(1, 1, 1, m.alpha),
             g.text->alignment);
    }
    // The previews of a widget go over its last graphic.
    const bool lastOfObject = i + 1 == graphics_.size() || graphics_[i + 1].object != g.object;
    // Preview meshes are drawn without blending and cannot fade, so they wait until the widget is
    // more than half visible.
    if (lastOfObject && g.object != lastHost && !previews_.empty() && m.alpha > 0.5f) {
      for (const Preview& p : previews_) {
        if (p.host != g.object) continue;
        // The widget's graphics may still be waiting in the batch and would otherwise be painted
        // over the mesh. One call draws all the previews of this host, hence the break after it.
        UiFlush();
        DrawPreviews(*g.object, r, clipped ? &clip : nullptr);
        lastHost = g.object;
        break;
      }
    }
  }
  UiFlush();
  gl::BindVertexArray(0);
}

// Updates the popups and shakes that MotionOf reads. It runs after the graphics are collected and
// before the first is drawn, because a popup is recognised by its backdrop's picture in that list.
void GlRenderer::TrackMotion(const engine::Scene& scene) {
  engine::Runtime& runtime = scene.GetRuntime();
  now_ = runtime.GetTime().time;
  // Popups: whatever lies under a backdrop eases in from the frame it first shows.
  ++motionFrame_;
  for (const engine::UiGraphic& g : graphics_) {
    if (!g.image || !g.image->sprite || g.image->sprite->name != "backdrop") continue;
    auto it = std::find_if(entrances_.begin(), entrances_.end(),
                           [&](const Entrance& e) { return e.root == g.object; });
    // The start time is set only when a backdrop first appears; on later frames it is merely
    // marked as seen, so the easing runs on instead of starting over.
    if (it == entrances_.end()) {
      entrances_.push_back({g.object, now_, motionFrame_});
    } else {
      it->seen = motionFrame_;
    }
  }
  // One not drawn this frame is closed: it eases in again when it next opens.
  std::erase_if(entrances_, [&](const Entrance& e) { return e.seen != motionFrame_; });
  // Refused taps: the widget shakes. Cues are the last tick's, so each tick's are taken once.
  const uint64_t tick = runtime.GetTime().frameCount;
  if (tick != cueTick_) {
    cueTick_ = tick;
    for (const engine::InterfaceCueEvent& e : runtime.GetInterfaceCues().Events()) {
      if (e.cue != engine::InterfaceCue::Refuse || !e.object) continue;
      auto it =
          std::find_if(shakes_.begin(), shakes_.end(), [&](const Shake& s) { return s.object == e.object; });
      // A second refusal during a shake starts it again instead of adding another, so an object
      // has one shake at a time.
      if (it != shakes_.end()) {
        it->since = now_;
      } else {
        shakes_.push_back({e.object, now_});
      }
    }
  }
  std::erase_if(shakes_, [&](const Shake& s) { return now_ - s.since >= ui_motion::kShakeSeconds; });
}

// Walks from the object to the root and combines what it meets: offsets add up, while alpha and
// scale multiply. A widget therefore moves with a popup or a shaking parent above it. With nothing
// in motion the default is returned at once.
GlRenderer::Motion GlRenderer::MotionOf(const engine::SceneObject& object) const {
  Motion m;
  if (entrances_.empty() && shakes_.empty()) return m;
  m.centre = Vec2(screen_.width * 0.5f, screen_.height * 0.5f);
  for (const engine::SceneObject* o = &object; o; o = o->Parent()) {
    for (const Shake& s : shakes_)
      if (s.object == o)
        m.offset.x +=
            ui_motion::ShakeOffset(static_cast<float>(now_ - s.since), 14.0f * screen_.height / 960.0f);
    for (const Entrance& e : entrances_) {
      if (e.root != o) continue;
      const ui_motion::Entrance look = ui_motion::EntranceAt(static_cast<float>(now_ - e.since));
      // The object carrying the backdrop only fades, so it keeps covering the screen; what lies
      // under it also grows and rises into place. The rise is a share of the screen's height, so
      // it looks alike at any size.
      if (o == &object) {
        m.alpha *= look.backdropAlpha;
      } else {
        m.alpha *= look.contentAlpha;
        m.scale *= look.scale;
        m.offset.y -= look.rise * static_cast<float>(screen_.height);
      }
    }
  }
  return m;
}

// Draws the host's meshes together, as one group with a common scale, so their places relative to
// each other are kept. It changes the scissor, program and depth state in the middle of the
// interface, so the batch must have been flushed before.
void GlRenderer::DrawPreviews(const engine::SceneObject& host, const Rect& rect, const PixelRect* clip) {
  // Frame everything the widget holds: the boxes of its meshes, taken into
  // the widget's own space, fitted into its rectangle.
  const Mat4 toHost = host.GetTransform().WorldToLocal();
  // Shown from above and a little behind, turned a touch, as a plane in a
  // showroom: its up toward the player, its nose up the screen.
  static const Mat4 kPresent =
      glm::mat4_cast(engine::AngleAxis(-62.0f, Vec3(1, 0, 0)) * engine::AngleAxis(-28.0f, Vec3(0, 1, 0)));
  // Starts inside out, so the first corner sets both ends.
  Vec3 lo(1e30f), hi(-1e30f);
  for (const Preview& p : previews_) {
    if (p.host != &host) continue;
    const engine::Bounds& b = p.filter->mesh->bounds;
    const Mat4 m = kPresent * toHost * p.filter->GetTransform().LocalToWorld();
    // The three bits of k choose the side on each axis: 5 is +x, -y, +z. All eight corners are
    // needed, because after the rotation any of them may be the outermost.
    for (int k = 0; k < 8; ++k) {
      const Vec3 corner = b.center + b.extents * Vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
      const Vec3 w = Vec3(m * Vec4(corner, 1.0f));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
  }
  // A flat or tiny model would otherwise lead to a division by zero in the scale below.
  const Vec3 size = glm::max(hi - lo, Vec3(1e-4f));
  // The tighter direction decides and 15 percent stays free. A group 2 wide and 1 high in a 100 by
  // 100 rectangle gets 0.85 * 50 = 42.5, and so is 85 pixels wide.
  const float s = 0.85f * std::min(rect.width / size.x, rect.height / size.y);
  const Vec3 mid = (lo + hi) * 0.5f;
  // The group is centred on depth 0 and reaches half its depth either way, so a range of twice its
  // depth on each side does not cut it. The minimum keeps the range open for flat models.
  const float depth = std::max(size.z * s, 1.0f) * 2.0f;
  // Screen x right, y up, depth into the screen as the world's forward.
  const Mat4 proj = glm::ortho(0.0f, static_cast<float>(screen_.width), 0.0f,
                               static_cast<float>(screen_.height), -depth, depth) *
                    glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
  // Read from the right: the group's middle goes to the origin, is scaled there, then moved to the
  // centre of the rectangle.
  const Mat4 place = glm::translate(Mat4(1.0f), Vec3(rect.Center(), 0.0f)) * glm::scale(Mat4(1.0f), Vec3(s)) *
                     glm::translate(Mat4(1.0f), -mid);

  // Inside the widget, and inside the scroll view that holds it.
  int x0 = static_cast<int>(std::floor(rect.x)), y0 = static_cast<int>(std::floor(rect.y));
  int x1 = static_cast<int>(std::ceil(rect.x + rect.width)),
      y1 = static_cast<int>(std::ceil(rect.y + rect.height));
  // The clip is measured from the game's area like the rectangle, so the two can be intersected
  // directly; the area's origin is added only for the scissor.
  if (clip) {
    x0 = std::max(x0, clip->x);
    y0 = std::max(y0, clip->y);
    x1 = std::min(x1, clip->x + clip->width);
    y1 = std::min(y1, clip->y + clip->height);
  }
  if (x1 <= x0 || y1 <= y0) return;
  gl::Scissor(screen_.x + x0, screen_.y + y0, x1 - x0, y1 - y0);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  // The eye is put so far away that all facets are seen from nearly the same direction, as suits a
  // projection without perspective. The equal fog range turns the fog off.
  SetMeshUniforms(*meshProgram_, proj, Vec3(rect.Center(), -1e6f), Vec4(1.0f), Vec2(0.0f));
  for (const Preview& p : previews_) {
    if (p.host != &host) continue;
    DrawMesh(*p.filter, p.tint, place * kPresent * toHost * p.filter->GetTransform().LocalToWorld());
  }
  // Gives back the state DrawInterface works with. The scissor is not restored, because UiFlush
  // sets it for each batch.
  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_BLEND);
  gl::UseProgram(uiProgram_->id);
}

// Draws the GUI's commands over the interface in the order they were issued. It must follow
// DrawInterface: the projection, the blend factors and the switched-off depth writes are still the
// ones set there.
void GlRenderer::DrawGui() {
  const auto& commands = engine::Gui::Commands();
  if (commands.empty()) return;
  gl::Disable(GL_DEPTH_TEST);
  gl::Enable(GL_BLEND);
  gl::UseProgram(uiProgram_->id);
  gl::BindVertexArray(uiVao_);
  uiTexture_ = 0;
  uiClipped_ = false;
  for (const engine::GuiCommand& c : commands) {
    if (c.kind == engine::GuiCommand::Kind::Label) {
      UiUse(fontTexture_, nullptr);
      UiText(c.rect, engine::Gui::TextOf(c), c.fontSize, c.color, c.alignment);
      continue;
    }
    if (!c.sprite) continue;
    const engine::Sprite& sp = *c.sprite;
    Vec4 color = c.color * sp.color;
    // Without blending asked for, the colours' alpha is dropped; the alpha of the picture's pixels
    // still counts in the shader.
    if (!c.alphaBlend) color.w = 1.0f;
    Rect r = c.rect;
    Vec4 uv(0, 0, 1, 1);
    if (sp.HasPixels() && sp.width > 0 && sp.height > 0 && r.width > 0 && r.height > 0) {
      const float imageAspect = static_cast<float>(sp.width) / sp.height;
      const float rectAspect = r.width / r.height;
      if (c.scaleMode == engine::ScaleMode::ScaleToFit) {
        const float s = std::min(r.width / sp.width, r.height / sp.height);
        const float w = sp.width * s, h = sp.height * s;
        r = Rect{r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
      } else if (c.scaleMode == engine::ScaleMode::ScaleAndCrop) {
        // The picture fills the rectangle and loses what sticks out, evenly on both sides. A 200
        // by 100 picture in a square has aspects 2 and 1, so keep is 0.5 and u runs from 0.25 to
        // 0.75. Modes other than the two handled here stretch the whole picture.
        if (imageAspect > rectAspect) {
          const float keep = rectAspect / imageAspect;
          uv = Vec4(0.5f - keep * 0.5f, 0, 0.5f + keep * 0.5f, 1);
        } else {
          const float keep = imageAspect / rectAspect;
          uv = Vec4(0, 0.5f - keep * 0.5f, 1, 0.5f + keep * 0.5f);
        }
      }
      UiUse(SpriteTexture(sp), nullptr);
      UiQuad(r, color, kTextured, uv);
    } else {
      UiUse(0, nullptr);
      UiQuad(r, color, ProceduralMode(sp.procedural));
    }
  }
  UiFlush();
  gl::BindVertexArray(0);
}

// Reads the game's area without the bars, bottom row first as GL delivers it. Call it after Render
// and before the swap, since the back buffer's content is undefined once swapped. The vector is
// resized to four bytes per pixel.
void GlRenderer::ReadScreen(const GameViewport& viewport, std::vector<uint8_t>& rgba, int& width,
                            int& height) const {
  const PixelRect& s = viewport.Screen();
  width = s.width;
  height = s.height;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(s.x, s.y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // A saved picture is opaque whatever the blending left in the alpha channel.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

}  // namespace desktop
