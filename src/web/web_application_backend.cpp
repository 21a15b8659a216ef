/*
 * Carries out the game's links and vibration with browser calls; OpenURL opens a tab only if
 * PageLink gives a link that is not empty.
 */
#include "web/web_application_backend.h"

#include <emscripten.h>

#include "engine/log.h"

namespace web {

namespace {

constexpr const char* kGameFolderLink = "file:///game/";

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::string WebApplicationBackend::PageLink(const std::string& url) {
  if (StartsWith(url, "https://") || StartsWith(url, "http://")) return url;
  if (StartsWith(url, kGameFolderLink)) {
    const std::string page = url.substr(std::string(kGameFolderLink).size());
    // A name containing two dots in a row, or the bare folder link, falls through to the empty
    // answer.
    if (page.find("..") == std::string::npos && !page.empty()) return page;
  }
  return {};
}

void WebApplicationBackend::OpenURL(const std::string& url) {
  const std::string link = PageLink(url);
  if (link.empty()) {
    engine::LogError("Link not opened in the browser: {}", url);
    return;
  }
  // The link is passed as data to window.open; nothing of it becomes code.
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, link.c_str());
}

void WebApplicationBackend::Vibrate() {
  // The length is in milliseconds; browsers without vibration skip it.
  EM_ASM({
    if (navigator.vibrate) navigator.vibrate(40);
  });
}

void WebApplicationBackend::CaptureScreenshot(const std::string& path) {
  engine::LogInfo("Screenshots are not kept in the browser: {}", path);
}

}  // namespace web
