// SPDX-License-Identifier: MIT
#pragma once
/// Owns the popup panels: keeps the list of open popups, shows only the first,
/// closes them on request or with the Back key, and announces every close.

#include <vector>

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/reference_visitor.h"
#include "ui/popup_data.h"

namespace contrail {

class PopupController : public engine::Behaviour {
 public:
  /// One record per title that is ever opened.
  std::vector<PopupData> popupsData;
  /// Open popups in the order they were opened; only the first is visible.
  std::vector<PopupData> activePopups;

  /// Heard after every open (true) and close (false), with the title.
  engine::MulticastDelegate<bool /*opened*/, PopupTitle> popupShown;
  /// Heard when Back is pressed while the policy popup is the one shown. That
  /// popup stays open: only the player's decision may close it, or the game
  /// would be left with neither menu nor policy.
  engine::MulticastDelegate<> backOnPolicy;
  /// Heard, when anyone listens, in place of closing the controls screen on
  /// Back: Back there goes back to the settings (or cancels a choice).
  engine::MulticastDelegate<> backOnControls;

  /// Appends the popup to the open ones; it shows at once when none was open,
  /// otherwise it waits behind them. A title without a record is an error and
  /// opens nothing.
  void Open(PopupTitle popupTitle);
  /// Closes the first open popup, if any.
  void Close();
  void Close(PopupTitle popupTitle);
  /// Closes that popup (every record of its title) if it is open; raises
  /// OnBack after hiding and removing it, then shows the next one.
  void Close(const PopupData& popupData);
  /// Closes the open popups from the first, one OnBack each.
  void CloseAll();
  void Hide(const PopupData& popupData);
  /// Shows the first open popup, if any.
  void TryOpenActivePopup();
  /// The first record with that title, or a Settings record with no panel.
  PopupData GetPopupData(PopupTitle popupTitle) const;

  bool IsOpen(PopupTitle popupTitle) const;
  /// The shown popup's title; false when none is open.
  bool FirstOpen(PopupTitle& popupTitle) const;
  /// Titles of the open popups, first opened first (a popup opened twice
  /// appears twice). Clears `out` first.
  void OpenPopupTitles(std::vector<PopupTitle>& out) const;
  std::vector<PopupTitle> OpenPopupTitles() const;

  void VisitReferences(engine::ReferenceVisitor& v) override {
    for (auto& p : popupsData) v(p.popup);
    for (auto& p : activePopups) v(p.popup);
    v(popupShown);
    v(backOnPolicy);
    v(backOnControls);
  }

  bool RunsWhileGamePaused() const override { return true; }

 protected:
  void OnFrame() override;

  ENGINE_COMPONENT(PopupController)
};

}  // namespace contrail
