// SPDX-License-Identifier: MIT
#pragma once
/// The store's part of the `state` trace line.

#include <string>

#include "content/game_scene.h"

namespace contrail::app {

/// One {"price","owned","selected"} per cell, in billing order, as a JSON array.
std::string StoreCellsJson(const content::GameScene& scene);
/// The key name of the skin on the plane ("" when unknown).
std::string CurrentSkinName(const content::GameScene& scene);

}  // namespace contrail::app
