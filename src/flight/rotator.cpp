#include "flight/rotator.h"

#include "engine/runtime.h"
#include "engine/transform.h"

namespace contrail {

void Rotator::OnFrame() {
  GetTransform().Rotate(engine::Vec3(0, 1, 0), RotationSpeed * engine::Runtime::Get().GetTime().deltaTime,
                        engine::Space::Self);
}

}  // namespace contrail
