// SPDX-License-Identifier: MIT
#pragma once
/// Owns the player's choice of skin: dresses the plane in the stored choice at
/// creation, then applies and stores every selection the store raises.
///
/// The choice is stored as a store position (CurrentSkin), and
/// `bindedToSkingsKeys` turns a position into a skin key.

#include <cstdint>
#include <vector>

#include "core/game_data_keys.h"
#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace contrail {

class SkinHolder;
class SkinData;
class SkinsData;

class PlatformSkinController : public engine::Behaviour {
 public:
  /// The holder on the player's plane.
  SkinHolder* skinHolder = nullptr;
  /// The skin catalogue. Not owned.
  SkinsData* _platformMeshesList = nullptr;
  /// Entry i is the key of the skin sold in store cell i, so it lists the keys
  /// in the order of the store's billing list.
  std::vector<GameDataKeys> bindedToSkingsKeys;

  /// A selection from the store: `selected` is a store position. The payload
  /// alone decides the skin, whichever key the selection was raised under.
  void OnPlatformSkinSelected(int32_t selected);

  /// The skin of `key` in the own catalogue, or null.
  SkinData* GetMeshForDataKey(GameDataKeys key) const;
  /// The first skin of `meshesList` with `key`; null when the catalogue is not
  /// set or has no such skin.
  static SkinData* GetMeshForDataKey(const SkinsData* meshesList, GameDataKeys key);

  void VisitReferences(engine::ReferenceVisitor& v) override { v(skinHolder); }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  /// A position outside the list (a stale stored one, say) falls back to the
  /// first skin key rather than failing.
  GameDataKeys ConvertToKey(int32_t data) const;
  void Subscribe(bool isSubscribing);

  // The keys subscribed under, so the destroy hook takes out exactly those.
  std::vector<GameDataKeys> subscribedKeys_;

  ENGINE_COMPONENT(PlatformSkinController)
};

}  // namespace contrail
