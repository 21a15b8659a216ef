// SPDX-License-Identifier: MIT
#pragma once
/// The watch screen: a replay played in the game's own view, with a progress
/// bar, pause, 1x / 2x / 4x and a way out. Seeking starts the game again from
/// its seed and runs it, undrawn, to the time asked for. It drives a session
/// of its own (a data folder apart, the headless input source), so watching
/// changes nothing of the player's: coins, scores, achievements, analytics.
///
/// Controls, as on every screen: Space, Enter or P (a controller's A or
/// Start) pause and go on; Up and Down (the d-pad) change the speed; Left and
/// Right seek 10 s back and ahead; S (a controller's Y) shares; Escape (B, Back) leaves. A tap
/// on the screen's left or right third seeks, on its middle pauses, on the
/// top band leaves, on the bottom band (the bar) shares.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/frame_steps.h"
#include "app/replay_feeder.h"
#include "engine/input.h"
#include "engine/sprite.h"

namespace contrail::app {

struct WatchControls {
  bool togglePause = false;
  bool faster = false;
  bool slower = false;
  bool back = false;
  bool ahead = false;
  bool leave = false;
  bool share = false;
};

/// `bytes` in base64url without padding (RFC 4648 §5): what follows
/// "#replay=" in a link to the browser build.
std::string Base64Url(const std::string& bytes);

class ReplayWatch final : public FrameDriver {
 public:
  static constexpr float kSeekSeconds = 10.0f;

  ReplayWatch(GameSession& session, const ParsedReplay& replay);
  /// Starts the replay's game in the session's menu.
  bool Start(std::string& error) { return feeder_.Start(error); }

  /// Applied before the next tick.
  void Control(const WatchControls& controls);
  /// The controls a frame's input asks for.
  static WatchControls ControlsFrom(const engine::InputFrame& frame, float screenWidth, float screenHeight);

  bool BeforeTick() override { return !left_; }
  bool TicksItself() const override { return true; }
  /// Plays `Speed()` recorded ticks (none while paused or at the end), then
  /// draws the overlay.
  void Tick(float seconds) override;

  /// Starts again and runs undrawn to `tick` (clamped to the replay).
  void SeekTo(uint32_t tick);
  uint32_t TicksDone() const { return feeder_.TicksDone(); }
  uint32_t TicksInAll() const { return feeder_.TicksInAll(); }
  int Speed() const { return speed_; }
  bool Paused() const { return paused_; }
  /// Nothing on the screen changes until the player does something: paused
  /// or at the end, with no note counting down.
  bool Still() const { return (paused_ || feeder_.Over()) && noteFrames_ == 0; }
  bool Left() const { return left_; }
  /// The player asked to share the replay (S, a tap on the bottom band); the
  /// front end makes the link, once per request.
  bool TakeShareRequest() { return std::exchange(shareAsked_, false); }
  /// A line over the bar for a few seconds: the text of string table key
  /// `key` ("watch.link_copied").
  void Note(const char* key) {
    note_ = key;
    noteFrames_ = kNoteFrames;
  }
  /// Wall time of the last seek, milliseconds.
  double LastSeekMillis() const { return lastSeekMillis_; }

 private:
  void DrawOverlay();

  GameSession& session_;
  ReplayFeeder feeder_;
  engine::SpritePtr plain_;
  int speed_ = 1;
  bool paused_ = false;
  bool left_ = false;
  bool shareAsked_ = false;
  static constexpr int kNoteFrames = 150;
  const char* note_ = "";
  /// The state's word ("PAUSED", "2X"), kept so that drawing it allocates nothing.
  std::string state_;
  int noteFrames_ = 0;
  double lastSeekMillis_ = 0;
  std::string label_;
};

/// The watch screen's driver on a screen: the player's keys, pad and taps
/// (the front end's own input source, kept out of the runtime) go to the
/// watch's controls, never into the watched game.
class InputWatchDriver final : public FrameDriver {
 public:
  InputWatchDriver(ReplayWatch& watch, engine::InputSource& input, const engine::Input& screen)
      : watch_(watch), input_(input), screen_(screen) {}
  bool BeforeTick() override;
  bool TicksItself() const override { return true; }
  void Tick(float seconds) override { watch_.Tick(seconds); }

 private:
  ReplayWatch& watch_;
  engine::InputSource& input_;
  const engine::Input& screen_;
  engine::InputFrame frame_;
};

/// The preferences of the watch's own data folder: a player past the first
/// launch's questions, with sound on, so the watched game plays as recorded.
inline constexpr const char* kWatchFolderPrefs =
    R"({"int":{"IsPolicySigned":1,"IsFirstLaunch":1,"MusicOn":1,"SoundsOn":1,"VibroOn":1},"float":{},"string":{}})";

}  // namespace contrail::app
