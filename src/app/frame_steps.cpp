// SPDX-License-Identifier: MIT
#include "app/frame_steps.h"

#include "engine/gui.h"
#include "engine/interface_cues.h"
#include "engine/runtime.h"

namespace contrail::app {

namespace {

// Runs one frame for any front end, asking whether to stop both before the ticks and after the
// swap, since either the platform's events or a tick can end the game.
bool Stopping(const GameSession& session, const FrontEnd& frontEnd) {
  return session.ShouldStop() || frontEnd.QuitAsked();
}

}  // namespace

bool RunFrame(GameSession& session, FrontEnd& frontEnd, FrameDriver* driver) {
  engine::Runtime& rt = session.Runtime();
  frontEnd.TakeEvents();
  if (Stopping(session, frontEnd)) return false;
  const float seconds = frontEnd.BeginFrame();
  frontEnd.ApplyScreenSize(rt);
  // A first frame of 1/144 s is under half a step and gives no tick, yet the frame is still drawn
  // and swapped.
  const FixedSteps::Steps steps = session.Steps().Take(seconds);
  for (int i = 0; i < steps.count; ++i) {
    engine::Gui::Clear();
    // Returning here skips the sounds, drawing and swap as well.
    if (driver && !driver->BeforeTick()) return false;
    if (driver && driver->TicksItself())
      driver->Tick(steps.seconds);
    else
      session.Frame(steps.seconds);
  }
  frontEnd.PlaySounds(rt);
  frontEnd.Render(rt);
  frontEnd.TakeScreenshots(rt);
  rt.GetInterfaceCues().Clear();
  session.CuesCleared();
  frontEnd.Swap();
  return !Stopping(session, frontEnd);
}

}  // namespace contrail::app
