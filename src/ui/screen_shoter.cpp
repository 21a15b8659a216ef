// SPDX-License-Identifier: MIT
#include "ui/screen_shoter.h"

#include <string>

#include "engine/application.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/session_slots.h"

namespace contrail {

namespace {
// Every session numbers its screenshots from 0, as every launch does.
void NumberScreenshotsFromZero() { ScreenShoter::currentNumber = 0; }
}  // namespace

void ScreenShoter::OnFrame() {
  auto& runtime = engine::Runtime::Get();
  if (!runtime.GetInput().GetKeyDown(engine::Key::S)) return;
  // A relative name: the platform puts it in the game's data folder.
  runtime.GetApplication().CaptureScreenshot("ScreenShot_" + std::to_string(currentNumber) + ".png");
  ++currentNumber;
  engine::ResetAtSessionEnd(&NumberScreenshotsFromZero);
}

}  // namespace contrail
