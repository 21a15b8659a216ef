// SPDX-License-Identifier: MIT
#pragma once
/// SDL2 and libepoxy, opened at run time when the game first opens
/// a window or a sound device, so a headless run never loads them (with their
/// seventy-odd dependencies). The desktop code calls SDL through the pointers
/// below (`sdl::CreateWindow(...)` for SDL_CreateWindow) and OpenGL through the
/// renderer's table (`render::gl::Clear`, render/gl_epoxy.h), which the loader
/// binds to libepoxy.
///
/// Every pointer is unset until LoadDesktopLibraries has succeeded. Each takes
/// its type from the library's own header, so a call through it is checked as
/// a direct call would be; a direct call does not link, since the program is
/// not linked against the libraries.

#include <SDL.h>

#include <string>

#include "render/gl_epoxy.h"

// clang-format off
// The SDL functions the desktop code calls, without their SDL_ prefix.
#define CONTRAIL_SDL_FUNCTIONS(X)                                                                           \
  X(CreateRGBSurfaceWithFormatFrom) X(CreateWindow) X(Delay) X(DestroyWindow) X(FreeSurface)              \
  X(GameControllerClose) X(GameControllerFromInstanceID)                                                    \
  X(GameControllerGetJoystick) X(GameControllerGetStringForButton) X(GameControllerName)                    \
  X(GameControllerOpen) X(GameControllerRumble) X(GetCurrentVideoDriver) X(GetDisplayBounds) X(GetDisplayUsableBounds) X(GetError) X(GetKeyName) X(GetNumVideoDisplays)          \
  X(GetPerformanceCounter) X(GetPerformanceFrequency) X(GetWindowDisplayIndex) X(GetWindowPosition) X(GetWindowSize) X(HideWindow) X(RaiseWindow) X(SetClipboardText) X(ShowWindow)                 \
  X(GL_CreateContext) X(GL_DeleteContext) X(GL_GetDrawableSize) X(GL_MakeCurrent) X(GL_SetAttribute)        \
  X(GL_SetSwapInterval) X(GL_SwapWindow) X(HapticClose) X(HapticOpen) X(HapticRumbleInit)                   \
  X(HapticRumblePlay) X(HapticRumbleSupported) X(InitSubSystem) X(IsGameController)                         \
  X(JoystickAttachVirtual) X(JoystickDetachVirtual) X(JoystickFromInstanceID)                               \
  X(JoystickGetDeviceInstanceID) X(JoystickInstanceID) X(JoystickSetVirtualAxis) X(JoystickSetVirtualButton) X(NumHaptics)            \
  X(NumJoysticks) X(OpenURL) X(PollEvent) X(PumpEvents) X(QuitSubSystem) X(RWFromConstMem) X(SetHint)       \
  X(SetWindowBordered) X(SetWindowFullscreen) X(SetWindowIcon) X(SetWindowMinimumSize) X(SetWindowPosition) X(SetWindowSize) X(SetWindowTitle)     \
  X(WaitEventTimeout) X(WasInit) X(CloseAudioDevice) X(GetAudioDeviceStatus) X(OpenAudioDevice)             \
  X(PauseAudioDevice)
// clang-format on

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

}  // namespace desktop
