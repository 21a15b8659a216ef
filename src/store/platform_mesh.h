// SPDX-License-Identifier: MIT
#pragma once
/// The meshes of one plane skin; today only the body.

#include <memory>

#include "engine/mesh.h"

namespace contrail {

/// Plain designer data, copied by value; the mesh itself is shared.
struct PlatformMesh {
  /// The plane's body in this skin.
  std::shared_ptr<engine::Mesh> Main;
};

}  // namespace contrail
