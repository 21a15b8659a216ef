// SPDX-License-Identifier: MIT
#pragma once
/// A scripted run's full-screen adverts end on the frame after they are shown,
/// so they are never drawn and a continue inside a game takes no time.
/// `CONTRAIL_TEST_ADVERT_SECONDS` gives them the length a player sees instead:
/// for pictures of the test advert, and for games whose replays hold one.

#include <cmath>
#include <cstdlib>

#include "content/game_scene.h"
#include "sdk/simulated_ad_network.h"

namespace contrail::app {

inline constexpr const char* kTestAdvertSecondsVariable = "CONTRAIL_TEST_ADVERT_SECONDS";

/// Applies the variable when it holds a length from 0 to 60 s; whether it did.
inline bool ApplyTestAdvertSeconds(content::GameScene& scene) {
  const char* text = std::getenv(kTestAdvertSecondsVariable);
  if (!text || !*text || !scene.adNetwork) return false;
  char* end = nullptr;
  const float seconds = std::strtof(text, &end);
  if (*end != '\0' || !std::isfinite(seconds) || seconds < 0.0f || seconds > 60.0f) return false;
  scene.adNetwork->SetVideoLength(seconds);
  return true;
}

}  // namespace contrail::app
