// SPDX-License-Identifier: MIT
// The renderer's frame: making and ending the renderer, one frame's order
// (the world, drawn offscreen or on the screen itself, smoothed onto the
// screen, then the interface and the GUI), and the picture read back. The world, the interface
// and the shaders are in files of their own (see gl_renderer_parts.h).

#include "render/gl_renderer.h"

#include "engine/camera_shaker.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <string>

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/trail_renderer.h"
#include "render/gl.h"
#include "render/gl_renderer_parts.h"

namespace render {

namespace {
// One texel of the picture beyond the screen for this many of the screen's pixels each way.
constexpr int kBeyondShrink = 32;
}  // namespace

GlRenderer::GlRenderer(const uint8_t* fontData, size_t fontSize) : GlRenderer(std::span<const FontSource>{}) {
  font_ = std::make_unique<FontAtlas>(fontData, fontSize);
  UploadFont();
}

GlRenderer::GlRenderer(std::span<const FontSource> fonts) {
  if (!fonts.empty()) font_ = std::make_unique<FontAtlas>(fonts);
  for (const FontSource& f : fonts) fontFaces_.push_back(f.data.data());
  meshProgram_ = std::make_unique<Program>(shaders::kMeshVs, shaders::kMeshFs);
  particleProgram_ = std::make_unique<Program>(shaders::kParticleVs, shaders::kParticleFs);
  softProgram_ = std::make_unique<Program>(shaders::kSoftVs, shaders::kSoftFs);
  screenProgram_ = std::make_unique<Program>(shaders::kScreenVs, shaders::kScreenFs);
  // A software rasteriser keeps its buffers in the game's memory and shades
  // every sample on the processor.
  if (const auto* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER))) {
    const std::string renderer(name);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software"})
      if (renderer.find(software) != std::string::npos) softwareRasteriser_ = true;
  }
  uiProgram_ = std::make_unique<Program>(shaders::kUiVs, shaders::kUiFs);
  // Every program is built: the driver may let its compiler go (Mesa drops
  // its library of built-in functions, several megabytes), and the game's
  // own data, loaded next, takes that memory over.
  if (epoxy::gl_version() >= 41 || epoxy::has_gl_extension("GL_ARB_ES2_compatibility"))
    gl::ReleaseShaderCompiler();

  gl::GenTextures(1, &fontTexture_);
  if (font_) UploadFont();

  const uint8_t white[4] = {255, 255, 255, 255};
  gl::GenTextures(1, &whiteTexture_);
  gl::BindTexture(GL_TEXTURE_2D, whiteTexture_);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  gl::GenVertexArrays(1, &emptyVao_);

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
  backdrops_.reserve(8);
  glyphs_.reserve(512);
  particleData_.reserve(60 * 1000);
  shadowData_.reserve(60 * 256);
  trailData_.reserve(60 * 64 * engine::TrailRenderer::kCapacity);
  casters_.reserve(256);
  trails_.reserve(64);
  particleSystems_.reserve(64);
  trailPoints_.reserve(engine::TrailRenderer::kCapacity);
}

void GlRenderer::UploadFont() {
  gl::BindTexture(GL_TEXTURE_2D, fontTexture_);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->Width(), font_->Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_->Pixels().data());
  font_->ReleasePixels();
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::BindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::SetFonts(std::span<const FontSource> fonts) {
  // Languages of one script draw with the same faces: nothing to bake again.
  if (fonts.size() == fontFaces_.size() &&
      std::equal(fonts.begin(), fonts.end(), fontFaces_.begin(),
                 [](const FontSource& f, const uint8_t* data) { return f.data.data() == data; }))
    return;
  // Made before the old one goes, so that a bad font leaves the old in use.
  auto next = std::make_unique<FontAtlas>(fonts);
  font_ = std::move(next);
  UploadFont();
  fontFaces_.clear();
  for (const FontSource& f : fonts) fontFaces_.push_back(f.data.data());
}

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

void GlRenderer::Render(const engine::Scene& scene, const GameViewport& viewport) {
  ++frame_;
  screen_ = viewport.Screen();
  beyondBarCount_ = 0;
  const Vec2 drawable = viewport.DrawableSize();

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
    if (offscreen) {
      EndScene();
      DrawBeyondScreen(drawable);
    }
  } else {
    gl::ClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  DrawInterface(scene);
  DimBeyondScreen(drawable);
  DrawGui();
  gl::Disable(GL_SCISSOR_TEST);

  // Forget GPU copies nobody has drawn for a while (a mesh or sprite that went away).
  if (frame_ % 600 == 0) {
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

void GlRenderer::RenderDrawn(engine::Scene& scene, const GameViewport& viewport) {
  const engine::Camera* camera = engine::Camera::Main();
  const engine::CameraShaker* shaker =
      camera ? camera->Object().GetComponent<engine::CameraShaker>() : nullptr;
  drawnPoses_.Apply(scene, shaker);
  Render(scene, viewport);
  drawnPoses_.Restore();
}

void GlRenderer::FreeSceneTargets() {
  gl::DeleteFramebuffers(1, &sceneFbo_);
  gl::DeleteTextures(1, &sceneTexture_);
  gl::DeleteFramebuffers(1, &msFbo_);
  gl::DeleteRenderbuffers(1, &msColor_);
  gl::DeleteRenderbuffers(1, &msDepth_);
  gl::DeleteFramebuffers(1, &sceneReadFbo_);
  gl::DeleteFramebuffers(1, &beyondFbo_);
  gl::DeleteTextures(1, &beyondTexture_);
  sceneFbo_ = sceneTexture_ = msFbo_ = msColor_ = msDepth_ = 0;
  sceneReadFbo_ = beyondFbo_ = beyondTexture_ = 0;
  sceneWidth_ = sceneHeight_ = 0;
}

bool GlRenderer::BeginScene() {
  using AA = RenderSettings::Antialiasing;
  AA mode = settings.antialiasing;
  if (mode == AA::Automatic) mode = softwareRasteriser_ ? AA::PostProcess : AA::Multisample;
  if (sceneFailed_ || screen_.width <= 0 || screen_.height <= 0) mode = AA::Off;
  activeAntialiasing_ = mode;
  if (mode == AA::Off) return false;

  const bool multisample = mode == AA::Multisample;
  if (screen_.width != sceneWidth_ || screen_.height != sceneHeight_ || multisample != sceneMultisampled_) {
    FreeSceneTargets();
    sceneWidth_ = screen_.width;
    sceneHeight_ = screen_.height;
    sceneMultisampled_ = multisample;
    gl::GenTextures(1, &sceneTexture_);
    gl::BindTexture(GL_TEXTURE_2D, sceneTexture_);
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
  gl::Uniform1f(p["uSmooth"], sceneMultisampled_ ? 0.0f : 1.0f);
  gl::BindVertexArray(emptyVao_);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
}

void GlRenderer::DrawBeyondScreen(engine::Vec2 drawable) {
  const int width = static_cast<int>(drawable.x), height = static_cast<int>(drawable.y);
  const bool sides = screen_.x > 0 || screen_.x + screen_.width < width;
  const bool ends = screen_.y > 0 || screen_.y + screen_.height < height;
  if ((!sides && !ends) || !sceneTexture_) return;

  if (!beyondTexture_) {
    gl::GenTextures(1, &beyondTexture_);
    gl::BindTexture(GL_TEXTURE_2D, beyondTexture_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(2, sceneWidth_ / kBeyondShrink),
                   std::max(2, sceneHeight_ / kBeyondShrink), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    gl::GenFramebuffers(1, &beyondFbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, beyondFbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, beyondTexture_, 0);
    gl::GenFramebuffers(1, &sceneReadFbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, sceneReadFbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture_, 0);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  const int shrunkWidth = std::max(2, sceneWidth_ / kBeyondShrink);
  const int shrunkHeight = std::max(2, sceneHeight_ / kBeyondShrink);
  gl::Disable(GL_SCISSOR_TEST);
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, sceneReadFbo_);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, beyondFbo_);
  gl::BlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, shrunkWidth, shrunkHeight, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);

  gl::Viewport(0, 0, width, height);
  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_BLEND);
  const Program& p = *screenProgram_;
  gl::UseProgram(p.id);
  gl::Uniform1f(p["uSky"], 0.0f);
  gl::Uniform1f(p["uBeyond"], 1.0f);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, beyondTexture_);
  gl::Uniform1i(p["uScene"], 0);
  gl::Uniform2i(p["uOrigin"], screen_.x, screen_.y);
  gl::Uniform2f(p["uScreenSize"], static_cast<float>(screen_.width), static_cast<float>(screen_.height));
  gl::BindVertexArray(emptyVao_);
  // The bars only: left and right of the screen, below and above it.
  gl::Enable(GL_SCISSOR_TEST);
  const PixelRect bars[] = {
      {0, 0, screen_.x, height},
      {screen_.x + screen_.width, 0, width - screen_.x - screen_.width, height},
      {screen_.x, 0, screen_.width, screen_.y},
      {screen_.x, screen_.y + screen_.height, screen_.width, height - screen_.y - screen_.height}};
  for (const PixelRect& bar : bars) {
    if (bar.width <= 0 || bar.height <= 0) continue;
    gl::Scissor(bar.x, bar.y, bar.width, bar.height);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    beyondBars_[beyondBarCount_++] = bar;
  }
  gl::BindVertexArray(0);
  gl::Uniform1f(p["uBeyond"], 0.0f);
  gl::DepthMask(GL_TRUE);
  gl::Viewport(screen_.x, screen_.y, screen_.width, screen_.height);
  gl::Scissor(screen_.x, screen_.y, screen_.width, screen_.height);
}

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

}  // namespace render
