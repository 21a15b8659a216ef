// SPDX-License-Identifier: MIT
#pragma once
/// Obtaining and returning pooled objects by kind, for parts that must not
/// know who keeps the pools.

#include "core/gameplay_object_type.h"

namespace engine {
class SceneObject;
}

namespace contrail {

class IPoolManager {
 public:
  virtual ~IPoolManager() = default;
  /// An object of kind `type`, handed out ready for play.
  virtual engine::SceneObject* Obtain(GameplayObjectType type) = 0;
  /// Takes `obj` back into its pool after `delay` seconds (a later frame even
  /// for 0).
  virtual void Free(engine::SceneObject* obj, float delay = 0) = 0;
};

}  // namespace contrail
