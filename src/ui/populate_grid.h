// SPDX-License-Identifier: MIT
#pragma once
/// Fills a layout grid: at start, clones a card template a set number of
/// times as children of its own object.

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace engine {
class SceneObject;
}

namespace contrail {

class PopulateGrid : public engine::Behaviour {
 public:
  /// The card to clone (a template, usually).
  engine::SceneObject* cardPrefab = nullptr;
  /// Cards to make; none for 0 or less.
  int32_t cardNumber = 10;

  void VisitReferences(engine::ReferenceVisitor& v) override { v(cardPrefab); }

 protected:
  void OnStart() override;

  ENGINE_COMPONENT(PopulateGrid)
};

}  // namespace contrail
