// SPDX-License-Identifier: MIT
#include "desktop/sdl_application_backend.h"

#include <fcntl.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "desktop/desktop_libraries.h"
#include "engine/log.h"

namespace desktop {

// Carries out link opening, rumble and screenshot output for the desktop. Vibrate looks for a
// haptic device on its first call and keeps it in haptic_ for later calls, until the destructor
// closes it. Screenshot paths queue up in the object until TakeScreenshotRequests hands them over.
// WritePng uses none of that state: it turns pixels into a PNG in memory first, then writes the
// file.
SdlApplicationBackend::~SdlApplicationBackend() {
  if (haptic_) sdl::HapticClose(haptic_);
}

void SdlApplicationBackend::OpenURL(const std::string& url) {
  if (sdl::OpenURL(url.c_str()) != 0)
    engine::LogError("The link {} could not be opened: {}", url, sdl::GetError());
}

void SdlApplicationBackend::Vibrate() {
  constexpr float kStrength = 0.6f;
  constexpr Uint32 kMilliseconds = 200;
  if (!hapticTried_) {
    // Set before the search, so a search that finds nothing isn't repeated on later calls; those
    // go straight to the controllers.
    hapticTried_ = true;
    if (sdl::WasInit(SDL_INIT_HAPTIC) == 0) sdl::InitSubSystem(SDL_INIT_HAPTIC);
    for (int i = 0; i < sdl::NumHaptics() && !haptic_; ++i) {
      SDL_Haptic* h = sdl::HapticOpen(i);
      if (!h) continue;
      if (sdl::HapticRumbleSupported(h) == SDL_TRUE && sdl::HapticRumbleInit(h) == 0) {
        haptic_ = h;
      } else {
        sdl::HapticClose(h);
      }
    }
  }
  if (haptic_) {
    sdl::HapticRumblePlay(haptic_, kStrength, kMilliseconds);
    return;
  }
  // A game controller may rumble even without a haptic device of its own.
  for (int i = 0; i < sdl::NumJoysticks(); ++i) {
    if (!sdl::IsGameController(i)) continue;
    // The loop counts device indices, but the lookup wants an instance id. It finds only
    // controllers that are already open, hence the null check.
    SDL_JoystickID id = sdl::JoystickGetDeviceInstanceID(i);
    if (SDL_GameController* c = sdl::GameControllerFromInstanceID(id))
      sdl::GameControllerRumble(c, 0x9999, 0x9999, kMilliseconds);
  }
}

std::vector<std::string> SdlApplicationBackend::TakeScreenshotRequests() {
  std::vector<std::string> out;
  // The swap empties the queue, so each request is handed out once.
  out.swap(screenshots_);
  return out;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    engine::LogError("Screenshot {} not written: nothing was drawn", path);
    return false;
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // PNG rows run top down; ours bottom up.
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> flipped(rgba.size());
  // With height 3, output row 0 comes from input row 2, row 1 stays and row 2 comes from row 0.
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba.data() + static_cast<size_t>(height - 1 - y) * stride, stride,
                flipped.data() + y * stride);
  std::vector<uint8_t> png;
  // The encoder may deliver its output in several pieces, so each is added at the end.
  const auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, flipped.data(), static_cast<int>(stride))) {
    engine::LogError("Screenshot {} could not be written", path);
    return false;
  }
  // Into the data folder, never through a link left where the file goes,
  // and never into a named pipe there (its open would hang the frame).
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat st {};
  bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // A successful fstat on something other than a regular file sets no errno, so the log gets one
  // here. A failed open keeps its own.
  if (fd >= 0 && !ok) errno = EINVAL;
  // A write may take only part of the data; done marks where the next one resumes.
  for (size_t done = 0; ok && done < png.size();) {
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // Some write errors surface only at close, so its result counts too.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) {
    engine::LogError("Screenshot {} could not be written: {}", path, std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace desktop
