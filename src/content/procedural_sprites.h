// SPDX-License-Identifier: MIT
#pragma once
/// The game's interface pictures, drawn by code at start: panels, buttons,
/// icons, the coin, the missile pointer and the joystick.

#include <memory>
#include <string>
#include <vector>

#include "engine/sprite.h"

namespace contrail::content {

inline constexpr int kSpriteSize = 128;

/// Every name MakeSprite knows, in a stable order. Glyphs ("play", "settings",
/// "music_off", …) are white on transparent so a widget's colour tints them;
/// "pointer" is an arrow pointing up (+y).
/// "*_off" icons are their "*_on" glyph struck through. "coin", "check_badge"
/// and the steering hints are drawn in colours of their own.
const std::vector<std::string>& KnownSpriteNames();

/// The named picture as size × size RGBA pixels (rows bottom first), its edges
/// smoothed. A new sprite on every call, so the caller may change its tint; the
/// drawing itself is done once per name and size. Throws std::invalid_argument
/// for an unknown name (naming it) or a size outside 8 … 1024.
std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name, int size = kSpriteSize);

/// The named sprite as MakeSprite makes it, but its pixels are drawn anew
/// each time they are asked for (engine::Sprite::pixelSource) instead of kept:
/// the renderer keeps only its GPU copy. Throws as MakeSprite.
std::shared_ptr<engine::Sprite> MakeSpriteDrawnOnDemand(const std::string& name, int size = kSpriteSize);

/// The named sprite as MakeSprite makes it but without its pixels (same name
/// and size), for a run that draws nothing. Throws as MakeSprite.
std::shared_ptr<engine::Sprite> MakeUndrawnSprite(const std::string& name, int size = kSpriteSize);

}  // namespace contrail::content
