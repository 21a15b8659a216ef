// SPDX-License-Identifier: MIT
#pragma once
/// One popup of the interface: its title and the panel that shows it.

#include <string>

#include "core/bus_payload.h"
#include "core/enum_traits.h"
#include "ui/popup_title.h"

namespace engine {
class SceneObject;
}

namespace contrail {

/// A plain value; two records are equal when both fields are.
struct PopupData {
  PopupTitle popupTitle = PopupTitle::Settings;
  /// Shown by activating it, hidden by deactivating it; may be absent.
  engine::SceneObject* popup = nullptr;

  friend bool operator==(const PopupData&, const PopupData&) = default;
};

template <>
struct BusPayloadTypeName<PopupData> {
  static constexpr const char* value = "PopupData";
};

/// The popup's title, as traces print it (the number for a title that names no popup).
inline std::string BusPayloadText(const PopupData& data) { return EnumKeyText(data.popupTitle); }

}  // namespace contrail
