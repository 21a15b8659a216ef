// SPDX-License-Identifier: MIT
#pragma once
/// How the pooled effects and trails look: the explosion's flash, fireball,
/// smoke and debris, the coin pickup's sparkle, the plane's contrails and the
/// missiles' smoke. Presentation only: an effect's duration and when it plays
/// stay the designer's; nothing here draws from the game's generator.

#include "core/gameplay_object_type.h"

namespace engine {
class Scene;
class SceneObject;
class ParticleSystem;
class MeshFilter;
}  // namespace engine

namespace contrail::content {

/// Restyles the effect whose main system (built from the designer's data) is
/// `main` on `effect`, and adds the systems drawn with it as child objects.
/// Every added system ends within the designer's duration.
void DressEffect(engine::Scene& scene, engine::SceneObject& effect, engine::ParticleSystem& main,
                 GameplayObjectType type);

/// Two white contrails from the wingtips of the plane's `body` model (placed
/// from its mesh's box, as children of the model so they bank with it).
void AddContrails(engine::Scene& scene, engine::SceneObject& body);

/// A smoke trail from the tail of a missile's `body` model.
void AddMissileSmoke(engine::Scene& scene, engine::SceneObject& body);

}  // namespace contrail::content
