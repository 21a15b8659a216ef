// SPDX-License-Identifier: MIT
#pragma once
/// A skin's key together with its meshes, as a skin asset holds them.

#include "core/game_data_keys.h"
#include "store/platform_mesh.h"

namespace contrail {

struct PlatformMeshWithKey {
  /// One of PlatformSkin1 … PlatformSkin21: also the skin's owned flag in the
  /// preferences store and the event under which a selection of it is raised.
  GameDataKeys dataKey = GameDataKeys::PlatformSkin1;
  PlatformMesh meshesInfo;
};

}  // namespace contrail
