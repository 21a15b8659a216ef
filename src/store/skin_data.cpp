// SPDX-License-Identifier: MIT
#include "store/skin_data.h"

#include "core/enum_traits.h"

namespace contrail {

// Turns a skin payload into text through its key, with null handled separately.
std::string BusPayloadText(SkinData* const& skin) {
  return skin != nullptr ? EnumKeyText(skin->MeshData.dataKey) : std::string("null");
}

}  // namespace contrail
