// SPDX-License-Identifier: MIT
#pragma once
/// The skin catalogue: every skin asset of the game, searched by key.

#include <vector>

#include "store/skin_data.h"

namespace contrail {

class SkinsData {
 public:
  /// Keys are meant to be unique; a lookup takes the first entry with its key.
  /// The skins are not owned (see SkinData).
  std::vector<SkinData*> MeshDataList;
};

}  // namespace contrail
