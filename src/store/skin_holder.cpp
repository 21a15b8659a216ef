// SPDX-License-Identifier: MIT
#include "store/skin_holder.h"

#include "engine/log.h"
#include "engine/mesh_filter.h"
#include "engine/scene_object.h"
#include "store/skin_data.h"

namespace contrail {

// Dresses the plane by pointing its mesh filter at a skin's mesh. SetCurrentSkinData goes through
// UpdateSkin and then records the skin, even when it is null or MainMesh is not set.
void SkinHolder::SetCurrentSkinData(SkinData* value) {
  if (value != nullptr) UpdateSkin(value->MeshData.meshesInfo);
  currentSkinData = value;
}

void SkinHolder::UpdateSkin(const PlatformMesh& meshesInfo) {
  if (MainMesh == nullptr) {
    engine::LogError("SkinHolder on {} has no MainMesh to dress", Object().Name());
    return;
  }
  MainMesh->mesh = meshesInfo.Main;
}

}  // namespace contrail
