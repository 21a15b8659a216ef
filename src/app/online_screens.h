// SPDX-License-Identifier: MIT
#pragma once
/// What the player sees of the online scores, built only when the game has
/// a services address: the world rank on the game-over popups, the
/// settings' "Online scores" (the switch, the name, "Delete my online data"),
/// the one question after the first game over, and the world leaderboard's
/// tabs, which take the place of the local board while the switch is on.
/// Each is a popup of the game's own, so Back, the keys and a controller work
/// on it as on every other. Redrawn at a frame boundary, and only when what
/// it shows has changed.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/online_service.h"
#include "content/game_scene.h"
#include "engine/runtime.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace contrail::content {
class UiBuilder;
}

namespace contrail::app {

/// Rows of a board page, and of the player's own place around it.
inline constexpr int kBoardRows = kBoardPageSize;
inline constexpr int kAroundRows = 5;

/// What the popup asking the player and the privacy text say is sent.
extern const char* const kOnlineConsentText;

class OnlineScreens {
 public:
  OnlineScreens(engine::Runtime& runtime, content::GameScene& scene, OnlineService& online);
  ~OnlineScreens();
  OnlineScreens(const OnlineScreens&) = delete;
  OnlineScreens& operator=(const OnlineScreens&) = delete;

  /// Brings the screens up to date with the service (between frames).
  void Refresh();

  /// The tab the world board shows: 0 today, 1 this week, 2 all time, 3 my runs.
  int Tab() const { return tab_; }
  /// The name being typed on the name screen.
  const std::string& Typed() const { return typed_; }

 private:
  struct Row {
    engine::SceneObject* object = nullptr;
    engine::Text* rank = nullptr;
    engine::Text* name = nullptr;
    engine::Text* time = nullptr;
    engine::Button* watch = nullptr;
    std::string run;        // a world run to download
    std::string localFile;  // or a local best replay
  };

  void BuildRankLabels(content::UiBuilder& b);
  void BuildSettings(content::UiBuilder& b, engine::SceneObject& canvas);
  void BuildNameScreen(content::UiBuilder& b, engine::SceneObject& canvas);
  void BuildQuestion(content::UiBuilder& b, engine::SceneObject& canvas);
  void BuildBoard(content::UiBuilder& b, engine::SceneObject& canvas);
  Row MakeRow(content::UiBuilder& b, engine::SceneObject& window, const std::string& name, float y,
              float height);
  void AddPopup(PopupTitle title, engine::SceneObject& panel);

  void DrawSettings();
  void DrawName();
  void DrawBoard();
  void DrawLocalRuns();
  void ShowRow(Row& row, const BoardEntry* entry);
  void ConfirmAchievements();

  // The settings.
  void OpenSettings();
  void CloseSettings();
  void SwitchToggled();
  void OpenName();
  void CloseName();
  void NameDone();
  void KeyPressed(const std::string& key);
  void AskErase();
  void EraseConfirmed();
  void EraseCancelled();
  // The question.
  void OnGameEnded();
  void QuestionYes();
  void QuestionNotNow();
  // The board.
  void OnServicesScreen(const char* name, bool opened);
  void ShowTab(int tab);
  void PreviousPage();
  void NextPage();
  void CloseBoard();
  void Watch(int row);

  engine::Runtime& runtime_;
  content::GameScene& scene_;
  OnlineService& online_;
  uint32_t drawn_ = UINT32_MAX;
  bool drawnEnabled_ = false;
  int drawnTab_ = -1;
  bool drawnOpen_ = false;
  int64_t confirmedFor_ = 0;
  /// The strings' generation drawn in: a change of language draws again.
  uint32_t drawnSpeak_ = 0;

  std::array<engine::Text*, 2> rankLabels_{};  // game over, restart
  engine::Text* switchLabel_ = nullptr;
  engine::Text* nameLabel_ = nullptr;
  engine::Text* settingsNote_ = nullptr;
  engine::SceneObject* nameButton_ = nullptr;
  engine::Text* typedLabel_ = nullptr;
  engine::Text* nameProblem_ = nullptr;
  engine::Text* caseLabel_ = nullptr;
  std::string typed_;
  bool lowerCase_ = false;
  std::vector<std::pair<engine::Text*, char>> letterKeys_;
  bool nameSent_ = false;
  bool askPending_ = false;

  int tab_ = 0;
  std::array<engine::Text*, 4> tabLabels_{};
  std::array<engine::Button*, 4> tabs_{};
  engine::Text* boardStatus_ = nullptr;
  engine::Text* aroundCaption_ = nullptr;
  engine::Text* pageLabel_ = nullptr;
  engine::Button* previous_ = nullptr;
  engine::Button* next_ = nullptr;
  std::vector<Row> rows_;  // kBoardRows of the page, then kAroundRows of the own place
};

}  // namespace contrail::app
