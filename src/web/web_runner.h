// SPDX-License-Identifier: MIT
#pragma once
/// The game in the page: WebGL 2 drawing by the shared renderer, the page's
/// touch, mouse and keyboard, the browser's store for the player's data, one
/// frame per animation frame of the browser.

#include "app/command_line.h"

namespace web {

/// Starts the game and returns at once; the browser calls the frames.
/// Returns non-zero when the game could not start.
int RunWeb(const contrail::app::CommandLine& commandLine);

}  // namespace web
