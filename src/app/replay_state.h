// SPDX-License-Identifier: MIT
#pragma once
/// The hash of what a game's simulation holds: the survive time, the coins
/// picked up, the plane, every missile out, the field and the generator's
/// position. Two runs of the same replay agree on it exactly or not at all.

#include <cstdint>

#include "content/game_scene.h"
#include "engine/runtime.h"

namespace contrail::app {

uint64_t GameStateHash(engine::Runtime& runtime, const content::GameScene& scene);

}  // namespace contrail::app
