// SPDX-License-Identifier: MIT
#pragma once
/// Application services the game asks of the platform: open a link, quit,
/// vibrate, capture the screen, the target frame rate and the folder for
/// saved data. The platform side sits behind ApplicationBackend; the headless
/// one records what it is asked.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/delegate.h"

namespace engine {

enum class AppEvent { OpenURL, Quit, Vibrate, Screenshot };

/// The platform's side. Called only with requests that passed the checks of
/// Application; a URL is data to hand to the system's opener, never a command.
class ApplicationBackend {
 public:
  virtual ~ApplicationBackend() = default;
  virtual void OpenURL(const std::string& url) = 0;
  virtual void Quit() = 0;
  virtual void Vibrate() = 0;
  /// A short buzz that is felt only, never part of what the game reports
  /// (a hit the player should feel as a cloud's is felt); none by default.
  virtual void Pulse() {}
  /// `path` is resolved already (see Application::CaptureScreenshot).
  virtual void CaptureScreenshot(const std::string& path) = 0;
};

/// Records every request, in order, and does nothing else.
class HeadlessApplicationBackend : public ApplicationBackend {
 public:
  struct Call {
    AppEvent kind;
    /// The URL or the screenshot path; empty for quit and vibrate.
    std::string argument;
    friend bool operator==(const Call&, const Call&) = default;
  };

  void OpenURL(const std::string& url) override { Record(AppEvent::OpenURL, url); }
  void Quit() override { Record(AppEvent::Quit, {}); }
  void Vibrate() override { Record(AppEvent::Vibrate, {}); }
  void CaptureScreenshot(const std::string& path) override { Record(AppEvent::Screenshot, path); }

  std::vector<Call> calls;
  /// Off where nobody reads `calls` (see Runtime::Options::recordsBackendCalls).
  bool record = true;

 private:
  void Record(AppEvent kind, const std::string& argument) {
    if (record) calls.push_back({kind, argument});
  }
};

class Application {
 public:
  /// Starts with a headless backend; the persistent data path is the current
  /// runtime's data folder, when there is a runtime.
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// Opens `url` with the platform. A URL that is empty, holds control
  /// characters or has no scheme ("https:", "market:") is refused with an
  /// error, so nothing that looks like an option or a second line reaches
  /// the opener.
  void OpenURL(const std::string& url);
  /// Asks the application to end; the frame loop stops when it sees
  /// QuitRequested. Only the first request goes to the platform.
  void Quit();
  bool QuitRequested() const { return quitRequested_; }
  void Vibrate();
  /// The platform's felt-only buzz (ApplicationBackend::Pulse): no listener
  /// hears it, so no trace has it, and a headless run does nothing.
  void Pulse() { backend_->Pulse(); }
  /// Captures the screen into a PNG at `path`; a relative path is taken
  /// inside PersistentDataPath (when set). Listeners hear `path` as given.
  void CaptureScreenshot(const std::string& path);
  /// The path a screenshot asked as `path` is written to.
  std::string ResolveScreenshotPath(const std::string& path) const;

  /// Stored in the runtime's frame clock; 0 or less means the platform default (-1).
  void SetTargetFrameRate(int framesPerSecond);
  int TargetFrameRate() const;

  /// Whether the window has the input focus (a headless run has it unless a
  /// script takes it away). The game stands still while it is lost.
  bool HasFocus() const { return focused_; }
  void SetFocused(bool focused) { focused_ = focused; }

  /// The player asked to watch the game just played. A front end that can
  /// show the watch screen takes the request after the frame; one that cannot
  /// leaves it, so nothing of the game or its traces changes.
  void AskToWatchLastGame() { watchAsked_ = true; }
  /// The same for a replay of another game (a run from the world board).
  void AskToWatch(std::vector<uint8_t> replay) {
    watchAsked_ = true;
    watchReplay_ = std::move(replay);
  }
  bool TakeWatchRequest() { return std::exchange(watchAsked_, false); }
  /// The replay asked for with the request taken; empty for the last game.
  std::vector<uint8_t> TakeWatchReplay() { return std::exchange(watchReplay_, {}); }

  const std::string& PersistentDataPath() const { return persistentDataPath_; }
  void SetPersistentDataPath(std::string path) { persistentDataPath_ = std::move(path); }

  /// Replaces the platform side (the desktop installs its own). Null restores
  /// a headless one.
  void SetBackend(std::unique_ptr<ApplicationBackend> backend);
  ApplicationBackend& Backend() { return *backend_; }

  /// Heard after every request that went to the platform, with the URL, the
  /// screenshot path as asked, or an empty text (traces write them).
  MulticastDelegate<AppEvent, const std::string&> listeners;

 private:
  std::unique_ptr<ApplicationBackend> backend_;
  std::string persistentDataPath_;
  bool quitRequested_ = false;
  bool focused_ = true;
  bool watchAsked_ = false;
  std::vector<uint8_t> watchReplay_;
};

}  // namespace engine
