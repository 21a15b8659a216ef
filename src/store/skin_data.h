// SPDX-License-Identifier: MIT
#pragma once
/// A skin asset: one alternative look of the player's plane, named by its key.
///
/// Skin assets belong to the scene's designer data and outlive every behaviour
/// that points at them; behaviours hold them by plain pointer and never own them.

#include <string>

#include "core/bus_payload.h"
#include "store/platform_mesh_with_key.h"

namespace contrail {

class SkinData {
 public:
  PlatformMeshWithKey MeshData;
};

template <>
struct BusPayloadTypeName<SkinData*> {
  static constexpr const char* value = "SkinData";
};

/// The skin's key name ("PlatformSkin3"), or "null".
std::string BusPayloadText(SkinData* const& skin);

}  // namespace contrail
