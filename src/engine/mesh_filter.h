// SPDX-License-Identifier: MIT
#pragma once
/// Holds the mesh a scene object shows; the object's MeshRenderer draws it.

#include <memory>

#include "engine/component.h"
#include "engine/mesh.h"

namespace engine {

/// Clones share the mesh with their template; assigning another mesh (a skin)
/// changes what this one object shows.
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;

  ENGINE_COMPONENT(MeshFilter)
};

}  // namespace engine
