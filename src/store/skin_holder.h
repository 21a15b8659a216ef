// SPDX-License-Identifier: MIT
#pragma once
/// Sits on a plane model and dresses its body in a skin: the player's plane
/// wears the chosen skin, each store cell's preview plane the skin it sells.

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "store/platform_mesh.h"

namespace engine {
class MeshFilter;
}

namespace contrail {

class SkinData;

class SkinHolder : public engine::Behaviour {
 public:
  /// Renders the plane's body; its mesh is replaced by a skin. Designer-set.
  engine::MeshFilter* MainMesh = nullptr;

  /// The skin last applied through SetCurrentSkinData; null until then.
  SkinData* CurrentSkinData() const { return currentSkinData; }
  /// Puts the skin's body mesh on the plane and remembers the skin. A null
  /// skin leaves the mesh as it is.
  void SetCurrentSkinData(SkinData* value);
  /// Shows the meshes without making them the holder's skin (store previews).
  void UpdateSkin(const PlatformMesh& meshesInfo);

  void VisitReferences(engine::ReferenceVisitor& v) override { v(MainMesh); }

 private:
  SkinData* currentSkinData = nullptr;

  ENGINE_COMPONENT(SkinHolder)
};

}  // namespace contrail
