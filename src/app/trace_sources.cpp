// SPDX-License-Identifier: MIT
#include "app/trace_sources.h"

#include <string>

#include "engine/application.h"
#include "engine/audio.h"
#include "game/game_mode.h"
#include "sdk/analytics_log.h"
#include "sdk/local_game_services.h"
#include "sdk/simulated_ad_network.h"
#include "ui/popup_controller.h"
#include "ui/popup_title.h"

namespace contrail::app {

// Turns events from the application, audio, popups, adverts, game services, game mode and
// analytics into trace lines. TraceSources connects the handlers when it is built and disconnects
// them when it is destroyed; in between, each handler begins a line, adds its keys and writes it
// at once. Impl holds references, and disconnecting goes through the runtime and the scene again,
// so the writer, the runtime and the scene must all outlive it.
struct TraceSources::Impl {
  TraceWriter& trace;
  engine::Runtime& runtime;
  const content::GameScene& scene;

  // The argument is the address for OpenURL and the file for Screenshot; the other events ignore
  // it and write a line with no keys of their own.
  void OnApp(engine::AppEvent event, const std::string& argument) {
    switch (event) {
      case engine::AppEvent::OpenURL: {
        JsonLine line = trace.Begin("url");
        line.Str("url", argument);
        trace.Write(line);
        break;
      }
      case engine::AppEvent::Vibrate:
        trace.Write(trace.Begin("vibrate"));
        break;
      case engine::AppEvent::Screenshot: {
        JsonLine line = trace.Begin("screenshot");
        line.Str("file", argument);
        trace.Write(line);
        break;
      }
      case engine::AppEvent::Quit:
        trace.Write(trace.Begin("quit"));
        break;
    }
  }

  void OnOneShot(const engine::OneShot& shot) {
    if (shot.muted) return;  // a muted source plays nothing
    JsonLine line = trace.Begin("sound");
    line.Str("clip", shot.clip.name);
    line.Num("volume", shot.volume);
    trace.Write(line);
  }

  void OnPopup(bool opened, PopupTitle title) {
    JsonLine line = trace.Begin("popup");
    line.Str("action", opened ? "open" : "close");
    line.Str("title", ToString(title));
    trace.Write(line);
  }

  void OnScreen(const char* name, bool opened) {
    JsonLine line = trace.Begin("screen");
    line.Str("name", name);
    line.Str("action", opened ? "open" : "close");
    trace.Write(line);
  }

  void OnGameBegan(int32_t n, uint64_t seed) {
    JsonLine line = trace.Begin("game");
    line.Int("n", n);
    // Written as text because many JSON readers hold numbers as doubles, which are exact only up
    // to 2^53: a seed of 9007199254740993 would come back as 9007199254740992.
    line.Str("seed", std::to_string(seed));
    trace.Write(line);
  }

  void Ad(const char* action, const std::string& placement) {
    JsonLine line = trace.Begin("ad");
    line.Str("action", action);
    line.Str("placement", placement);
    trace.Write(line);
  }
  // The network is initialised for the whole game, not for one placement.
  void OnAdInit(const std::string&) { Ad("init", ""); }
  void OnAdShow(const std::string& placement) { Ad("show", placement); }

  void OnScore(const std::string& board, long long score) {
    JsonLine line = trace.Begin("leaderboard");
    line.Str("board", board);
    line.Int("score", score);
    trace.Write(line);
  }

  void OnAchievement(const std::string& id, double progress) {
    JsonLine line = trace.Begin("achievement");
    line.Str("id", id);
    line.Num("progress", progress);
    trace.Write(line);
  }

  void OnAnalytics(const std::string& name, const std::string& param, long long value) {
    JsonLine line = trace.Begin("analytics");
    line.Str("name", name);
    line.Str("param", param);
    line.Int("value", value);
    trace.Write(line);
  }

  using AppHandler = engine::Delegate<engine::AppEvent, const std::string&>;
  using ShotHandler = engine::Delegate<const engine::OneShot&>;
  using PopupHandler = engine::Delegate<bool, PopupTitle>;
  using TextHandler = engine::Delegate<const std::string&>;
  using ScoreHandler = engine::Delegate<const std::string&, long long>;
  using ProgressHandler = engine::Delegate<const std::string&, double>;
  using ScreenHandler = engine::Delegate<const char*, bool>;
  using GameHandler = engine::Delegate<int32_t, uint64_t>;
  using AnalyticsHandler = engine::Delegate<const std::string&, const std::string&, long long>;

  // One switch for both directions, so that a handler is named once and the same expression serves
  // to add and to remove it.
  template <class List, class Handler>
  static void Connect(List& list, const Handler& h, bool on) {
    if (on)
      list.Add(h);
    else
      list.Remove(h);
  }

  // Each call builds its delegates anew from the same method and object, so removal relies on them
  // comparing equal to those added, not on a stored handle. The scene's pointers must be the same
  // on both calls: one cleared or replaced in between would leave its old source still holding a
  // handler. A source added here is disconnected as well, with no second list to keep up.
  void Connect(bool on) {
    Connect(runtime.GetApplication().listeners, AppHandler::From<&Impl::OnApp>(this), on);
    Connect(runtime.GetAudio().oneShots, ShotHandler::From<&Impl::OnOneShot>(this), on);
    if (scene.popupController)
      Connect(scene.popupController->popupShown, PopupHandler::From<&Impl::OnPopup>(this), on);
    // A part the scene lacks is skipped, and the trace then has no lines of its kind.
    if (scene.adNetwork) {
      Connect(scene.adNetwork->onInitialize, TextHandler::From<&Impl::OnAdInit>(this), on);
      Connect(scene.adNetwork->onShow, TextHandler::From<&Impl::OnAdShow>(this), on);
    }
    if (scene.gameServices) {
      Connect(scene.gameServices->onScoreReported, ScoreHandler::From<&Impl::OnScore>(this), on);
      Connect(scene.gameServices->onAchievementReported, ProgressHandler::From<&Impl::OnAchievement>(this),
              on);
      Connect(scene.gameServices->onScreenShown, ScreenHandler::From<&Impl::OnScreen>(this), on);
    }
    if (scene.gameMode) Connect(scene.gameMode->onGameBegan, GameHandler::From<&Impl::OnGameBegan>(this), on);
    if (scene.analytics)
      Connect(scene.analytics->onEvent, AnalyticsHandler::From<&Impl::OnAnalytics>(this), on);
  }
  void Attach() { Connect(true); }
  void Detach() { Connect(false); }
};

TraceSources::TraceSources(TraceWriter& trace, engine::Runtime& runtime, const content::GameScene& scene)
    : impl_(std::make_unique<Impl>(Impl{trace, runtime, scene})) {
  // Connecting waits until Impl is in its final place on the heap, since the delegates keep its
  // address; done on the temporary above, they would point at an object that is gone.
  impl_->Attach();
}

// The body runs before impl_ is freed, so the handlers are removed while the object they point at
// still exists.
TraceSources::~TraceSources() { impl_->Detach(); }

}  // namespace contrail::app
