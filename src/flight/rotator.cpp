// SPDX-License-Identifier: MIT
#include "flight/rotator.h"

#include <cstring>

#include "engine/runtime.h"
#include "engine/transform.h"

namespace contrail {

void Rotator::OnFrame() {
  const float degrees = RotationSpeed * engine::Runtime::Get().GetTime().deltaTime;
  // Compared bit for bit, so a reused turn is exactly the one AngleAxis gives.
  if (!stepMade_ || std::memcmp(&degrees, &stepDegrees_, sizeof degrees) != 0) {
    stepTurn_ = engine::AngleAxis(degrees, engine::Vec3(0, 1, 0));
    stepDegrees_ = degrees;
    stepMade_ = true;
  }
  GetTransform().RotateLocal(stepTurn_);
}

}  // namespace contrail
