// SPDX-License-Identifier: MIT
#include "ui/popup_controller.h"

#include <algorithm>

#include "core/game_events_system.h"
#include "core/popup_controller_event.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace contrail {

// Keeps open popups in a first-in, first-out list whose front is the one on screen. Open appends
// and Close removes, and both end by activating the front panel. Listeners hear of a change once
// the list is already updated, so they can query it from their handlers. OnFrame turns a Back
// press into one close of the front popup, or hands it to a listener for the policy and controls
// screens.
void PopupController::Open(PopupTitle popupTitle) {
  const bool known = std::any_of(popupsData.begin(), popupsData.end(),
                                 [&](const PopupData& p) { return p.popupTitle == popupTitle; });
  if (!known) {
    // A stand-in record would later be closed as if it were the settings popup.
    engine::LogError("PopupController: no popup is set for {}", EnumKeyText(popupTitle));
    return;
  }
  // With Settings open, opening Store hides Settings, appends Store and shows Settings again
  // below; Store's own panel is not touched until it reaches the front.
  if (!activePopups.empty()) Hide(activePopups.front());
  activePopups.push_back(GetPopupData(popupTitle));
  TryOpenActivePopup();
  popupShown.Invoke(true, popupTitle);
}

void PopupController::Close() {
  if (activePopups.empty()) return;
  const PopupData first = activePopups.front();
  Close(first);
}

// A title without a record becomes Settings with a null panel. The lookup compares both fields, so
// an open Settings popup that has a panel is not closed by mistake.
void PopupController::Close(PopupTitle popupTitle) { Close(GetPopupData(popupTitle)); }

void PopupController::Close(const PopupData& popupData) {
  if (std::find(activePopups.begin(), activePopups.end(), popupData) == activePopups.end()) return;
  // The caller's record may live in activePopups, which the removal below changes.
  const PopupData closed = popupData;
  Hide(closed);
  // Removal goes by title alone: closing Store in Store, Settings, Store leaves just Settings,
  // with one announcement.
  std::erase_if(activePopups, [&](const PopupData& p) { return p.popupTitle == closed.popupTitle; });
  popupShown.Invoke(false, closed.popupTitle);
  GameEventsSystem<PopupControllerEvent, PopupData>::Instance().Raise(PopupControllerEvent::OnBack, closed);
  // Runs after the listeners and reads the list afresh, so a popup they opened or closed is taken
  // into account.
  TryOpenActivePopup();
}

void PopupController::CloseAll() {
  while (!activePopups.empty()) Close();
}

void PopupController::Hide(const PopupData& popupData) {
  if (popupData.popup) popupData.popup->SetActive(false);
}

void PopupController::TryOpenActivePopup() {
  if (activePopups.empty()) return;
  if (auto* panel = activePopups.front().popup) panel->SetActive(true);
}

PopupData PopupController::GetPopupData(PopupTitle popupTitle) const {
  for (const auto& p : popupsData)
    if (p.popupTitle == popupTitle) return p;
  return PopupData{PopupTitle::Settings, nullptr};
}

bool PopupController::IsOpen(PopupTitle popupTitle) const {
  return std::any_of(activePopups.begin(), activePopups.end(),
                     [&](const PopupData& p) { return p.popupTitle == popupTitle; });
}

bool PopupController::FirstOpen(PopupTitle& popupTitle) const {
  // The argument is left unwritten here, so callers may read it only after a true result.
  if (activePopups.empty()) return false;
  popupTitle = activePopups.front().popupTitle;
  return true;
}

void PopupController::OpenPopupTitles(std::vector<PopupTitle>& out) const {
  // Clearing keeps the vector's capacity, so a caller that passes the same one again seldom
  // allocates.
  out.clear();
  for (const auto& p : activePopups) out.push_back(p.popupTitle);
}

std::vector<PopupTitle> PopupController::OpenPopupTitles() const {
  std::vector<PopupTitle> out;
  OpenPopupTitles(out);
  return out;
}

void PopupController::OnFrame() {
  if (!engine::Runtime::Get().GetInput().GetKeyDown(engine::Key::Back)) return;
  PopupTitle shown;
  if (!FirstOpen(shown)) return;  // Back never leaves the game from the menu
  if (shown == PopupTitle::Policy) {
    backOnPolicy.Invoke();
    return;
  }
  if (shown == PopupTitle::Controls && !backOnControls.Empty()) {
    backOnControls.Invoke();
    return;
  }
  Close();
}

}  // namespace contrail
