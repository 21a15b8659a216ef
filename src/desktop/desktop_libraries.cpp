// SPDX-License-Identifier: MIT
#include "desktop/desktop_libraries.h"

#include <dlfcn.h>

namespace desktop {

namespace {

// The libraries by their ABI names (what a program linked against them would
// ask the loader for), so any build of the same major version serves.
constexpr const char* kSdlFile = "libSDL2-2.0.so.0";
constexpr const char* kEpoxyFile = "libepoxy.so.0";

std::string LoaderMessage() {
  const char* message = dlerror();
  return message ? message : "unknown reason";
}

/// Opens `file` and lets `find` look up its functions with the lookup it is
/// given. The first failure is the answer; empty when all were found.
template <class Find>
std::string OpenLibrary(const char* file, Find find) {
  // Local: the libraries' symbols stay out of the program's namespace, as
  // nothing else is meant to reach them. Lazy: each function is bound on its
  // first call, as it would be in a program linked against the library.
  void* handle = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return std::string(file) + " could not be loaded: " + LoaderMessage();
  std::string missing;
  auto lookup = [&](const char* symbol) -> void* {
    if (!missing.empty()) return nullptr;
    dlerror();
    void* address = dlsym(handle, symbol);
    if (!address) missing = std::string(file) + " lacks " + symbol + ": " + LoaderMessage();
    return address;
  };
  find(lookup);
  return missing;
}

std::string OpenAll() {
  std::string failure = OpenLibrary(kSdlFile, [](auto lookup) {
#define CONTRAIL_FIND_SDL(name) sdl::name = reinterpret_cast<decltype(sdl::name)>(lookup("SDL_" #name));
    CONTRAIL_SDL_FUNCTIONS(CONTRAIL_FIND_SDL)
#undef CONTRAIL_FIND_SDL
  });
  if (!failure.empty()) return failure;
  return OpenLibrary(kEpoxyFile, [](auto lookup) { render::BindEpoxy(lookup); });
}

}  // namespace

bool LoadDesktopLibraries(std::string& error) {
  static const std::string failure = OpenAll();
  if (!failure.empty()) error = failure;
  return failure.empty();
}

}  // namespace desktop
