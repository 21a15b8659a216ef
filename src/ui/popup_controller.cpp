#include "ui/popup_controller.h"

#include <algorithm>

#include "core/game_events_system.h"
#include "core/popup_controller_event.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace contrail {

void PopupController::Open(PopupTitle popupTitle) {
  if (!activePopups.empty()) Hide(activePopups.front());
  activePopups.push_back(GetPopupData(popupTitle));
  TryOpenActivePopup();
}

void PopupController::Close() {
  if (activePopups.empty()) return;
  PopupData first = activePopups.front();
  Close(first);
}

void PopupController::Close(PopupTitle popupTitle) { Close(GetPopupData(popupTitle)); }

void PopupController::Close(const PopupData& popupData) {
  if (std::find(activePopups.begin(), activePopups.end(), popupData) == activePopups.end()) return;
  // The record may live in activePopups; keep a copy for the listeners.
  const PopupData closed = popupData;
  Hide(closed);
  std::erase_if(activePopups, [&](const PopupData& p) { return p.popupTitle == closed.popupTitle; });
  GameEventsSystem<PopupControllerEvent, PopupData>::Instance().Raise(PopupControllerEvent::OnBack, closed);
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

void PopupController::OnFrame() {
  if (engine::Runtime::Get().GetInput().GetKeyDown(engine::Key::Back)) Close();
}

}  // namespace contrail
