#pragma once
/// SDL2 and libepoxy, opened at run time when the game first opens
/// a window or a sound device, so a headless run never loads them (with their
/// seventy-odd dependencies). The desktop code calls them through the pointers
/// below: `sdl::CreateWindow(...)` for SDL_CreateWindow, `gl::Clear` for
/// glClear.
///
/// Every pointer is unset until LoadDesktopLibraries has succeeded. Each takes
/// its type from the library's own header, so a call through it is checked as
/// a direct call would be; a direct call does not link, since the program is
/// not linked against the libraries.

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#include <epoxy/gl.h>
#endif

#include <string>

// clang-format off
// The SDL functions the desktop code calls, without their SDL_ prefix.
#define CONTRAIL_SDL_FUNCTIONS(X)                                                                           \
  X(CreateRGBSurfaceWithFormatFrom) X(CreateWindow) X(Delay) X(DestroyWindow) X(FreeSurface)              \
  X(GameControllerClose) X(GameControllerFromInstanceID)                                                    \
  X(GameControllerGetJoystick) X(GameControllerGetStringForButton) X(GameControllerName)                    \
  X(GameControllerOpen) X(GameControllerRumble) X(GetCurrentVideoDriver) X(GetDisplayBounds) X(GetDisplayUsableBounds) X(GetError) X(GetKeyName) X(GetNumVideoDisplays)          \
  X(GetPerformanceCounter) X(GetPerformanceFrequency) X(GetWindowDisplayIndex) X(GetWindowPosition) X(GetWindowSize)                 \
  X(GL_CreateContext) X(GL_DeleteContext) X(GL_GetDrawableSize) X(GL_MakeCurrent) X(GL_SetAttribute)        \
  X(GL_SetSwapInterval) X(GL_SwapWindow) X(HapticClose) X(HapticOpen) X(HapticRumbleInit)                   \
  X(HapticRumblePlay) X(HapticRumbleSupported) X(InitSubSystem) X(IsGameController)                         \
  X(JoystickAttachVirtual) X(JoystickDetachVirtual) X(JoystickFromInstanceID)                               \
  X(JoystickGetDeviceInstanceID) X(JoystickInstanceID) X(JoystickSetVirtualButton) X(NumHaptics)            \
  X(NumJoysticks) X(OpenURL) X(PollEvent) X(PumpEvents) X(QuitSubSystem) X(RWFromConstMem) X(SetHint)       \
  X(SetWindowBordered) X(SetWindowFullscreen) X(SetWindowIcon) X(SetWindowMinimumSize) X(SetWindowPosition) X(SetWindowSize)     \
  X(WaitEventTimeout) X(WasInit) X(CloseAudioDevice) X(GetAudioDeviceStatus) X(OpenAudioDevice)             \
  X(PauseAudioDevice)

// The OpenGL functions, without their gl prefix: libepoxy's dispatch pointers.
#define CONTRAIL_GL_FUNCTIONS(X)                                                                            \
  X(ActiveTexture) X(AttachShader) X(BindBuffer) X(BindFramebuffer) X(BindRenderbuffer) X(BindTexture)     \
  X(BindVertexArray) X(BlendFuncSeparate) X(BlitFramebuffer) X(CheckFramebufferStatus)                      \
  X(BufferData) X(Clear) X(ClearColor) X(ColorMask) X(CompileShader) X(CopyTexSubImage2D) X(CreateProgram) X(CreateShader)       \
  X(DeleteBuffers) X(DeleteFramebuffers) X(DeleteProgram) X(DeleteRenderbuffers) X(DeleteShader) X(DeleteTextures) X(DeleteVertexArrays) X(DepthFunc)    \
  X(DepthMask) X(Disable) X(DrawArrays) X(DrawElements) X(Enable) X(EnableVertexAttribArray) X(Finish)      \
  X(FramebufferRenderbuffer) X(FramebufferTexture2D) X(GenBuffers) X(GenFramebuffers) X(GenRenderbuffers)   \
  X(GenTextures) X(GenVertexArrays) X(GetIntegerv) X(GetProgramInfoLog) X(GetProgramiv)                      \
  X(GetShaderInfoLog) X(GetShaderiv) X(GetString) X(GetUniformLocation) X(LinkProgram) X(PixelStorei) X(ReadPixels)      \
  X(ReleaseShaderCompiler) X(RenderbufferStorage) X(RenderbufferStorageMultisample) X(Scissor) X(ShaderSource) X(TexImage2D) X(TexParameteri) X(Uniform1f)          \
  X(Uniform1i) X(Uniform2f) X(Uniform2i) X(Uniform3fv) X(Uniform4fv) X(UniformMatrix3fv) X(UniformMatrix4fv)            \
  X(UseProgram) X(VertexAttribPointer) X(Viewport)

// libepoxy's own functions, with their epoxy_ prefix.
#define CONTRAIL_EPOXY_FUNCTIONS(X) X(gl_version) X(has_gl_extension)
// clang-format on

#ifdef __EMSCRIPTEN__
// In the browser the renderer calls WebGL 2 directly; there is nothing to open.
#include "web/web_gl.h"
#else
namespace desktop {

/// Opens the three libraries and finds every function listed above, once per
/// process (later calls give the first answer); they stay loaded until exit.
/// False, with a message naming the library and what went wrong in `error`,
/// when a library is missing or lacks a function.
bool LoadDesktopLibraries(std::string& error);

namespace sdl {
#define CONTRAIL_SDL_POINTER(name) inline decltype(&::SDL_##name) name = nullptr;
CONTRAIL_SDL_FUNCTIONS(CONTRAIL_SDL_POINTER)
#undef CONTRAIL_SDL_POINTER
}  // namespace sdl

namespace gl {

/// One of libepoxy's dispatch pointers, called as the function itself. Epoxy
/// starts each pointer at a resolver that puts the driver's function in its
/// place on the first call, so a call reads the pointer where epoxy keeps it.
template <class Fn>
class Dispatch;
template <class R, class... Args>
class Dispatch<R (*)(Args...)> {
 public:
  R operator()(Args... args) const { return (*slot_)(args...); }
  void Bind(void* slot) { slot_ = static_cast<R (**)(Args...)>(slot); }

 private:
  R (**slot_)(Args...) = nullptr;
};

#define CONTRAIL_GL_POINTER(name) inline Dispatch<decltype(::epoxy_gl##name)> name;
CONTRAIL_GL_FUNCTIONS(CONTRAIL_GL_POINTER)
#undef CONTRAIL_GL_POINTER

}  // namespace gl

namespace epoxy {
#define CONTRAIL_EPOXY_POINTER(name) inline decltype(&::epoxy_##name) name = nullptr;
CONTRAIL_EPOXY_FUNCTIONS(CONTRAIL_EPOXY_POINTER)
#undef CONTRAIL_EPOXY_POINTER
}  // namespace epoxy

}  // namespace desktop
#endif
