// SPDX-License-Identifier: MIT
#include "desktop/desktop_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "desktop/desktop_libraries.h"
#include "desktop/window_manager.h"
#include "engine/log.h"

namespace desktop {

namespace {
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The window's class (X11) and app ID (Wayland): the desktop entry's ID, so
// docks and task bars tie the window to the entry and its icon. A class the
// player set stays.
constexpr const char* kDesktopEntryId = "com.contrail.game";
}  // namespace

std::vector<ScreenArea> DesktopWindow::UsableAreas() {
  std::vector<ScreenArea> areas;
  const int count = sdl::GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r{};
    if (sdl::GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) areas.push_back({r.x, r.y, r.w, r.h});
  }
  return areas;
}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const Options& options, std::string& error) {
  if (!LoadDesktopLibraries(error)) return nullptr;
  // Said before SDL goes looking, so its probes add no noise of their own.
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("SDL_VIDEODRIVER")) {
    error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  sdl::SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  sdl::SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Losing focus pauses the game instead of shrinking a fullscreen window away.
  sdl::SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  setenv("SDL_VIDEO_X11_WMCLASS", kDesktopEntryId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopEntryId, 0);
  if (sdl::InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display: ") + sdl::GetError();
    return nullptr;
  }
  // With no display SDL falls back to drivers that show nothing; a player
  // would see no window at all. Those run only when asked for by name.
  const char* driver = sdl::GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !Set("SDL_VIDEODRIVER")) {
    sdl::QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    error = "no display: the display that DISPLAY or WAYLAND_DISPLAY names cannot be opened";
    return nullptr;
  }
  // Controllers are a nicety: a machine without them still plays.
  sdl::InitSubSystem(SDL_INIT_GAMECONTROLLER);

  std::unique_ptr<DesktopWindow> w(new DesktopWindow());
  sdl::GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl::GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  sdl::GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  sdl::GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  sdl::GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  WindowPlace place{options.width, options.height, options.placed, options.x, options.y};
  if (options.width <= 0 || options.height <= 0 || options.remembered)
    place = PlanWindow(place, UsableAreas());
  const int x = place.placed ? place.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = place.placed ? place.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  w->window_ = sdl::CreateWindow(options.title.c_str(), x, y, place.width, place.height, flags);
  if (!w->window_) {
    error = std::string("no window: ") + sdl::GetError();
    return nullptr;
  }
  sdl::SetWindowMinimumSize(w->window_, kSmallestWidth, kSmallestHeight);
  if (options.iconSize > 0 &&
      options.iconRgba.size() >= static_cast<size_t>(options.iconSize) * options.iconSize * 4) {
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* icon = sdl::CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(options.iconRgba.data()),
                                                            options.iconSize, options.iconSize, 32,
                                                            options.iconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
      sdl::SetWindowIcon(w->window_, icon);
      sdl::FreeSurface(icon);
    }
  }
  w->context_ = sdl::GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + sdl::GetError();
    return nullptr;
  }
  sdl::GL_MakeCurrent(w->window_, w->context_);
  if (render::epoxy::gl_version() < 33) {
    error = "the OpenGL driver is older than 3.3";
    return nullptr;
  }
  if (options.vsync) {
    // Adaptive vsync first (a late frame tears instead of waiting a whole
    // refresh), then plain vsync.
    w->vsync_ = sdl::GL_SetSwapInterval(-1) == 0 || sdl::GL_SetSwapInterval(1) == 0;
  } else {
    sdl::GL_SetSwapInterval(0);
  }
  w->Refresh();
  if (options.fullscreen) w->ToggleFullscreen();
  return w;
}

DesktopWindow::~DesktopWindow() {
  if (context_) sdl::GL_DeleteContext(context_);
  if (window_) sdl::DestroyWindow(window_);
  sdl::QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  sdl::QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void DesktopWindow::Refresh() {
  int w = 0, h = 0, dw = 0, dh = 0;
  sdl::GetWindowSize(window_, &w, &h);
  sdl::GL_GetDrawableSize(window_, &dw, &dh);
  viewport_.Resize({static_cast<float>(w), static_cast<float>(h)},
                   {static_cast<float>(dw), static_cast<float>(dh)});
}

void DesktopWindow::WindowedPlace(int& x, int& y, int& width, int& height) const {
  if (fullscreen_) {
    x = windowedX_, y = windowedY_, width = windowedW_, height = windowedH_;
    return;
  }
  sdl::GetWindowPosition(window_, &x, &y);
  sdl::GetWindowSize(window_, &width, &height);
}

void DesktopWindow::SetTitle(const std::string& title) { sdl::SetWindowTitle(window_, title.c_str()); }

void DesktopWindow::ToggleFullscreen() {
  if (!fullscreen_) WindowedPlace(windowedX_, windowedY_, windowedW_, windowedH_);
  fullscreen_ = !fullscreen_;
  // A bare X server keeps the window as it was while SDL takes it for the
  // display's size (the picture would be drawn for a window that is not
  // there): the window is moved and sized instead, and its events bring the
  // real size.
  if (covering_ || (fullscreen_ && !WindowManagerMakesFullscreen(window_))) {
    CoverDisplay(fullscreen_);
  } else if (sdl::SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    engine::LogError("Fullscreen could not be switched: {}", sdl::GetError());
    fullscreen_ = !fullscreen_;
  }
  Refresh();
}

void DesktopWindow::CoverDisplay(bool cover) {
  covering_ = cover;
  if (cover) {
    SDL_Rect r{};
    if (sdl::GetDisplayBounds(std::max(0, sdl::GetWindowDisplayIndex(window_)), &r) != 0) {
      engine::LogError("Fullscreen could not be switched: {}", sdl::GetError());
      covering_ = fullscreen_ = false;
      return;
    }
    sdl::SetWindowBordered(window_, SDL_FALSE);
    sdl::SetWindowPosition(window_, r.x, r.y);
    sdl::SetWindowSize(window_, r.w, r.h);
  } else {
    sdl::SetWindowBordered(window_, SDL_TRUE);
    sdl::SetWindowSize(window_, windowedW_, windowedH_);
    sdl::SetWindowPosition(window_, windowedX_, windowedY_);
  }
}

void DesktopWindow::Swap() { sdl::GL_SwapWindow(window_); }

}  // namespace desktop
