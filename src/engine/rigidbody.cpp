// SPDX-License-Identifier: MIT
#include "engine/rigidbody.h"

#include "engine/transform.h"

namespace engine {

// The body keeps no pose of its own: these four methods read and write the object's transform,
// whatever isKinematic says.
Vec3 Rigidbody::Position() const { return GetTransform().Position(); }

Quat Rigidbody::Rotation() const { return GetTransform().Rotation(); }

void Rigidbody::MovePosition(const Vec3& position) { GetTransform().SetPosition(position); }

void Rigidbody::MoveRotation(const Quat& rotation) { GetTransform().SetRotation(rotation); }

}  // namespace engine
