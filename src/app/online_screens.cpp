// SPDX-License-Identifier: MIT
// The online scores' popups but the board (online_board.cpp): the world rank
// on the game-over popups, the settings' "Online scores" with the name and the
// erasure, and the question after the first game over.
#include "app/online_screens.h"

#include <algorithm>

#include "content/ui_style.h"
#include "engine/button.h"
#include "engine/preferences.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/strings.h"
#include "engine/text.h"
#include "game/game_mode.h"
#include "sdk/local_game_services.h"
#include "services/achievements_controller.h"
#include "services/gpgs_ids.h"
#include "ui/popup_controller.h"

namespace contrail::app {

namespace style = content::style;
using engine::Vec2;

// The online settings popup and the question after the first game over both show this text, so the
// player reads the same consent wherever the switch is offered.
const char* const kOnlineConsentText = "online.consent";

namespace {

constexpr const char* kPolicyText = "policy.text_online";
// Holds 1 once the question has been opened or the switch in the settings has been used; a missing
// entry is read as 0, meaning not asked yet.
constexpr const char* kAskedKey = "OnlineAsked";
constexpr const char* kOfflineGameText = "online.played_offline";

// Binds a method without arguments to the screens object. The constructor and the destructor build
// the game-over delegate through it alike, so Remove gets the same method and object that Add got.
template <auto Method>
engine::Delegate<> On(OnlineScreens* s) {
  return engine::Delegate<>::template From<Method>(s);
}

// Returns the first popup registered under the title, or null when there is no popup controller or
// no such entry. The pointer is to the popup's object and not into popupsData, so it stays good
// when AddPopup makes that vector grow.
engine::SceneObject* FindPopup(const content::GameScene& scene, PopupTitle title) {
  if (!scene.popupController) return nullptr;
  for (const PopupData& p : scene.popupController->popupsData)
    if (p.popupTitle == title) return p.popup;
  return nullptr;
}

// Takes a null label, since a popup that was not found leaves its label unbuilt, and writes only
// when the text differs, so an unchanged label is left alone.
void SetText(engine::Text* label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

}  // namespace

// Builds every popup up front and keeps pointers to the labels that change, which Refresh fills in
// later. The settings popup's parent serves as the canvas of the new popups, so without that
// popup, its parent or the controller nothing is built and no event is subscribed to.
OnlineScreens::OnlineScreens(engine::Runtime& runtime, content::GameScene& scene, OnlineService& online)
    : runtime_(runtime), scene_(scene), online_(online) {
  engine::SceneObject* settings = FindPopup(scene_, PopupTitle::Settings);
  if (!settings || !settings->Parent() || !scene_.popupController) return;
  engine::SceneObject& canvas = *settings->Parent();
  content::UiBuilder b(runtime_);
  BuildRankLabels(b);
  BuildSettings(b, canvas);
  BuildNameScreen(b, canvas);
  BuildQuestion(b, canvas);
  BuildBoard(b, canvas);
  // The consent asked before the first game says what online scores send.
  if (engine::SceneObject* policy = FindPopup(scene_, PopupTitle::Policy))
    if (engine::SceneObject* text =
            policy->FindChild("Window") ? policy->FindChild("Window")->FindChild("Text") : nullptr)
      if (auto* label = text->GetComponent<engine::Text>()) engine::SetTextKey(*label, kPolicyText);
  // Both events keep a pointer to this object, so whatever is added here has to be removed in the
  // destructor with the same method and object.
  if (scene_.gameMode) scene_.gameMode->onGameEnded.Add(On<&OnlineScreens::OnGameEnded>(this));
  if (scene_.gameServices)
    scene_.gameServices->onScreenShown.Add(
        engine::Delegate<const char*, bool>::From<&OnlineScreens::OnServicesScreen>(this));
}

// Takes off the two handlers, so that neither event calls into this object once it is gone. The
// game mode and the services are reached through the scene, which must still be there at this
// point.
OnlineScreens::~OnlineScreens() {
  if (scene_.gameMode) scene_.gameMode->onGameEnded.Remove(On<&OnlineScreens::OnGameEnded>(this));
  if (scene_.gameServices)
    scene_.gameServices->onScreenShown.Remove(
        engine::Delegate<const char*, bool>::From<&OnlineScreens::OnServicesScreen>(this));
}

void OnlineScreens::AddPopup(PopupTitle title, engine::SceneObject& panel) {
  scene_.popupController->popupsData.push_back({title, &panel});
}

// The order of the table is the meaning of rankLabels_: slot 0 is the game-over popup and slot 1
// the restart popup, and Refresh writes the world rank into slot 1 only. A popup without a
// "Window" child is passed over and gets no label.
void OnlineScreens::BuildRankLabels(content::UiBuilder& b) {
  // Between the best time and what the popup offers, in the card's free line.
  const std::pair<PopupTitle, float> where[] = {{PopupTitle::GameOver, -560.0f},
                                                {PopupTitle::Restart, -575.0f}};
  for (size_t i = 0; i < 2; ++i) {
    engine::SceneObject* popup = FindPopup(scene_, where[i].first);
    engine::SceneObject* window = popup ? popup->FindChild("Window") : nullptr;
    if (!window) continue;
    rankLabels_[i] = &b.Label(*window, "WorldRank", "", style::kTop, Vec2(0.0f, where[i].second),
                              Vec2(820.0f, 70.0f), 46.0f, style::kAccent);
  }
}

void OnlineScreens::BuildSettings(content::UiBuilder& b, engine::SceneObject& canvas) {
  // The settings' last row, in room made for it at the card's foot.
  engine::SceneObject* settings = FindPopup(scene_, PopupTitle::Settings);
  if (engine::SceneObject* window = settings->FindChild("Window")) {
    // Under the lowest of the rows placed from the card's top, taller only
    // when there is no room for it there.
    float lowest = 0.0f;
    // Only children anchored to the top edge count, as their y runs downward from it in negative
    // numbers. The bottom edge is the distance to the pivot plus the part of the height below it:
    // at y -260 with height 150, a pivot of 0.5 gives 260 + 75 = 335, and a pivot of 1 gives 410.
    for (const engine::SceneObject* child : window->Children())
      if (const auto* rect = child->GetComponent<engine::RectTransform>(); rect && rect->anchorMin.y == 1.0f)
        lowest = std::max(lowest, -rect->anchoredPosition.y + rect->sizeDelta.y * rect->pivot.y);
    auto* windowRect = window->GetComponent<engine::RectTransform>();
    // Room for a 30 gap, the button's 120 and its 40 offset from the foot, 190 in all. With the
    // lowest row ending at 1200 the card needs 1390: one of 1500 stays as it is, one of 1300 grows
    // to 1390.
    windowRect->sizeDelta.y = std::max(windowRect->sizeDelta.y, lowest + 30.0f + 120.0f + 40.0f);
    b.TextButton(*window, "OnlineSettingsButton", "online.title", content::ButtonLook::Quiet, style::kBottom,
                 Vec2(0.0f, 40.0f), Vec2(700.0f, 120.0f), On<&OnlineScreens::OpenSettings>(this));
  }

  engine::SceneObject* window = nullptr;
  engine::SceneObject& panel = b.Popup(canvas, "OnlinePopup", "online.title", Vec2(940.0f, 1500.0f), window);
  engine::Button& toggle = b.TextButton(*window, "OnlineScoresButton", "online.switch_off",
                                        content::ButtonLook::Secondary, style::kTop, Vec2(0.0f, -260.0f),
                                        Vec2(760.0f, 150.0f), On<&OnlineScreens::SwitchToggled>(this));
  // The button's own label is kept because DrawSettings changes its words with the state of the
  // service.
  switchLabel_ = toggle.Object().GetComponentInChildren<engine::Text>();
  nameLabel_ = &b.Label(*window, "OnlineName", "", style::kTop, Vec2(0.0f, -400.0f), Vec2(820.0f, 80.0f),
                        style::kBodySize);
  // The object is kept, not the button, so that DrawSettings can hide it whole while online scores
  // are off.
  nameButton_ =
      &b.TextButton(*window, "ChangeNameButton", "online.choose_name", content::ButtonLook::Quiet,
                    style::kTop, Vec2(0.0f, -520.0f), style::kWideButton, On<&OnlineScreens::OpenName>(this))
           .Object();
  engine::Text& consent = b.Label(*window, "OnlineConsent", kOnlineConsentText, style::kTop,
                                  Vec2(0.0f, -800.0f), Vec2(820.0f, 360.0f), 40.0f, style::kInkSoft);
  consent.alignment = engine::TextAlignment::UpperCenter;
  settingsNote_ = &b.Label(*window, "OnlineNote", "", style::kBottom, Vec2(0.0f, 390.0f), Vec2(820.0f, 80.0f),
                           40.0f, style::kAccent);
  b.TextButton(*window, "DeleteOnlineButton", "online.delete", content::ButtonLook::Quiet, style::kBottom,
               Vec2(0.0f, 230.0f), Vec2(760.0f, 140.0f), On<&OnlineScreens::AskErase>(this));
  b.TextButton(*window, "CloseOnlineButton", "common.done", content::ButtonLook::Primary, style::kBottom,
               Vec2(0.0f, 60.0f), Vec2(400.0f, 140.0f), On<&OnlineScreens::CloseSettings>(this));
  AddPopup(PopupTitle::Online, panel);

  // Popup points window at the new card, so the widgets from here on belong to the erase question
  // and no longer to the online settings.
  engine::SceneObject& erase =
      b.Popup(canvas, "OnlineErasePopup", "online.erase.title", Vec2(900.0f, 900.0f), window);
  engine::Text& warning = b.Label(*window, "Text", "online.erase.text", style::kTop, Vec2(0.0f, -330.0f),
                                  Vec2(780.0f, 300.0f), style::kBodySize);
  warning.alignment = engine::TextAlignment::UpperCenter;
  b.TextButton(*window, "ConfirmDeleteOnlineButton", "online.erase.delete", content::ButtonLook::Primary,
               style::kBottom, Vec2(-200.0f, 80.0f), Vec2(360.0f, 150.0f),
               On<&OnlineScreens::EraseConfirmed>(this));
  b.TextButton(*window, "KeepOnlineButton", "online.erase.keep", content::ButtonLook::Quiet, style::kBottom,
               Vec2(200.0f, 80.0f), Vec2(360.0f, 150.0f), On<&OnlineScreens::EraseCancelled>(this));
  AddPopup(PopupTitle::OnlineErase, erase);
}

// Builds the keyboard from the rows below plus a last row for case, space and erase. All keys end
// in KeyPressed, which alone edits typed_; DrawName then shows the result.
void OnlineScreens::BuildNameScreen(content::UiBuilder& b, engine::SceneObject& canvas) {
  engine::SceneObject* window = nullptr;
  engine::SceneObject& panel =
      b.Popup(canvas, "OnlineNamePopup", "online.name.title", Vec2(1000.0f, 1560.0f), window);
  typedLabel_ =
      &b.Label(*window, "TypedName", "", style::kTop, Vec2(0.0f, -240.0f), Vec2(820.0f, 110.0f), 64.0f);
  nameProblem_ = &b.Label(*window, "NameProblem", "", style::kTop, Vec2(0.0f, -340.0f), Vec2(900.0f, 70.0f),
                          38.0f, style::kAccent);
  // A keyboard of the characters a name may hold, for touch and controller alike.
  const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL-", "ZXCVBNM_"};
  const float key = 88.0f, gap = 6.0f;
  for (int r = 0; r < 4; ++r) {
    const std::string keys = rows[r];
    // A row has one gap fewer than keys: ten keys take 10 * 94 - 6 = 934, eight take 746. Starting
    // half that width left of the middle centres each row, so the centres of ten keys run from
    // -423 to 423.
    const float width = static_cast<float>(keys.size()) * (key + gap) - gap;
    for (size_t i = 0; i < keys.size(); ++i) {
      const char c = keys[i];
      const std::string name = c == '-' ? "Dash" : c == '_' ? "Underscore" : std::string(1, c);
      engine::Button& button =
          b.TextButton(*window, "NameKey" + name, std::string(1, c), content::ButtonLook::Quiet, style::kTop,
                       Vec2(-width * 0.5f + key * 0.5f + static_cast<float>(i) * (key + gap),
                            -470.0f - static_cast<float>(r) * (key + 16.0f)),
                       Vec2(key, key), {});
      // Letters are kept with their capital, from which DrawName works out the case to show;
      // digits and signs look the same in both cases and are not kept.
      if (engine::Text* t = button.Object().GetComponentInChildren<engine::Text>())
        if (c >= 'A' && c <= 'Z') letterKeys_.push_back({t, c});
      // The character is captured by value, since the loop's variable is gone by the time the key
      // is pressed.
      button.onClick.Add(engine::Delegate<>::FromCallable([this, c] { KeyPressed(std::string(1, c)); }));
    }
  }
  // The line below the four rows, which lie 104 apart from -470 to -782, so this one is at -886.
  const float y = -470.0f - 4.0f * (key + 16.0f);
  // The words "case" and "back" are longer than one character, so KeyPressed cannot mistake them
  // for a typed key.
  caseLabel_ =
      b.TextButton(*window, "NameKeyCase", "abc", content::ButtonLook::Quiet, style::kTop, Vec2(-330.0f, y),
                   Vec2(200.0f, key), engine::Delegate<>::FromCallable([this] { KeyPressed("case"); }))
          .Object()
          .GetComponentInChildren<engine::Text>();
  b.TextButton(*window, "NameKeySpace", "online.name.space", content::ButtonLook::Quiet, style::kTop,
               Vec2(0.0f, y), Vec2(400.0f, key),
               engine::Delegate<>::FromCallable([this] { KeyPressed(" "); }));
  b.TextButton(*window, "NameKeyBack", "online.name.erase", content::ButtonLook::Quiet, style::kTop,
               Vec2(330.0f, y), Vec2(200.0f, key),
               engine::Delegate<>::FromCallable([this] { KeyPressed("back"); }));
  b.TextButton(*window, "NameOkButton", "online.name.ok", content::ButtonLook::Primary, style::kBottom,
               Vec2(-200.0f, 70.0f), Vec2(360.0f, 150.0f), On<&OnlineScreens::NameDone>(this));
  b.TextButton(*window, "NameCancelButton", "common.cancel", content::ButtonLook::Quiet, style::kBottom,
               Vec2(200.0f, 70.0f), Vec2(360.0f, 150.0f), On<&OnlineScreens::CloseName>(this));
  AddPopup(PopupTitle::OnlineName, panel);
}

// Refresh opens this popup after OnGameEnded has asked for it. Either button closes it, and only
// Yes changes the service.
void OnlineScreens::BuildQuestion(content::UiBuilder& b, engine::SceneObject& canvas) {
  engine::SceneObject* window = nullptr;
  engine::SceneObject& panel =
      b.Popup(canvas, "OnlineQuestionPopup", "online.question.title", Vec2(940.0f, 1200.0f), window);
  engine::Text& question = b.Label(*window, "Question", "online.question.text", style::kTop,
                                   Vec2(0.0f, -280.0f), Vec2(820.0f, 160.0f), 60.0f);
  question.alignment = engine::TextAlignment::UpperCenter;
  engine::Text& body = b.Label(*window, "Text", kOnlineConsentText, style::kTop, Vec2(0.0f, -560.0f),
                               Vec2(820.0f, 360.0f), 44.0f, style::kInkSoft);
  body.alignment = engine::TextAlignment::UpperCenter;
  b.TextButton(*window, "OnlineYesButton", "online.question.yes", content::ButtonLook::Primary,
               style::kBottom, Vec2(-200.0f, 80.0f), Vec2(360.0f, 150.0f),
               On<&OnlineScreens::QuestionYes>(this));
  b.TextButton(*window, "OnlineNotNowButton", "online.question.not_now", content::ButtonLook::Quiet,
               style::kBottom, Vec2(200.0f, 80.0f), Vec2(360.0f, 150.0f),
               On<&OnlineScreens::QuestionNotNow>(this));
  AddPopup(PopupTitle::OnlineQuestion, panel);
}

// Brings the labels in line with the service. It remembers what it last drew and returns early
// when nothing differs, so the handlers below need only change state and leave the drawing to the
// next call.
void OnlineScreens::Refresh() {
  // The flag is dropped and the preference stored before the popup opens, so the question counts
  // as asked once shown, even if the game is closed without an answer.
  if (askPending_) {
    askPending_ = false;
    runtime_.GetPreferences().SetInt(kAskedKey, 1);
    scene_.popupController->Open(PopupTitle::OnlineQuestion);
  }
  const bool enabled = online_.Enabled();
  // The screens of the settings and the board are drawn only while one of
  // them is open, so play and the game-over popups cost no text of theirs;
  // a change of language draws them again.
  const PopupController& popups = *scene_.popupController;
  const bool screensOpen = popups.IsOpen(PopupTitle::Online) || popups.IsOpen(PopupTitle::OnlineName) ||
                           popups.IsOpen(PopupTitle::OnlineErase) || popups.IsOpen(PopupTitle::WorldBoard);
  const uint32_t speaking = runtime_.GetStrings().Generation();
  // What the player types is not among these values, which is why OpenName and KeyPressed set
  // drawn_ to UINT32_MAX to make the comparison fail.
  if (online_.Version() == drawn_ && enabled == drawnEnabled_ && tab_ == drawnTab_ &&
      screensOpen == drawnOpen_ && speaking == drawnSpeak_)
    return;
  drawnSpeak_ = speaking;
  drawn_ = online_.Version();
  drawnEnabled_ = enabled;
  drawnTab_ = tab_;
  drawnOpen_ = screensOpen;
  // Only a game posted when it was lost can have its rank on the popup that
  // offers no continue; a game that might go on has none yet.
  const bool local = online_.LastGameLocal();
  const std::string offline = local ? engine::TextOf(kOfflineGameText) : std::string();
  SetText(rankLabels_[0], offline);
  SetText(rankLabels_[1], local ? offline : online_.WorldRank());
  // Stands before the check for open screens because the list of confirmed achievements must
  // follow the verified best even when no popup shows it.
  if (online_.BestVerified() != confirmedFor_) ConfirmAchievements();
  // Changes met while the screens are closed are already stored as drawn. They are not lost:
  // opening a screen flips screensOpen, and that alone gets the next call past the comparison.
  if (!screensOpen) return;
  DrawSettings();
  DrawName();
  DrawBoard();
}

void OnlineScreens::ConfirmAchievements() {
  const AchievementsController* rules = scene_.gameMode ? scene_.gameMode->achievementsController : nullptr;
  // Leaving before confirmedFor_ is set keeps the new best pending, so a later Refresh that has
  // something to draw tries again.
  if (!rules || !scene_.gameServices) return;
  const std::pair<int32_t, const std::string*> ranks[] = {
      {rules->pilot_officer, &GPGSIds::achievement_pilot_officer},
      {rules->flight_lieutenant, &GPGSIds::achievement_flight_lieutenant},
      {rules->wing_commander, &GPGSIds::achievement_wing_commander},
      {rules->group_captain, &GPGSIds::achievement_group_captain},
      {rules->air_marshal, &GPGSIds::achievement_air_marshal}};
  confirmedFor_ = online_.BestVerified();
  std::vector<std::string>& confirmed = scene_.gameServices->confirmedAchievements;
  // The list is rebuilt from nothing each time, so a lower best also takes ranks away. With ranks
  // at 60 and 120 seconds a best of 90 confirms the first only, and a rank set to 0 is never
  // confirmed.
  confirmed.clear();
  // A verified run that lasted a rank's seconds passed through that rank.
  for (const auto& [seconds, id] : ranks)
    if (seconds > 0 && online_.BestVerified() >= seconds) confirmed.push_back(*id);
}

void OnlineScreens::DrawSettings() {
  if (!switchLabel_) return;
  const bool on = online_.Enabled();
  const engine::Strings& strings = runtime_.GetStrings();
  SetText(switchLabel_, engine::TextOf(on ? "online.switch_on" : "online.switch_off"));
  const NameState& name = online_.Name();
  std::string named;
  // The name has three forms: empty while online scores are off, a fixed text when on without a
  // name, and otherwise the name set into its sentence.
  if (on && !name.name.empty()) strings.Format(named, "online.name.shown", {{"name", name.name}});
  SetText(nameLabel_, !on ? std::string() : name.name.empty() ? engine::TextOf("online.name.none") : named);
  nameButton_->SetActive(on);
  // A deletion under way hides any problem text; once it ends, the problem the service recorded
  // shows, or nothing if there was none.
  SetText(settingsNote_, online_.Erasing() ? engine::TextOf("online.deleting") : online_.ErasureProblem());
}

void OnlineScreens::DrawName() {
  if (!typedLabel_) return;
  // The underscore at the end marks where typing goes on; it is not part of typed_ and is never
  // sent.
  SetText(typedLabel_, typed_ + "_");
  const NameState& name = online_.Name();
  SetText(nameProblem_, name.busy ? engine::TextOf("online.name.checking") : name.problem);
  SetText(caseLabel_, lowerCase_ ? "ABC" : "abc");
  for (auto& [label, c] : letterKeys_) {
    const char shown = lowerCase_ ? static_cast<char>(c - 'A' + 'a') : c;
    if (label->text.size() != 1 || label->text[0] != shown) label->text = std::string(1, shown);
  }
  // The name the server took: the screen has done its work.
  if (nameSent_ && !name.busy) {
    nameSent_ = false;
    // The popup is checked because the player may have cancelled while the server was answering,
    // and CloseName would then open the online settings unasked. With a problem the screen stays,
    // so the name can be corrected.
    if (name.problem.empty() && scene_.popupController->IsOpen(PopupTitle::OnlineName)) CloseName();
  }
}

// Opens the online popup in place of the game's own settings, which CloseSettings brings back.
void OnlineScreens::OpenSettings() {
  scene_.popupController->Close(PopupTitle::Settings);
  scene_.popupController->Open(PopupTitle::Online);
}

void OnlineScreens::CloseSettings() {
  scene_.popupController->Close(PopupTitle::Online);
  scene_.popupController->Open(PopupTitle::Settings);
}

void OnlineScreens::SwitchToggled() {
  // No redraw is asked for here, as Refresh notices that Enabled() no longer matches
  // drawnEnabled_.
  online_.SetEnabled(!online_.Enabled());
  // A player who chose here has answered the question too.
  runtime_.GetPreferences().SetInt(kAskedKey, 1);
}

void OnlineScreens::OpenName() {
  typed_ = online_.Name().name;
  // Forgets a name sent earlier, so that its late answer does not close the screen while a new one
  // is being typed.
  nameSent_ = false;
  scene_.popupController->Close(PopupTitle::Online);
  scene_.popupController->Open(PopupTitle::OnlineName);
  drawn_ = UINT32_MAX;
}

void OnlineScreens::CloseName() {
  scene_.popupController->Close(PopupTitle::OnlineName);
  scene_.popupController->Open(PopupTitle::Online);
}

void OnlineScreens::NameDone() {
  online_.ChooseName(typed_);
  // ChooseName checks the name before it returns, so the problem is read after the call. "Al" has
  // two characters, gets a problem at once and is not marked as sent; a name that passes leaves
  // DrawName to wait for the end of busy.
  nameSent_ = online_.Name().problem.empty();
}

void OnlineScreens::KeyPressed(const std::string& key) {
  if (key == "case") {
    lowerCase_ = !lowerCase_;
  } else if (key == "back") {
    // Whole characters: a name from the server may hold more than ASCII.
    while (!typed_.empty() && (static_cast<unsigned char>(typed_.back()) & 0xC0) == 0x80) typed_.pop_back();
    // Drops the character's first byte, or its only one. For a two-byte letter such as C3 A9 the
    // loop has taken A9 and this takes C3; an empty text stays empty.
    if (!typed_.empty()) typed_.pop_back();
  } else if (typed_.size() < 32) {
    // The limit of 32 counts bytes and only bounds the typing. A text of 20 letters fits here and
    // is turned down later by NameProblem, which allows 3 to 16 characters.
    char c = key[0];
    if (lowerCase_ && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    typed_ += c;
  }
  drawn_ = UINT32_MAX;
}

void OnlineScreens::AskErase() {
  scene_.popupController->Close(PopupTitle::Online);
  scene_.popupController->Open(PopupTitle::OnlineErase);
}

void OnlineScreens::EraseConfirmed() {
  // Without a player on the server this finishes at once, otherwise it queues a request. Either
  // way the online popup opened next is where the note tells how the deletion stands.
  online_.EraseOnlineData();
  scene_.popupController->Close(PopupTitle::OnlineErase);
  scene_.popupController->Open(PopupTitle::Online);
}

void OnlineScreens::EraseCancelled() {
  scene_.popupController->Close(PopupTitle::OnlineErase);
  scene_.popupController->Open(PopupTitle::Online);
}

void OnlineScreens::OnGameEnded() {
  // Once, after the first game over, to a player who has not chosen yet.
  engine::Preferences& prefs = runtime_.GetPreferences();
  // Someone already online is not asked, whatever the preference says. Only askPending_ is set
  // below, so a game closed before Refresh opens the question will ask after a later game over.
  if (prefs.GetInt(kAskedKey, 0) == 1 || online_.Enabled()) return;
  // Asked once the menu is back, after the game's popups are put away.
  askPending_ = true;
}

void OnlineScreens::QuestionYes() {
  online_.SetEnabled(true);
  scene_.popupController->Close(PopupTitle::OnlineQuestion);
}

// Nothing is stored here, since Refresh marked the question as asked when it opened it; online
// scores stay off until the switch in the settings is used.
void OnlineScreens::QuestionNotNow() { scene_.popupController->Close(PopupTitle::OnlineQuestion); }

}  // namespace contrail::app
