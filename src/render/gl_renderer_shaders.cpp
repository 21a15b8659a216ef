// SPDX-License-Identifier: MIT
// The renderer's shaders: their sources, and how a program is built of them.

#include <stdexcept>
#include <string>

#include "render/gl.h"
#include "render/gl_renderer.h"
#include "render/gl_renderer_parts.h"
#include "render/glsl_dialect.h"

namespace render {

namespace shaders {

// Holds the GLSL sources as strings and builds programs from them: Program's constructor passes
// both sources through Compile, which adapts them to the context, then links them. Inputs have
// fixed locations, which must agree with the vertex arrays set up in C++. Uniforms are found by
// their names at run time, so renaming one here means renaming it at its callers too. The world's
// shaders work in world space and share one fog rule, while the interface's work in pixels.
const char* const kMeshVs = R"(#version 330 core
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

// Light is the ambient mix plus the sun, with uSelfLight as a floor for each channel. The mix
// follows the normal's height: straight up gives uSky, straight down uBounce, sideways half of
// both. The rim uses the cube of `edge`, so it stays near the outline: 0.5 leaves 0.125. Fog
// applies when uFog.y is greater than uFog.x; equal values turn it off and also keep smoothstep
// from getting equal edges, for which its result is undefined. Fog changes the colour and leaves
// alpha alone.
const char* const kMeshFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uBounce;
uniform float uRim;
uniform float uSelfLight;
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
  vec3 c = vColor.rgb * max(ambient + uSun * sun, vec3(uSelfLight)) + uSky * rim;
  float f = uFog.y > uFog.x ? smoothstep(uFog.x, uFog.y, distance(vWorld, uEye)) : 0.0;
  fragColor = vec4(mix(c, uFogColor.rgb, f), vColor.w);
}
)";

// A particle's size is negative when it is not lit (fire, sparks).
const char* const kParticleVs = R"(#version 330 core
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
const char* const kParticleFs = R"(#version 330 core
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
const char* const kSoftVs = R"(#version 330 core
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
const char* const kSoftFs = R"(#version 330 core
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
const char* const kScreenVs = R"(#version 330 core
uniform float uSky;
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, uSky > 0.5 ? 1.0 : 0.0, 1.0);
}
)";

// The sky's ray runs from the near to the far point of the pixel. `t` is full from dir.y of about
// 0.45, and the square root lifts it quickly: 0.1 gives t = 0.22 and a mix of 0.47. Below the
// horizon it stays 0. Smoothing skips pixels of low contrast: with hi at 0.8 the range must reach
// 0.1. The blend then takes at most half of the neighbour. For a white pixel with one black
// neighbour, the average is 0.75 and blend about 0.16, so about 1% is mixed in.
const char* const kScreenFs = R"(#version 330 core
in vec2 vNdc;
uniform float uSky;
uniform mat4 uInvViewProj;
uniform vec4 uHorizon;
uniform vec4 uZenith;
uniform sampler2D uScene;
uniform ivec2 uOrigin;
uniform float uSmooth;
uniform float uBeyond;
uniform vec2 uScreenSize;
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
  if (uBeyond > 0.5) {
    // The shrunk picture, mirrored past the screen's edges by its wrapping:
    // the ground goes on, soft and a little darker than the game.
    vec2 uv = (gl_FragCoord.xy - vec2(uOrigin)) / uScreenSize;
    vec3 c = texture(uScene, uv).rgb;
    fragColor = vec4(mix(c, vec3(Luma(c)), 0.2) * 0.82, 1.0);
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

// The six inputs take the fifteen floats of UiVertex in order: 2, 2, 4, 2, 3 and 2. A field added
// or moved there has to be followed here. Size, mode and shape are `flat` because they hold for
// the whole quad; the mode in particular selects a branch and must arrive uninterpolated.
const char* const kUiVs = R"(#version 330 core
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

// The modes are those of UiMode, and 0 passes the colour through. The mode arrives as a float, so
// 0.5 is added before the cut to an integer. `p` is the distance from the quad's centre in pixels,
// which lets Cover make an edge one pixel wide: distance -0.5 is full, 0 is half, 0.5 is none. In
// a ring with an outer radius of 100 the band runs from 70 to 100. Mode 6 limits the radius to
// half the shorter side, because a larger one would make the inner box negative and spoil the
// distance.
const char* const kUiFs = R"(#version 330 core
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

}  // namespace shaders

namespace {

// Returns a shader the caller must delete, or throws with the driver's log.
unsigned Compile(GLenum type, const char* source) {
  const unsigned s = gl::CreateShader(type);
  // Kept in a named string because `lines` points into it until ShaderSource has copied the text.
  const std::string text = ShaderForContext(source);
  const char* lines = text.c_str();
  // With no lengths given, GL reads the source up to its terminating zero.
  gl::ShaderSource(s, 1, &lines, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zeroed so that the message is a valid string even when the driver writes no log. A longer
    // log is cut to fit the buffer.
    char log[2048] = {};
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    // The exception takes the place of the return value, so nobody else would hold this name to
    // delete it.
    gl::DeleteShader(s);
    throw std::runtime_error(std::string("a shader does not compile: ") + log);
  }
  return s;
}

}  // namespace

// On success the object owns the linked program and nothing else. Creating it needs a current GL
// context.
GlRenderer::Program::Program(const char* vs, const char* fs) {
  const unsigned v = Compile(GL_VERTEX_SHADER, vs);
  const unsigned f = Compile(GL_FRAGMENT_SHADER, fs);
  id = gl::CreateProgram();
  gl::AttachShader(id, v);
  gl::AttachShader(id, f);
  gl::LinkProgram(id);
  // An attached shader is just marked for deletion and lives on as long as the program holds it,
  // so this can come before the link status is read and covers the failing path too.
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetProgramInfoLog(id, sizeof log, nullptr, log);
    // Throwing from a constructor means the destructor does not run, so the program has to be
    // deleted here.
    gl::DeleteProgram(id);
    throw std::runtime_error(std::string("a shader program does not link: ") + log);
  }
}

// The context that made the program must still be current. The id has one owner: a copied Program
// would delete the same name twice.
GlRenderer::Program::~Program() { gl::DeleteProgram(id); }

}  // namespace render
