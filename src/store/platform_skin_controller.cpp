// SPDX-License-Identifier: MIT
#include "store/platform_skin_controller.h"

#include "core/game_data_repository.h"
#include "core/game_events_system.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "store/skin_data.h"
#include "store/skin_holder.h"
#include "store/skins_data.h"

namespace contrail {

namespace {
using Repository = GameDataRepository<GameDataKeys>;
using SelectionChannel = GameEventsSystem<GameDataKeys, int32_t>;
}  // namespace

GameDataKeys PlatformSkinController::ConvertToKey(int32_t data) const {
  if (data < 0 || static_cast<size_t>(data) >= bindedToSkingsKeys.size()) return GameDataKeys::PlatformSkin1;
  return bindedToSkingsKeys[static_cast<size_t>(data)];
}

SkinData* PlatformSkinController::GetMeshForDataKey(GameDataKeys key) const {
  return GetMeshForDataKey(_platformMeshesList, key);
}

SkinData* PlatformSkinController::GetMeshForDataKey(const SkinsData* meshesList, GameDataKeys key) {
  if (meshesList == nullptr) return nullptr;
  for (SkinData* skin : meshesList->MeshDataList) {
    if (skin != nullptr && skin->MeshData.dataKey == key) return skin;
  }
  return nullptr;
}

void PlatformSkinController::OnCreate() {
  const int32_t position = Repository::GetInt(GameDataKeys::CurrentSkin);
  SkinData* skin = GetMeshForDataKey(_platformMeshesList, ConvertToKey(position));
  if (skinHolder == nullptr) {
    engine::LogError("PlatformSkinController on {} has no skinHolder", Object().Name());
    return;
  }
  // A skin missing from the catalogue leaves the plane as built.
  if (skin != nullptr) skinHolder->SetCurrentSkinData(skin);
}

void PlatformSkinController::OnStart() { Subscribe(true); }

void PlatformSkinController::OnDestroy() { Subscribe(false); }

void PlatformSkinController::Subscribe(bool isSubscribing) {
  const auto handler = SelectionChannel::Handler::From<&PlatformSkinController::OnPlatformSkinSelected>(this);
  if (isSubscribing) {
    // Every key is checked before any is heard: one that is no skin's key
    // throws, and the controller hears none.
    for (GameDataKeys key : bindedToSkingsKeys) SelectionChannel::Event::Checked(key);
    // A key listed twice is heard twice, as listed.
    subscribedKeys_ = bindedToSkingsKeys;
    for (GameDataKeys key : subscribedKeys_)
      SelectionChannel::Instance().Subscribe(SelectionChannel::Event::Checked(key), handler);
  } else {
    for (GameDataKeys key : subscribedKeys_)
      SelectionChannel::Instance().UnSubscribe(SelectionChannel::Event::Checked(key), handler);
    subscribedKeys_.clear();
  }
}

void PlatformSkinController::OnPlatformSkinSelected(int32_t selected) {
  SkinData* skin = GetMeshForDataKey(_platformMeshesList, ConvertToKey(selected));
  if (skin == nullptr) return;
  if (skinHolder == nullptr) {
    engine::LogError("PlatformSkinController on {} has no skinHolder", Object().Name());
    return;
  }
  skinHolder->SetCurrentSkinData(skin);
  // The position, not the key: the store highlights by position.
  Repository::SaveInt(GameDataKeys::CurrentSkin, selected);
  // The player's choice: on disk before this frame ends.
  engine::Runtime::Get().GetPreferences().RequestDurableSave();
}

}  // namespace contrail
