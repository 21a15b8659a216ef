// SPDX-License-Identifier: MIT
#pragma once
/// The readers of the designer data's sections that more than one file of
/// ReadSceneData uses: the outer bounds of values, the kinds a section may
/// name, the parts every moving thing has, and the readers of the templates
/// and of the store.

#include <string>

#include "content/data_reader.h"
#include "content/scene_data.h"
#include "core/gameplay_object_type.h"

namespace contrail::content::scene_sections {

// Generous outer bounds: they catch typos and broken numbers, not taste.
inline constexpr float kDistance = 10000.0f;
inline constexpr float kSpeed = 1000.0f;
inline constexpr float kSeconds = 60.0f;

inline std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

inline bool IsMissile(GameplayObjectType t) {
  return t >= GameplayObjectType::Missile_1 && t <= GameplayObjectType::Missile_5;
}
inline bool IsFieldKind(GameplayObjectType t) {
  return t >= GameplayObjectType::Cloud_1 && t <= GameplayObjectType::Defence;
}
inline bool IsEffect(GameplayObjectType t) {
  return t == GameplayObjectType::ExplosionEffect || t == GameplayObjectType::CoinPickupEffect;
}

/// An engine: the plane's and every missile's.
EngineData ReadEngine(DataReader r);
/// A sphere collider: the plane's, a missile's, a field object's.
SphereData ReadSphere(DataReader r);

/// The "templates" section: missiles, field objects, effects, the ground
/// tile, the pointer and the store cell; no two of them share a name.
void ReadTemplates(DataReader r, SceneData& d);

/// The store's sections: "SkinsData", "BillingInfoData", "StroreController"
/// and "PlatformSkinController", each checked against the ones before it.
/// Reads after the templates (the store names its cell).
void ReadStore(DataReader& top, SceneData& d);

}  // namespace contrail::content::scene_sections
