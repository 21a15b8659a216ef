// SPDX-License-Identifier: MIT
#pragma once
/// Geometry the renderer builds on the CPU each frame for the soft effects:
/// blob shadows on the ground and camera-facing trail ribbons. Both write
/// triangles of the renderer's ten-float vertex (position, a local
/// coordinate, colour) into a buffer that keeps its capacity between frames.

#include <vector>

#include "engine/bounds.h"
#include "engine/math.h"
#include "engine/trail_renderer.h"

namespace render {

struct BlobShadowLook {
  engine::Vec3 color{0.118f, 0.227f, 0.118f};
  /// Opacity right under an object touching the ground.
  float opacity = 0.4f;
  /// Height above the ground at which a shadow has faded away.
  float fadeHeight = 30.0f;
  /// How much wider a shadow grows per unit of height (a soft penumbra).
  float spreadPerUnit = 0.05f;
};

/// A soft ellipse on the ground at `groundY` under an object whose mesh box
/// is `local` drawn with `model`, pushed along the sunlight `lightDir` by its
/// height (so the gap to it tells the height), shaped by the mesh's footprint
/// as it turns and banks. False (nothing written) when the object is not
/// above the ground or too high to shade it.
bool AppendBlobShadow(const engine::Bounds& local, const engine::Mat4& model, float groundY,
                      engine::Vec3 lightDir, const BlobShadowLook& look, std::vector<float>& out);

/// A ribbon through `points` (newest first; `head`, the emitter's position
/// now, goes before them), facing `eye`, its width and colour taken from the
/// trail's by each point's age at `now`. Writes nothing for fewer than two
/// distinct points.
void AppendTrailRibbon(const engine::TrailRenderer& trail, engine::Vec3 head,
                       const std::vector<engine::TrailRenderer::Point>& points, double now, engine::Vec3 eye,
                       std::vector<float>& out);

}  // namespace render
