// SPDX-License-Identifier: MIT
#pragma once
/// The spawner's method: any listed missile type with equal chances, placed at
/// a fixed distance from the origin (the plane) on a bearing within an arc
/// around the origin's heading.

#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"
#include "missiles/i_spawn_method.h"
#include "missiles/spawn_object_data.h"

namespace engine {
class Transform;
}

namespace contrail {

class SpawnInRadiusMethod : public engine::Behaviour, public ISpawnMethod<SpawnObjectData> {
 public:
  /// The transform missiles appear around (the plane).
  engine::Transform* originTransform = nullptr;
  /// Distance of the spawn point from the origin, world units.
  float radius = 0.0f;
  /// Half-width of the arc of spawn bearings, degrees; 180 covers the circle.
  float maxAngleDeviationInDegrees = 0.0f;

  /// The origin's position plus `radius` along its heading turned by a
  /// uniform random angle within ±maxAngleDeviationInDegrees about world up.
  /// Without an origin the world origin and +z stand in for it.
  engine::Vec3 GetSpawnPosition(const SpawnObjectData& spawnData) override;
  /// Every entry equally likely; the default record when the list is empty or
  /// the draw lies above the rounded total of the equal weights.
  SpawnObjectData SelectSpawnData(const std::vector<SpawnObjectData>& spawnObjectDatas) override;

  void VisitReferences(engine::ReferenceVisitor& v) override { v(originTransform); }

  ENGINE_COMPONENT(SpawnInRadiusMethod)
};

}  // namespace contrail
