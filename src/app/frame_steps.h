// SPDX-License-Identifier: MIT
#pragma once
/// One frame of the game as every front end runs it: the desktop window, the
/// browser page and the headless runs take the same steps in the same order,
/// and each front end supplies only what differs (where events come from,
/// how long a frame is, what draws and what shows the picture).
///
/// One RunFrame, in this order:
///  1. events: the front end hands the platform's events (window, keys,
///     touches, pads) to the input source; a game that asked to quit, or whose
///     time is up, ends here without a tick;
///  2. frame time: the front end paces the frame and says how long it is (the
///     clock's time, or the fixed 1/60 s of scripts and headless runs), and
///     the frame's time becomes ticks of exactly 1/60 s (FixedSteps: one
///     for a frame of 1/60 s, none or several on faster or slower screens);
///  3. screen size: the runtime's screen takes the window's current size;
///  then for each tick:
///  4. GUI reset: the immediate-mode draw list starts empty for the tick's
///     GUI-draw hooks;
///  5. drive: a script carries out its commands up to the frame it needs, or
///     the autopilot decides; a script that is over ends the loop here;
///  6. tick: one tick of the game (the order inside is the scene's, scene.h);
///  7. sounds: the interface's cues, the missiles' hiss, the music and the cues
///     of play are heard;
///  8. render: the scene and the GUI draw list are drawn;
///  9. screenshots: the pictures asked for are read from what was just drawn;
/// 10. cues cleared: the interface cues, heard and drawn, are cleared (a cue
///     left over would shake a refused widget again at every frame, and a
///     script's click between two frames reaches the next frame's sounds);
/// 11. swap: the drawn frame is shown;
/// and the frame says whether the game goes on (not quit, not out of time).

#include "app/fixed_steps.h"
#include "app/game_session.h"

namespace engine {
class Runtime;
}

namespace contrail::app {

/// What plays the game besides the player's own input: a scenario script or
/// the autopilot.
class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  /// Acts before the frame's tick; false when there is nothing more to play
  /// (the script is over), and the frame ends untouched.
  virtual bool BeforeTick() = 0;
  /// A driver that plays the game itself (the watch screen) runs each tick
  /// in Tick instead of the frame's own.
  virtual bool TicksItself() const { return false; }
  virtual void Tick(float /*seconds*/) {}
};

/// What a front end supplies to each step. The defaults are those of a
/// headless run: no events, the fixed frame, no screen, nothing heard, drawn
/// or shown.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  /// 1. Takes the platform's events to the input source.
  virtual void TakeEvents() {}
  /// The platform asked the game to end (beyond the game's own quit).
  virtual bool QuitAsked() const { return false; }
  /// 2. Paces the frame; its length in seconds of game-loop time.
  virtual float BeginFrame() { return kHeadlessFrame; }
  /// 3. Gives the runtime the current screen size.
  virtual void ApplyScreenSize(engine::Runtime&) {}
  /// 7. Plays what the frame just ticked asks to be heard.
  virtual void PlaySounds(engine::Runtime&) {}
  /// 8. Draws the scene and the GUI draw list.
  virtual void Render(engine::Runtime&) {}
  /// 9. Writes the screenshots asked for, from what was just drawn.
  virtual void TakeScreenshots(engine::Runtime&) {}
  /// 11. Shows the drawn frame.
  virtual void Swap() {}
};

/// The headless front end: every step as the defaults have it.
class HeadlessFrontEnd final : public FrontEnd {};

/// Runs the steps of one frame (see the top of this file); false when the
/// loop ends: the game quit or its time is up, or the driver has nothing
/// more to play. Throws what the tick and the driver throw (a trace that
/// cannot be written, a script command that cannot be carried out).
bool RunFrame(GameSession& session, FrontEnd& frontEnd, FrameDriver* driver = nullptr);

}  // namespace contrail::app
