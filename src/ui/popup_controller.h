#pragma once
/// Owns the popup panels: keeps the list of open popups, shows only the first,
/// closes them on request or with the Back key, and announces every close.

#include <vector>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "ui/popup_data.h"

namespace contrail {

class PopupController : public engine::Behaviour {
 public:
  /// One record per title that is ever opened.
  std::vector<PopupData> popupsData;
  /// Open popups in the order they were opened; only the first is visible.
  std::vector<PopupData> activePopups;

  void Open(PopupTitle popupTitle);
  /// Closes the first open popup, if any.
  void Close();
  void Close(PopupTitle popupTitle);
  /// Closes that popup if it is open; raises OnBack after hiding it.
  void Close(const PopupData& popupData);
  void CloseAll();
  void Hide(const PopupData& popupData);
  void TryOpenActivePopup();
  /// The first record with that title, or a Settings record with no panel.
  PopupData GetPopupData(PopupTitle popupTitle) const;

  bool IsOpen(PopupTitle popupTitle) const;

  void VisitReferences(engine::ReferenceVisitor& v) override {
    for (auto& p : popupsData) v(p.popup);
    for (auto& p : activePopups) v(p.popup);
  }

 protected:
  void OnFrame() override;

  ENGINE_COMPONENT(PopupController)
};

}  // namespace contrail
