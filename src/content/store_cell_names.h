// SPDX-License-Identifier: MIT
#pragma once
/// Names the store's cells by their position once the store has built them
/// ("StoreCell0", "StoreCell1", …), so scripts and tools can reach each one.

#include <string>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace contrail {
class StroreController;
}

namespace contrail::content {

/// Sits after the store controller, so its start hook runs once the cells exist.
class StoreCellNames : public engine::Behaviour {
 public:
  StroreController* store = nullptr;
  std::string prefix = "StoreCell";

  void VisitReferences(engine::ReferenceVisitor& v) override { v(store); }

 protected:
  void OnStart() override;

  ENGINE_COMPONENT(StoreCellNames)
};

}  // namespace contrail::content
