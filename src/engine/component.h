// SPDX-License-Identifier: MIT
#pragma once
/// Base of everything attached to a scene object.

#include <memory>

#include "engine/delegate.h"

namespace engine {

class SceneObject;
class Transform;
class ReferenceVisitor;

/// Every concrete component class names itself with this in its body, so
/// that cloning can copy it. It leaves the access where it is written as it
/// found it: the copy is made through Component, where CloneComponent is
/// public, whatever access its override has.
#define ENGINE_COMPONENT(Type)                                           \
  std::unique_ptr<::engine::Component> CloneComponent() const override { \
    return std::make_unique<Type>(*this);                                \
  }

/// A component belongs to exactly one scene object, which owns it.
/// Copying a component (for cloning) copies its fields, never its owner.
/// Handlers bound to a component leave every long-lived list that holds them
/// (the event bus's channels) when the component is destroyed (see delegate.h).
class Component : public HandlerReceiver {
 public:
  Component() = default;
  Component(const Component& other) : HandlerReceiver(other) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  SceneObject& Object() const { return *object_; }
  SceneObject* ObjectPtr() const { return object_; }
  Transform& GetTransform() const;

  /// A copy of this component with the same fields, not yet attached.
  virtual std::unique_ptr<Component> CloneComponent() const = 0;
  /// Names every reference (pointer to a scene object, a component or a
  /// handler bound to one) that this component holds.
  virtual void VisitReferences(ReferenceVisitor&) {}

 private:
  /// The owner is set by the object that attaches the component and by the
  /// scene when it clones one; nothing else changes it.
  friend class SceneObject;
  friend class Scene;

  SceneObject* object_ = nullptr;
};

}  // namespace engine
