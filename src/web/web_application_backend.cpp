// SPDX-License-Identifier: MIT
#include "web/web_application_backend.h"

#include <emscripten.h>

#include <cctype>

#include "engine/log.h"

namespace web {

namespace {

constexpr const char* kGameFolderLink = "file:///game/";

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// A host under a name kept for examples and tests (RFC 2606): a placeholder
/// address no player should be sent to, such as the store page before the
/// game has one.
bool PlaceholderHost(const std::string& url) {
  const size_t start = url.find("://") + 3;
  std::string host = url.substr(start, url.find_first_of("/:?#", start) - start);
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (EndsWith(host, ".")) host.pop_back();
  for (const char* name :
       {"example", "example.com", "example.net", "example.org", "invalid", "test", "localhost"})
    if (host == name || EndsWith(host, std::string(".") + name)) return true;
  return false;
}

}  // namespace

std::string WebApplicationBackend::PageLink(const std::string& url) {
  if (StartsWith(url, "https://") || StartsWith(url, "http://"))
    return PlaceholderHost(url) ? std::string() : url;
  if (StartsWith(url, kGameFolderLink)) {
    const std::string page = url.substr(std::string(kGameFolderLink).size());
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
