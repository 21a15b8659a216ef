#pragma once
/// One popup of the interface: its title and the panel that shows it.

#include <string>

#include "core/bus_payload.h"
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

constexpr const char* ToString(PopupTitle value) {
  switch (value) {
    case PopupTitle::Settings:
      return "Settings";
    case PopupTitle::Store:
      return "Store";
    case PopupTitle::GameOver:
      return "GameOver";
    case PopupTitle::Restart:
      return "Restart";
    case PopupTitle::Policy:
      return "Policy";
  }
  return "";
}

template <>
struct BusPayloadTypeName<PopupData> {
  static constexpr const char* value = "PopupData";
};

/// The popup's title, as traces print it.
inline std::string BusPayloadText(const PopupData& data) { return ToString(data.popupTitle); }

}  // namespace contrail
