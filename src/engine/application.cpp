// SPDX-License-Identifier: MIT
#include "engine/application.h"

#include <filesystem>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

namespace {

/// Why `url` must not be opened, or null when it may.
const char* UrlProblem(const std::string& url) {
  if (url.empty()) return "it is empty";
  // Bytes are read unsigned, so the UTF-8 bytes from 0x80 up pass here instead of counting as
  // negative and below 0x20.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return "it holds a control character";
  // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  auto alpha = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // Index 0 exists because the empty text has returned already. A leading digit, dash or slash
  // ends here, so "-v" and "/tmp/x" are refused.
  if (!alpha(static_cast<unsigned char>(url[0]))) return "it does not start with a scheme such as https:";
  for (size_t i = 1; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c == ':') return nullptr;
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') break;
  }
  return "it does not start with a scheme such as https:";
}

}  // namespace

Application::Application() : backend_(std::make_unique<HeadlessApplicationBackend>()) {
  // Without a runtime the path stays empty, and relative screenshot paths are then passed on as
  // given.
  if (Runtime::Exists()) persistentDataPath_ = Runtime::Get().GetOptions().dataDir;
}

Application::~Application() = default;

void Application::OpenURL(const std::string& url) {
  if (const char* problem = UrlProblem(url)) {
    LogError("Application: cannot open the URL \"{}\": {}", url, problem);
    return;
  }
  // The backend comes before the listeners; a refused URL has returned above and reaches neither.
  backend_->OpenURL(url);
  listeners.Invoke(AppEvent::OpenURL, url);
}

void Application::Quit() {
  if (quitRequested_) return;
  // Set before the calls below, so a Quit made from inside the backend or a listener returns at
  // the check above.
  quitRequested_ = true;
  backend_->Quit();
  listeners.Invoke(AppEvent::Quit, std::string());
}

void Application::Vibrate() {
  backend_->Vibrate();
  listeners.Invoke(AppEvent::Vibrate, std::string());
}

std::string Application::ResolveScreenshotPath(const std::string& path) const {
  const std::filesystem::path p(path);
  // With the data path "/data", "shots/a.png" becomes "/data/shots/a.png"; an absolute path is
  // kept whole.
  if (p.is_absolute() || persistentDataPath_.empty()) return path;
  return (std::filesystem::path(persistentDataPath_) / p).string();
}

void Application::CaptureScreenshot(const std::string& path) {
  if (path.empty()) {
    LogError("Application: cannot capture a screenshot: the file name is empty");
    return;
  }
  backend_->CaptureScreenshot(ResolveScreenshotPath(path));
  listeners.Invoke(AppEvent::Screenshot, path);
}

void Application::SetTargetFrameRate(int framesPerSecond) {
  // Needs a live runtime, unlike the constructor. Both 0 and -5 are stored as -1.
  Runtime::Get().GetTime().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

int Application::TargetFrameRate() const { return Runtime::Get().GetTime().targetFrameRate; }

void Application::SetBackend(std::unique_ptr<ApplicationBackend> backend) {
  // The backend is never left null, which the other methods rely on when they call it without a
  // check.
  backend_ = backend ? std::move(backend) : std::make_unique<HeadlessApplicationBackend>();
}

}  // namespace engine
