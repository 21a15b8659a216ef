// SPDX-License-Identifier: MIT
// Compiled on its own (outside the folder's unity source): Xlib's header
// defines macros (None, Bool, Status, True) that must reach no other code.
#include "desktop/window_manager.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace desktop {

namespace {

/// A library the process has loaded already (SDL opens Xlib itself); null
/// when it has not. Closed again with the object.
class Loaded {
 public:
  explicit Loaded(const char* file) : handle_(dlopen(file, RTLD_LAZY | RTLD_NOLOAD)) {}
  ~Loaded() {
    if (handle_) dlclose(handle_);
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  template <class F>
  F* Find(const char* name) const {
    return handle_ ? reinterpret_cast<F*>(dlsym(handle_, name)) : nullptr;
  }

 private:
  void* handle_;
};

}  // namespace

bool WindowManagerMakesFullscreen(SDL_Window* window) {
  const Loaded sdl("libSDL2-2.0.so.0");
  auto* getInfo = sdl.Find<decltype(SDL_GetWindowWMInfo)>("SDL_GetWindowWMInfo");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!getInfo || !getInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;

  const Loaded x11("libX11.so.6");
  auto* internAtom = x11.Find<decltype(XInternAtom)>("XInternAtom");
  auto* rootWindow = x11.Find<decltype(XDefaultRootWindow)>("XDefaultRootWindow");
  auto* getProperty = x11.Find<decltype(XGetWindowProperty)>("XGetWindowProperty");
  auto* release = x11.Find<decltype(XFree)>("XFree");
  if (!internAtom || !rootWindow || !getProperty || !release) return true;
  Display* display = info.info.x11.display;
  // Such a window manager names its own window on the root window.
  const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = getProperty(display, rootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                 &count, &after, &data);
  const bool found = status == Success && type == XA_WINDOW && count == 1;
  if (data) release(data);
  return found;
}

}  // namespace desktop
