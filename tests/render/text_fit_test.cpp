// SPDX-License-Identifier: MIT
// Every screen in every language that has a string table: the game is played
// through its screens (the policy, the menu with its quit question, the
// settings, controls and licences, the store, the leaderboard and
// achievements, play with its hint and toasts, pause, game over, the advert,
// the game continued, and the game on the watch screen; then, with online
// scores, the question after a game, the online settings, the name keyboard,
// the erasure, the world board, the toasts of a server out of reach and the
// board of one that answers) on a phone's screen, and each label shown is laid out as the
// renderer lays it out. A text that would run out of its box, or fit it only
// below its floor size, fails, naming the screen, the language, the table's
// key and the sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/fixed_steps.h"
#include "app/frame_steps.h"
#include "app/online_service.h"
#include "app/replay_format.h"
#include "app/replay_watch.h"
#include "content/font_data.h"
#include "content/string_tables.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/gui.h"
#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "render/font_atlas.h"
#include "render/game_viewport.h"
#include "support/fresh_runtime.h"
#ifdef CONTRAIL_STAND_IN_SERVER
#include "support/stand_in_server.h"
#endif
#include "support/temp_folder.h"

namespace render {
namespace {

namespace fs = std::filesystem;

/// The texts of one table, to name the key a drawn text came from.
class TableKeys {
 public:
  explicit TableKeys(const std::string& language) {
    const fs::path path = fs::path(CONTRAIL_SOURCE_DIR) / "assets/strings" / (language + ".json");
    std::ifstream in(path);
    if (!in) return;
    const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    if (!table.is_object()) return;
    for (const auto& [key, value] : table.items()) {
      if (key.starts_with("@")) continue;
      if (value.is_string()) Add(key, value.get<std::string>());
      if (value.is_object())
        for (const auto& [form, text] : value.items())
          if (text.is_string()) Add(key + "." + form, text.get<std::string>());
    }
  }

  /// The key whose text is `shown`, or whose fixed parts (around its
  /// placeholders) all appear in it in order; "(not from the table)" else.
  std::string KeyOf(const std::string& shown) const {
    std::string best;
    size_t bestLength = 0;
    for (const auto& [key, parts] : entries_) {
      size_t at = 0, length = 0;
      bool all = true;
      for (const std::string& part : parts) {
        const size_t found = shown.find(part, at);
        if (found == std::string::npos) {
          all = false;
          break;
        }
        at = found + part.size();
        length += part.size();
      }
      if (all && length > bestLength) {
        best = key;
        bestLength = length;
      }
    }
    return bestLength > 0 ? best : "(not from the table)";
  }

 private:
  void Add(const std::string& key, const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '{' && i + 1 < text.size() && text[i + 1] != '{') {
        const size_t end = text.find('}', i);
        if (end == std::string::npos) break;
        if (!part.empty()) parts.push_back(part);
        part.clear();
        i = end;
        continue;
      }
      part += text[i];
    }
    if (!part.empty()) parts.push_back(part);
    if (!parts.empty()) entries_.emplace_back(key, std::move(parts));
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> entries_;
};

std::vector<std::string> LanguagesWithTables() {
  std::vector<std::string> tags;
  const fs::path dir = fs::path(CONTRAIL_SOURCE_DIR) / "assets/strings";
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".json") tags.push_back(e.path().stem().string());
  std::sort(tags.begin(), tags.end());
  if (tags.empty()) tags.push_back("en");
  return tags;
}

class ScreenCheck {
 public:
  ScreenCheck(const std::string& language, engine::Vec2 screen) : language_(language), keys_(language) {
    for (const auto& f : contrail::content::FacesFor(language))
      if (!f.data.empty()) fonts_.push_back({f.data, f.characters});
    atlas_ = std::make_unique<FontAtlas>(fonts_);
    viewport_.Resize(screen, screen);
  }

  const GameViewport& Viewport() const { return viewport_; }

  /// Lays out every label shown now; each misfit is a failure once.
  void Look(const engine::Scene& scene, const std::string& screen) {
    engine::CollectUiGraphics(scene, graphics_);
    for (const engine::UiGraphic& g : graphics_) {
      if (!g.text || g.text->text.empty()) continue;
      const float scale = g.object->GetComponent<engine::RectTransform>()->ScaleFactor();
      Check(screen, g.object->Name(), g.text->text, g.rect, g.text->fontSize * scale,
            engine::FloorFontSize(g.text->fontSize) * scale, g.text->alignment);
    }
    for (const engine::GuiCommand& c : engine::Gui::Commands()) {
      if (c.kind != engine::GuiCommand::Kind::Label) continue;
      const std::string text(engine::Gui::TextOf(c));
      if (!text.empty())
        Check(screen, "(drawn label)", text, c.rect, c.fontSize, c.fontSize * engine::kShrinkFloorShare,
              c.alignment);
    }
  }

 private:
  void Check(const std::string& screen, const std::string& object, const std::string& text,
             const engine::Rect& box, float size, float floor, engine::TextAlignment alignment) {
    if (text.find_first_not_of(" \n") == std::string::npos) return;
    quads_.clear();
    const TextFit fit = atlas_->Layout(text, size, box, alignment, quads_, floor);
    const engine::Rect& b = fit.bounds;
    const bool outside =
        b.width > 0 && (b.x < box.x - 1 || b.y < box.y - 1 || b.x + b.width > box.x + box.width + 1 ||
                        b.y + b.height > box.y + box.height + 1);
    const bool belowFloor = fit.fontSize < floor - 0.01f;
    if (!outside && !belowFloor) return;
    if (!reported_.insert(object + "\n" + text).second) return;
    ADD_FAILURE() << std::fixed << std::setprecision(1) << "screen " << screen << ", language " << language_
                  << ", key " << keys_.KeyOf(text) << " (" << object << ", \"" << text
                  << "\"): " << (outside ? "leaves its box" : "fits its box only below its floor")
                  << ": drawn at " << fit.fontSize << " px in " << fit.lines << " line(s), floor " << floor
                  << " px, set " << size << " px; box " << box.width << " x " << box.height << " px, drawn "
                  << b.width << " x " << b.height << " px";
  }

  std::string language_;
  TableKeys keys_;
  std::vector<FontSource> fonts_;
  std::unique_ptr<FontAtlas> atlas_;
  GameViewport viewport_;
  std::vector<engine::UiGraphic> graphics_;
  std::vector<GlyphQuad> quads_;
  std::set<std::string> reported_;
};

/// Shows the game's texts in `language` from now on.
void UseLanguage(engine::Runtime& rt, const std::string& language) {
  std::string error;
  contrail::content::UseBundledStrings(rt.GetStrings());
  ASSERT_TRUE(rt.GetStrings().Choose(language, error)) << language << ": " << error;
}

/// A game on a fresh data folder, played frame by frame through the screens.
class Tour {
 public:
  /// With a `server`, the game has online scores.
  Tour(ScreenCheck& check, const std::string& dataDir, const std::string& language,
       const std::string& server = "")
      : check_(check) {
    contrail::app::CommandLine cl;
    cl.dataDir = dataDir;
    cl.seed = 3;
    if (!server.empty()) {
      cl.server = server;
      cl.serverGiven = true;
      cl.onlineTimeoutSeconds = 2;
    }
    // The labels take their texts as they are built: the language is
    // chosen first.
    session_ = std::make_unique<contrail::test::FreshSession>(cl, [&](engine::Runtime& rt) {
      ApplyScreenSize(rt, check_.Viewport());
      UseLanguage(rt, language);
    });
  }

  engine::Scene& Scene() { return session_->Runtime().GetScene(); }

  /// Frames for `seconds`, the labels looked at every few frames (toasts come and go).
  void Wait(double seconds, const std::string& screen) {
    const double end = session_->Time() + seconds;
    for (int frame = 0; session_->Time() + 1e-9 < end; ++frame) {
      if (frame % 6 == 0) Network();
      session_->Frame(contrail::app::kHeadlessFrame);
      if (frame % 6 == 0) check_.Look(Scene(), screen);
    }
    check_.Look(Scene(), screen);
  }
  /// Waits (looking) until the button named `name` is shown, at most `seconds`.
  bool WaitFor(const std::string& name, double seconds, const std::string& screen) {
    const double end = session_->Time() + seconds;
    for (int frame = 0; !Shown(name); ++frame) {
      if (session_->Time() >= end) return false;
      if (frame % 6 == 0) Network();
      session_->Frame(contrail::app::kHeadlessFrame);
      if (frame % 6 == 0) check_.Look(Scene(), screen);
    }
    return true;
  }
  bool Shown(const std::string& name) {
    const engine::SceneObject* o = Scene().Find(name);
    return o && o->ActiveInHierarchy();
  }
  /// Opens a screen with its button and looks at it once its entrance is over.
  void Visit(const std::string& button, const std::string& screen) {
    ASSERT_EQ(engine::ClickButton(Scene(), button), engine::ClickResult::Clicked) << button;
    Wait(0.6, screen);
  }
  /// The player's Back (Escape on a desktop), then a look once it has shown.
  void Back(const std::string& screen) {
    engine::HeadlessInputSource* input = session_->Runtime().GetInput().Headless();
    ASSERT_NE(input, nullptr);
    input->PressKey(engine::Key::Back);
    Wait(0.6, screen);
  }

 private:
  /// The server's answers arrive between frames, as they would in play.
  void Network() {
    if (session_->Online()) session_->Online()->WaitIdle(0.01);
  }

  ScreenCheck& check_;
  std::unique_ptr<contrail::test::FreshSession> session_;
};

/// Plays the data folder's last game on the watch screen, looking at its
/// labels as it plays, paused and with a note.
void WatchTheLastGame(ScreenCheck& check, const contrail::test::TempFolder& dir,
                      const std::string& language) {
  std::ifstream in(dir.File("data/replays/last.replay"), std::ios::binary);
  ASSERT_TRUE(in) << "the game left no replay";
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  contrail::app::ParsedReplay replay;
  std::string error;
  ASSERT_TRUE(contrail::app::ParseReplay(bytes, replay, error)) << error;
  contrail::app::CommandLine cl;
  cl.dataDir = dir.File("watch");
  cl.recordReplays = false;
  contrail::test::FreshSession session(cl, [&](engine::Runtime& rt) { UseLanguage(rt, language); });
  contrail::app::ReplayWatch watch(session, replay);
  ASSERT_TRUE(watch.Start(error)) << error;
  contrail::app::HeadlessFrontEnd headless;
  auto play = [&](int frames) {
    for (int i = 0; i < frames && contrail::app::RunFrame(session, headless, &watch); ++i)
      if (i % 6 == 0) check.Look(session.Runtime().GetScene(), "watch");
  };
  play(120);
  watch.Control({.togglePause = true});
  watch.Note("watch.link_copied");
  play(30);
  watch.Note("watch.link_not_copied");
  play(30);
}

TEST(TextFit, EveryScreenInEveryLanguageKeepsItsTextsInTheirBoxes) {
  // A phone's 9:16 and a tall 9:20 screen: the boxes are laid out by each.
  for (const engine::Vec2 screen : {engine::Vec2(540, 960), engine::Vec2(540, 1200)}) {
    for (const std::string& language : LanguagesWithTables()) {
      SCOPED_TRACE(language + " at " + std::to_string(static_cast<int>(screen.x)) + "x" +
                   std::to_string(static_cast<int>(screen.y)));
      contrail::test::TempFolder dir("fit");
      ScreenCheck check(language, screen);
      {
        Tour tour(check, dir.File("data"), language);
        tour.Wait(0.6, "policy");
        ASSERT_EQ(engine::ClickButton(tour.Scene(), "AcceptPolicyButton"), engine::ClickResult::Clicked);
        tour.Wait(0.6, "menu");
        tour.Visit("SettingsButton", "settings");
        tour.Visit("ControlsButton", "controls");
        tour.Visit("CloseControlsButton", "settings");
        tour.Visit("LicencesButton", "licences");
        for (int page = 0; page < 3; ++page) tour.Visit("NextLicencesButton", "licences");
        tour.Visit("PreviousLicencesButton", "licences");
        tour.Visit("CloseLicencesButton", "settings");
        tour.Visit("CloseSettingsButton", "menu");
        tour.Back("quit");
        ASSERT_TRUE(tour.Shown("CancelQuitButton")) << "Back on the menu asked nothing";
        tour.Visit("CancelQuitButton", "menu");
        tour.Visit("StoreButton", "store");
        tour.Visit("CloseStoreButton", "menu");
        tour.Visit("LeaderboardButton", "leaderboard");
        tour.Visit("CloseLeaderboardButton", "menu");
        if (tour.Shown("AchievementsButton")) {
          tour.Visit("AchievementsButton", "achievements");
          tour.Visit("CloseAchievementsButton", "menu");
        }
        tour.Visit("PlayButton", "play");
        tour.Wait(1.0, "play");
        tour.Visit("PauseButton", "pause");
        tour.Visit("ResumeButton", "play");
        ASSERT_TRUE(tour.WaitFor("ContinueButton", 240, "play")) << "the game never ended";
        tour.Wait(2.0, "game over");
        tour.Visit("ContinueButton", "advert");
        tour.Wait(8.0, "advert");
        ASSERT_TRUE(tour.WaitFor("ContinueButton", 240, "play")) << "the continued game never ended";
        tour.Wait(2.0, "game over");
        tour.Visit("DeclineButton", "game over");
        tour.Wait(1.0, "game over");
      }
      // The game just played, on the watch screen, with a note over its bar.
      WatchTheLastGame(check, dir, language);
    }
  }
}

TEST(TextFit, TheOnlineScreensInEveryLanguageKeepTheirTextsInTheirBoxes) {
  // Nothing listens on port 1: every request fails at once, so the screens
  // show their words for a server out of reach.
  std::vector<std::string> servers = {"http://127.0.0.1:1"};
#ifdef CONTRAIL_STAND_IN_SERVER
  // And one that answers: the board's rows, its count and the player's place.
  contrail::test::StandInServer standIn;
  servers.push_back(standIn.Url());
#endif
  for (const std::string& server : servers)
    for (const std::string& language : LanguagesWithTables()) {
      SCOPED_TRACE(language + " with " + server);
      contrail::test::TempFolder dir("fit-online");
      ScreenCheck check(language, engine::Vec2(540, 960));
      Tour tour(check, dir.File("data"), language, server);
      tour.Wait(0.6, "policy");
      ASSERT_EQ(engine::ClickButton(tour.Scene(), "AcceptPolicyButton"), engine::ClickResult::Clicked);
      tour.Wait(0.6, "menu");
      tour.Visit("PlayButton", "play");
      tour.Visit("PauseButton", "pause");
      tour.Visit("QuitToMenuButton", "question");
      ASSERT_TRUE(tour.Shown("OnlineYesButton")) << "no question after the first game";
      tour.Visit("OnlineYesButton", "menu");
      tour.Wait(3.0, "menu");
      // A game to its end: the rank line under its time, and a run for the
      // board's My runs.
      tour.Visit("PlayButton", "play");
      ASSERT_TRUE(tour.WaitFor("ContinueButton", 240, "play")) << "the game never ended";
      tour.Wait(2.0, "game over");
      tour.Visit("DeclineButton", "menu");
      tour.Visit("SettingsButton", "settings");
      tour.Visit("OnlineSettingsButton", "online settings");
      tour.Visit("ChangeNameButton", "name keyboard");
      // The name the server gave goes first: the keyboard's checks see only what is typed.
      for (int i = 0; i < 16; ++i) engine::ClickButton(tour.Scene(), "NameKeyBack");
      for (const char* key :
           {"NameKeyA", "NameOkButton", "NameKeyCase", "NameKeyC", "NameKeyE", "NameOkButton"})
        tour.Visit(key, "name keyboard");
      tour.Wait(2.0, "name keyboard");
      // A server that takes the name closes the keyboard itself.
      if (tour.Shown("NameCancelButton")) tour.Visit("NameCancelButton", "online settings");
      tour.Visit("DeleteOnlineButton", "erasure");
      tour.Visit("KeepOnlineButton", "online settings");
      tour.Visit("OnlineScoresButton", "online settings");
      tour.Visit("OnlineScoresButton", "online settings");
      tour.Visit("CloseOnlineButton", "settings");
      tour.Visit("CloseSettingsButton", "menu");
      tour.Visit("LeaderboardButton", "world board");
      for (const char* tab : {"BoardWeekTab", "BoardAllTab", "BoardMyRunsTab", "BoardTodayTab"})
        tour.Visit(tab, "world board");
      tour.Wait(2.0, "world board");
      tour.Visit("CloseBoardButton", "menu");
    }
}

}  // namespace
}  // namespace render
