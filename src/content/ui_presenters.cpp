// SPDX-License-Identifier: MIT
#include "content/ui_presenters.h"

#include <algorithm>
#include <charconv>

#include "content/ui_style.h"
#include "core/game_data_repository.h"
#include "engine/image.h"
#include "engine/interface_cues.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/strings.h"
#include "engine/text.h"
#include "sdk/local_game_services.h"
#include "store/store_item.h"
#include "store/store_repository.h"
#include "ui/toast.h"

namespace contrail::content {

// Turns game state into what the interface shows. Free functions decide a store cell's face and
// the best-time line from plain values. Most behaviours here poll their sources in OnFrame and
// write texts, colours, sizes or active flags, several of them only when a remembered value
// differs. UnlockToast instead reacts to a service event, listening from OnStart until OnDestroy.
StoreCellFace StoreCellFaceFor(bool owned, bool selected, int32_t price, int32_t balance) {
  if (owned) return {selected ? StoreCellFace::Kind::InUse : StoreCellFace::Kind::Choose, true};
  // The store's own test: the purchase is refused when the balance would go below 0.
  return {StoreCellFace::Kind::Price, static_cast<int64_t>(balance) - price >= 0};
}

BestLine BestLineFor(int64_t score, const int64_t* top, size_t count) {
  // This game's time is on the board when it was posted (above 0), so the
  // best before it is the first time that is not this game's own entry.
  int64_t before = 0;
  // A score of 0 or less is never posted, so there is no own entry to skip.
  bool skippedOwn = score <= 0;
  for (size_t i = 0; i < count; ++i) {
    // Only one equal entry is skipped, so a tie is no new best: score 72 with top {72, 72} leaves
    // 72 before it, while {72, 65} leaves 65 and sets newBest.
    if (!skippedOwn && top[i] == score) {
      skippedOwn = true;
      continue;
    }
    before = std::max(before, top[i]);
    break;
  }
  return {std::max(before, score), score > 0 && score > before};
}

void MirrorText::OnFrame() {
  if (source && target && target->text != source->text) target->text = source->text;
}

// Reads the stored flag under the skin's data key, not the cell's IsSeletable(); an item without
// SkinData counts as not owned.
bool StoreCellLook::Owned() const {
  return item && item->BillingInfo.SkinData &&
         GameDataRepository<GameDataKeys>::GetBool(item->BillingInfo.SkinData->MeshData.dataKey);
}

void StoreCellLook::OnFrame() {
  if (!item) return;
  const StoreCellFace face = StoreCellFaceFor(item->IsSeletable(), item->IsSelected(),
                                              item->BillingInfo.Price, StoreRepository::GetCurrentMoney());
  const char* toggleKey = face.kind == StoreCellFace::Kind::InUse ? "store.in_use" : "store.choose";
  // The key is compared first, so the label is set only when the face changes, not every frame.
  if (toggleLabel && toggleLabel->key != toggleKey) engine::SetTextKey(*toggleLabel, toggleKey);
  if (toggleFace) toggleFace->color = face.kind == StoreCellFace::Kind::InUse ? style::kGood : style::kAccent;
  if (buyFace) buyFace->color = face.affordable ? style::kGold : style::kDisabled;
  if (priceLabel) priceLabel->color = face.affordable ? style::kInk : style::kInkSoft;
}

void StoreCellLook::BuyTapped() {
  if (!item || Owned()) return;
  // Passing false for owned forces the price branch, so the refusal cue follows the same test that
  // greys the price.
  if (StoreCellFaceFor(false, false, item->BillingInfo.Price, StoreRepository::GetCurrentMoney()).affordable)
    return;
  engine::Runtime::Get().GetInterfaceCues().Push(engine::InterfaceCue::Refuse, &item->Object());
}

void GameOverSummary::OnFrame() {
  for (size_t k = 0; k < 2; ++k) {
    Panel& p = panels[k];
    const bool open = p.panel && p.panel->ActiveInHierarchy();
    // Fills the panel only on the frame it is first seen open; later changes to the score label
    // show at the next opening.
    if (open && !wasOpen_[k]) {
      int64_t score = 0;
      if (scoreLabel) {
        // from_chars leaves score at 0 when the label does not start with a number.
        const std::string& s = scoreLabel->text;
        std::from_chars(s.data(), s.data() + s.size(), score);
      }
      int64_t top[2] = {0, 0};
      size_t count = 0;
      if (services) {
        // Two entries suffice: if one is this game's own, the other is the best before it.
        for (const auto& entry : services->TopScores(2)) top[count++] = entry.score;
      }
      const BestLine line = BestLineFor(score, top, count);
      if (p.time) p.time->text = sdk::SecondsText(score);
      if (p.best) {
        engine::Runtime::Get().GetStrings().Format(p.best->text, "game_over.best",
                                                   {{"time", sdk::SecondsText(line.best)}});
        p.best->Object().SetActive(!line.newBest);
      }
      if (p.newBest) p.newBest->SetActive(line.newBest);
    }
    wasOpen_[k] = open;
  }
}

float ScorePlate::WidthFor(size_t characters) const {
  // Three characters give 200 + 2 * 100 = 400 with the default widths; an empty text is as wide as
  // one digit.
  return baseWidth + digitWidth * static_cast<float>(characters > 0 ? characters - 1 : 0);
}

void ScorePlate::OnFrame() {
  if (!score || !plate) return;
  const size_t length = score->text.size();
  // Only the length matters: going from 10 to 11 resizes nothing, and an empty label at the start
  // leaves the plate as built.
  if (length == shownLength_) return;
  shownLength_ = length;
  if (auto* rect = plate->GetComponent<engine::RectTransform>()) rect->sizeDelta.x = WidthFor(length);
}

namespace {

int64_t ScoreOn(const engine::Text& label) {
  int64_t score = 0;
  const std::string& s = label.text;
  std::from_chars(s.data(), s.data() + s.size(), score);
  return score;
}

}  // namespace

// The score is followed before the menu check, so best_ grows while the menu is hidden; taking the
// maximum keeps it when the label drops back for a new game.
void MenuBest::OnFrame() {
  // A game's time is the most its score label showed while the game layer was up.
  if (gameLayer && gameLayer->ActiveInHierarchy() && scoreLabel)
    best_ = std::max(best_, ScoreOn(*scoreLabel));
  if (!menu || !menu->ActiveInHierarchy()) return;
  if (!read_) {
    // Set before the read and even without services, so the board is never asked twice.
    read_ = true;
    if (services)
      for (const auto& entry : services->TopScores(1)) best_ = std::max<int64_t>(best_, entry.score);
  }
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  // Written again when the language changes, too.
  if (best_ == written_ && strings.Generation() == writtenIn_) return;
  written_ = best_;
  writtenIn_ = strings.Generation();
  if (label) {
    strings.Format(label->text, "game_over.best", {{"time", sdk::SecondsText(best_)}});
    label->Object().SetActive(best_ > 0);
  }
  if (shown) shown->SetActive(best_ > 0);
}

std::string UnlockToast::MessageFor(const std::string& title) {
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  std::string message;
  // The title serves as a key into the string tables, so the name appears in the current language.
  strings.Format(message, "toast.achievement", {{"name", strings.Get(title)}});
  return message;
}

void UnlockToast::OnStart() {
  if (!services || listening_) return;
  services->onAchievementUnlocked.Add(
      engine::Delegate<const std::string&>::From<&UnlockToast::Unlocked>(this));
  listening_ = true;
}

void UnlockToast::OnDestroy() {
  if (!services || !listening_) return;
  // Removal uses a delegate built from the same method and object as in OnStart; left registered,
  // it would point at a destroyed toast behaviour.
  services->onAchievementUnlocked.Remove(
      engine::Delegate<const std::string&>::From<&UnlockToast::Unlocked>(this));
  listening_ = false;
}

void UnlockToast::Unlocked(const std::string& title) {
  if (toast) toast->Show(MessageFor(title));
}

}  // namespace contrail::content
