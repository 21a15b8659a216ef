#pragma once
// Placeholder: trigger physics over Bullet's collision world.
namespace engine {
class Runtime;
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Runtime&) {}
  void Step(float) {}
};
}  // namespace engine
