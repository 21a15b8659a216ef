// SPDX-License-Identifier: MIT
#include "missiles/spawn_in_radius_method.h"

#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "missiles/math_helpers.h"

namespace contrail {

engine::Vec3 SpawnInRadiusMethod::GetSpawnPosition(const SpawnObjectData& /*spawnData*/) {
  const float deviation =
      engine::Runtime::Get().GetRandom().Range(-maxAngleDeviationInDegrees, maxAngleDeviationInDegrees);
  const engine::Vec3 origin = originTransform ? originTransform->Position() : engine::Vec3(0.0f);
  const engine::Vec3 heading = originTransform ? originTransform->Forward() : engine::Vec3(0, 0, 1);
  const engine::Vec3 direction = engine::AngleAxis(deviation, engine::Vec3(0, 1, 0)) * heading;
  return origin + radius * direction;
}

SpawnObjectData SpawnInRadiusMethod::SelectSpawnData(const std::vector<SpawnObjectData>& spawnObjectDatas) {
  // Equal weights, summed in single precision: with some counts the total
  // stays just below 1 and a top draw falls through to the default record.
  const float weight = spawnObjectDatas.empty() ? 0.0f : 1.0f / static_cast<float>(spawnObjectDatas.size());
  return MathHelpers::SelectRandomObjectBasedOnProvidedProbabilities(spawnObjectDatas,
                                                                     [weight](int32_t) { return weight; });
}

}  // namespace contrail
