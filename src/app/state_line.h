// SPDX-License-Identifier: MIT
#pragma once
/// The `state` trace line: what the player sees and where everything is.

#include "app/json_line.h"
#include "content/game_scene.h"
#include "engine/runtime.h"

namespace contrail::app {

/// Appends the state keys, in the trace contract's order, after "t" and "ev".
void AppendState(JsonLine& line, engine::Runtime& runtime, const content::GameScene& scene);

}  // namespace contrail::app
