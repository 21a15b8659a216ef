// SPDX-License-Identifier: MIT
#include "core/bus_payload.h"

#include <fmt/format.h>

#include "engine/scene_object.h"

namespace contrail {

// Prints float, text and object payloads out of line, so the header needs neither fmt nor the full
// SceneObject type.
std::string BusPayloadText(const float& value) { return fmt::format("{}", value); }

std::string BusPayloadText(const std::string& value) { return value; }

std::string BusPayloadText(engine::SceneObject* const& object) {
  return object != nullptr ? object->Name() : std::string("null");
}

}  // namespace contrail
