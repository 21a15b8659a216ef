// SPDX-License-Identifier: MIT
#pragma once
/// Makes a whole store cell one tap target: a tap on the cell runs whichever
/// of its two buttons shows (buy while for sale, the toggle once owned).

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace engine {
class Button;
}

namespace contrail::content {

class StoreCellAction : public engine::Behaviour {
 public:
  engine::Button* buyButton = nullptr;
  engine::Button* toggleBtn = nullptr;

  /// Clicks the buy button when it shows, else the toggle button when it
  /// shows; nothing when neither does.
  void Run();

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(buyButton);
    v(toggleBtn);
  }

  ENGINE_COMPONENT(StoreCellAction)
};

}  // namespace contrail::content
