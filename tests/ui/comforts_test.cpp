// SPDX-License-Identifier: MIT
// The interface's comforts in the default scene: moving through menus with
// keys alone, the desktop's quit question and Rate link, the volumes and the
// screen shake, and choosing new keys on the controls screen. The scene is
// built as a desktop builds it (pictures and sounds shown) or as a phone or
// headless run does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "content/game_scene.h"
#include "content/scene_builder.h"
#include "content/string_tables.h"
#include "core/event_channel.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/button.h"
#include "engine/camera_shaker.h"
#include "engine/input.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_snap.h"
#include "engine/strings.h"
#include "engine/text.h"
#include "sdk/local_game_services.h"
#include "sdk/platform.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"
#include "ui/language_chooser.h"
#include "ui/menu_navigator.h"
#include "ui/popup_controller.h"
#include "world/sound_manager.h"

namespace contrail {
namespace {

/// Raw key and button names as a desktop's input reports them.
class NamedKeysSource final : public engine::InputSource {
 public:
  void PressKey(engine::Key key) { inner_.PressKey(key); }
  // The names wait for the next Poll; a second call before it replaces them. No engine::Key is
  // set, so a test that wants a key heard both ways has to send both.
  void PressRaw(std::string key, std::string button = "") {
    rawKey_ = std::move(key);
    rawButton_ = std::move(button);
  }
  void Poll(engine::InputFrame& frame) override {
    // The inner source fills the frame first; the raw names are then written over its own, even
    // when they are empty.
    inner_.Poll(frame);
    frame.rawKeyDown = rawKey_;
    frame.rawButtonDown = rawButton_;
    // Cleared once reported, so a press lasts a single frame.
    rawKey_.clear();
    rawButton_.clear();
  }

 private:
  engine::HeadlessInputSource inner_;
  std::string rawKey_, rawButton_;
};

// A whole game over one folder. Building a second one on the same folder after the first is gone
// plays a relaunch, as the preferences file is what carries over.
class ComfortScene {
 public:
  // The input source and the preferences are in place before the scene is built, so its objects
  // find the stored settings when they start.
  ComfortScene(bool desktop, const std::filesystem::path& dir) {
    engine::Runtime::Options options = test::FreshRuntime::Quiet();
    options.presentsMedia = desktop;
    runtime_ = std::make_unique<test::FreshRuntime>(options);
    auto source = std::make_unique<NamedKeysSource>();
    // The runtime's input takes ownership below; this plain pointer is kept to feed it keys and is
    // good as long as runtime_ lives.
    keys_ = source.get();
    runtime_->GetInput().SetSource(std::move(source));
    std::filesystem::create_directories(dir);
    // Append mode makes the file when it is missing and leaves an existing one as it is, so
    // file_size below has a file to measure and a relaunch keeps its settings.
    std::ofstream(dir / "prefs.json", std::ios::app).flush();
    if (std::filesystem::file_size(dir / "prefs.json") == 0)
      std::ofstream(dir / "prefs.json") << R"({"int":{"IsPolicySigned":1},"float":{},"string":{}})";
    runtime_->GetPreferences().Open((dir / "prefs.json").string());
    std::ifstream in(content::BundledScenePath());
    // A scene file that is missing or malformed makes parse throw, which fails the test here.
    scene_ = content::BuildGameScene(*runtime_, nlohmann::json::parse(in));
    // Half a second of game time, so the start has settled before a test looks.
    Frames(30);
  }
  ~ComfortScene() {
    // The runtime goes first, so that nothing in it is torn down after the platform has been
    // reset. The reset keeps this game's services from the next game in the process.
    runtime_.reset();
    sdk::Platform::Reset();
  }

  engine::Runtime& Runtime() { return *runtime_; }
  content::GameScene& Scene() { return scene_; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime_->GetScene().Tick(1.0f / 60.0f);
  }
  /// The key goes down in the next frame, which runs.
  void Press(engine::Key key) {
    keys_->PressKey(key);
    Frames(1);
  }
  // Gives a key, a button or both; an empty name means that none went down.
  void PressRaw(const std::string& key, const std::string& button = "") {
    keys_->PressRaw(key, button);
    Frames(1);
  }
  void Click(const std::string& name) {
    // A failed ASSERT leaves this helper but not the test that called it, so the name is added to
    // tell which click failed.
    ASSERT_EQ(engine::ClickButton(runtime_->GetScene(), name), engine::ClickResult::Clicked) << name;
  }
  std::string Focused() {
    // The first navigator found answers. An empty string means that it has nothing focused, "?"
    // that the scene has no navigator, so the two cases differ in a failure message.
    for (auto* obj : runtime_->GetScene().Objects())
      if (auto* nav = obj->GetComponent<MenuNavigator>())
        return nav->Focused() ? nav->Focused()->Object().Name() : "";
    return "?";
  }
  bool IsOpen(PopupTitle title) { return scene_.popupController->IsOpen(title); }

 private:
  std::unique_ptr<test::FreshRuntime> runtime_;
  content::GameScene scene_;
  // Owned by the runtime's input, not by this class.
  NamedKeysSource* keys_ = nullptr;
};

// Walks the main menu, the store, the game and the pause popup in one go; each step starts from
// the focus the last one left, so the order of the steps matters.
TEST(Comforts, KeysAloneMoveThroughTheMenuByPlaceAndPressWhatIsFocused) {
  for (bool desktop : {true, false}) {
    SCOPED_TRACE(desktop ? "desktop" : "phone");
    // A new folder for each pass, so the phone does not start from the desktop's preferences.
    const test::TempFolder dir("comforts-keys");
    ComfortScene game(desktop, dir.Path());
    EXPECT_EQ(game.Focused(), "PlayButton");
    // The moves trace the layout: Settings above Play, Play above Store, and under them a row of
    // Leaderboard, Rate and Achievements. Down from Store lands on Rate, the middle one, and Up
    // from Achievements returns to Store.
    const struct {
      engine::Key key;
      const char* focused;
    } moves[] = {
        {engine::Key::Down, "StoreButton"},
        {engine::Key::Down, "RateButton"},
        {engine::Key::Left, "LeaderboardButton"},
        {engine::Key::Left, "LeaderboardButton"},  // nothing further that way
        {engine::Key::Right, "RateButton"},
        {engine::Key::Right, "AchievementsButton"},
        {engine::Key::Up, "StoreButton"},
        {engine::Key::Up, "PlayButton"},
        {engine::Key::Up, "SettingsButton"},
        {engine::Key::Down, "PlayButton"},
        {engine::Key::Down, "StoreButton"},
    };
    for (const auto& m : moves) {
      game.Press(m.key);
      EXPECT_EQ(game.Focused(), m.focused);
    }
    // Into the store: its first cell has the focus, left and right turn its pages.
    game.Press(engine::Key::Enter);
    ASSERT_TRUE(game.IsOpen(PopupTitle::Store));
    // The popup is open at once, but the focus is looked for one frame later, when the navigator
    // has seen it.
    game.Frames(1);
    EXPECT_EQ(game.Focused(), "StoreCell0");
    game.Press(engine::Key::Right);
    EXPECT_EQ(game.Focused(), "StoreCell1");
    // A second of frames for the scroll to come to rest on the page of the focused cell; pages
    // count from 0, so StoreCell1 is on page 1.
    game.Frames(60);
    // Found by name step by step, so renaming one of these objects in the scene means changing
    // this path too.
    auto* scroll = game.Runtime()
                       .GetScene()
                       .Find("Canvas")
                       ->FindChild("StorePopup")
                       ->FindChild("Window")
                       ->FindChild("StoreScroll");
    EXPECT_EQ(scroll->GetComponent<engine::ScrollSnap>()->CurrentPage(), 1);
    game.Press(engine::Key::Left);
    EXPECT_EQ(game.Focused(), "StoreCell0");
    // Back closes it; the menu has its Play focused again.
    game.Press(engine::Key::Back);
    EXPECT_FALSE(game.IsOpen(PopupTitle::Store));
    game.Frames(1);
    EXPECT_EQ(game.Focused(), "PlayButton");
    // Space presses too: Play starts a game, and in play nothing has the focus.
    game.Press(engine::Key::Space);
    game.Frames(1);
    EXPECT_TRUE(game.Runtime().GetScene().Find("Canvas")->FindChild("GameLayer")->ActiveSelf());
    EXPECT_EQ(game.Focused(), "");
    // The pause popup takes the keys: Enter on Resume starts the countdown.
    game.Press(engine::Key::Pause);
    ASSERT_TRUE(game.IsOpen(PopupTitle::Pause));
    game.Frames(1);
    EXPECT_EQ(game.Focused(), "ResumeButton");
    game.Press(engine::Key::Enter);
    EXPECT_FALSE(game.IsOpen(PopupTitle::Pause));
    // The popup is gone, yet the scene stays paused while the countdown runs.
    EXPECT_TRUE(game.Runtime().GetScene().GamePaused());
  }
}

// On a desktop the test goes on to cancel the question, to try Back over another screen and at
// last to quit; on a phone it ends after the first Back.
TEST(Comforts, BackOnTheBareMenuAsksToQuitOnADesktopAndDoesNothingOnAPhone) {
  for (bool desktop : {true, false}) {
    SCOPED_TRACE(desktop ? "desktop" : "phone");
    const test::TempFolder dir("comforts-quit");
    ComfortScene game(desktop, dir.Path());
    game.Press(engine::Key::Back);
    EXPECT_EQ(game.IsOpen(PopupTitle::Quit), desktop);
    if (!desktop) continue;
    game.Frames(1);
    // Cancel has the focus first, so Enter pressed at once does not quit. Left and Right then go
    // to Quit and back, and Enter answers Cancel.
    EXPECT_EQ(game.Focused(), "CancelQuitButton");
    game.Press(engine::Key::Left);
    EXPECT_EQ(game.Focused(), "QuitButton");
    game.Press(engine::Key::Right);
    game.Press(engine::Key::Enter);
    EXPECT_FALSE(game.IsOpen(PopupTitle::Quit));
    EXPECT_FALSE(game.Runtime().GetApplication().QuitRequested());
    // Back over the achievements screen closes it and asks nothing.
    game.Click("AchievementsButton");
    ASSERT_TRUE(game.Scene().gameServices->IsAchievementsOpen());
    game.Press(engine::Key::Back);
    EXPECT_FALSE(game.Scene().gameServices->IsAchievementsOpen());
    EXPECT_FALSE(game.IsOpen(PopupTitle::Quit));
    // With the achievements closed the menu is bare again, so this Back brings the question up and
    // its Quit button can be clicked.
    game.Press(engine::Key::Back);
    game.Click("QuitButton");
    EXPECT_TRUE(game.Runtime().GetApplication().QuitRequested());
  }
}

TEST(Comforts, SettingsSayOnOrOffInWordsAndTheSteeringChoiceKeepsTheFocus) {
  const test::TempFolder dir("comforts-settings");
  ComfortScene game(true, dir.Path());
  // Reads the word on a button's State child; a missing button or child gives "?", which fails the
  // comparison instead of following a null pointer.
  auto state = [&](const char* button) {
    engine::Button* b = engine::FindButton(game.Runtime().GetScene(), button);
    engine::SceneObject* label = b ? b->Object().FindChild("State") : nullptr;
    return label ? label->GetComponent<engine::Text>()->text : std::string("?");
  };
  game.Press(engine::Key::Up);
  ASSERT_EQ(game.Focused(), "SettingsButton");
  game.Press(engine::Key::Enter);
  ASSERT_TRUE(game.IsOpen(PopupTitle::Settings));
  game.Frames(1);
  EXPECT_EQ(state("MusicButton"), "On");
  EXPECT_EQ(state("SoundsButton"), "On");
  game.Click("MusicButton");
  // Each switch is checked beside the other, to show that turning one off leaves the other's word
  // alone.
  EXPECT_EQ(state("MusicButton"), "Off");
  EXPECT_EQ(state("SoundsButton"), "On");
  game.Click("SoundsButton");
  EXPECT_EQ(state("SoundsButton"), "Off");
  game.Click("MusicButton");
  EXPECT_EQ(state("MusicButton"), "On");

  // Down to the steering choice; pressing it swaps the button in its place,
  // and the focus stays on that place, both ways.
  for (int i = 0; i < 8 && game.Focused() != "AreaInputButton"; ++i) game.Press(engine::Key::Down);
  // The loop gives up after 8 presses, so a button that cannot be reached fails here rather than
  // looping forever.
  ASSERT_EQ(game.Focused(), "AreaInputButton");
  game.Press(engine::Key::Enter);
  // The press swaps the buttons; the focus is read after one more frame, once the navigator has
  // met the new one.
  game.Frames(1);
  EXPECT_EQ(game.Focused(), "JoystrickInputButton");
  game.Press(engine::Key::Enter);
  game.Frames(1);
  EXPECT_EQ(game.Focused(), "AreaInputButton");
}

TEST(Comforts, RateOpensTheWebPageOnADesktopAndTheStoreOnAPhone) {
  for (bool desktop : {true, false}) {
    const test::TempFolder dir("comforts-rate");
    ComfortScene game(desktop, dir.Path());
    std::string opened;
    // The cast holds because the test's runtime has the headless backend, for the desktop pass as
    // well as the phone one.
    auto& backend =
        static_cast<engine::HeadlessApplicationBackend&>(game.Runtime().GetApplication().Backend());
    // Set before the click, whose call is read back from `calls`.
    backend.record = true;
    game.Click("RateButton");
    ASSERT_FALSE(backend.calls.empty());
    opened = backend.calls.back().argument;
    // rfind from position 0 can match at the very start alone, so this tests the prefix: a web
    // address on a desktop, a store link on a phone.
    EXPECT_EQ(opened.rfind(desktop ? "https://" : "market://", 0), 0u) << opened;
  }
}

TEST(Comforts, VolumesAndScreenShakeAreStoredAppliedAsGainsAndKeptOverARelaunch) {
  const test::TempFolder folder("comforts-volumes");
  const std::filesystem::path& dir = folder.Path();
  {
    // The block ends this game before the next is built: two at once would share the thread's
    // session slots and the preferences file.
    ComfortScene game(true, dir);
    engine::AudioBackend& audio = game.Runtime().GetAudio();
    EXPECT_EQ(audio.CategoryGain(engine::AudioCategory::Music), 1.0f);
    // Kept to show below that the volume buttons change the category's gain and not the source.
    const float musicVolume = game.Scene().sound->musicSource->Volume();
    game.Click("SettingsButton");
    // Each click is a step of 10 percent: three down from 100 leave 70, a gain of 0.7.
    for (int i = 0; i < 3; ++i) game.Click("MusicVolumeDownButton");
    // Ten clicks reach 0 and the other two must stay there. The one click up then gives 10, a gain
    // of 0.1; without the floor it would start from -20.
    for (int i = 0; i < 12; ++i) game.Click("SoundsVolumeDownButton");
    game.Click("SoundsVolumeUpButton");
    game.Click("ScreenShakeButton");
    EXPECT_FLOAT_EQ(audio.CategoryGain(engine::AudioCategory::Music), 0.7f);
    EXPECT_FLOAT_EQ(audio.CategoryGain(engine::AudioCategory::Sounds), 0.1f);
    // The source's own volume (what the switches set, and traces report) stays.
    EXPECT_EQ(game.Scene().sound->musicSource->Volume(), musicVolume);
    EXPECT_EQ(game.Scene().sound->musicSource->category, engine::AudioCategory::Music);
    engine::CameraShaker* shaker = nullptr;
    for (auto* obj : game.Runtime().GetScene().Objects())
      if (auto* s = obj->GetComponent<engine::CameraShaker>()) shaker = s;
    ASSERT_NE(shaker, nullptr);
    // Shake switched off means a strength of 0; the shaker itself stays in the scene.
    EXPECT_EQ(shaker->strength, 0.0f);
    game.Frames(2);
  }
  // The relaunch: a new runtime whose gains can come from the file alone.
  ComfortScene again(true, dir);
  EXPECT_FLOAT_EQ(again.Runtime().GetAudio().CategoryGain(engine::AudioCategory::Music), 0.7f);
  EXPECT_FLOAT_EQ(again.Runtime().GetAudio().CategoryGain(engine::AudioCategory::Sounds), 0.1f);
  const engine::Preferences& prefs = again.Runtime().GetPreferences();
  // Stored as whole percents, so 70 here is the gain 0.7 above.
  EXPECT_EQ(prefs.GetInt("MusicVolume"), 70);
  EXPECT_EQ(prefs.GetInt("SoundsVolume"), 10);
  EXPECT_EQ(prefs.GetInt("ScreenShake"), 0);
  // The switches keep their own keys and meaning.
  EXPECT_EQ(prefs.GetInt("MusicOn", -1), 1);
}

// Out of range means full, not the nearest bound: -3 gives a gain of 1 rather than 0, just as 250
// does.
TEST(Comforts, AStoredVolumeOutOfRangeFallsBackToFull) {
  const test::TempFolder folder("comforts-volume-range");
  const std::filesystem::path& dir = folder.Path();
  std::filesystem::create_directories(dir);
  // The file is written before the game is made, whose constructor leaves a file with contents
  // alone. The unnamed stream closes at the end of the statement, so the bytes are there to be
  // read.
  std::ofstream(dir / "prefs.json")
      << R"({"int":{"IsPolicySigned":1,"MusicVolume":250,"SoundsVolume":-3},"float":{},"string":{}})";
  ComfortScene game(true, dir);
  EXPECT_EQ(game.Runtime().GetAudio().CategoryGain(engine::AudioCategory::Music), 1.0f);
  EXPECT_EQ(game.Runtime().GetAudio().CategoryGain(engine::AudioCategory::Sounds), 1.0f);
}

// Three games on one folder: the first binds new keys, the second finds them and resets, the third
// finds the defaults.
TEST(Comforts, TheControlsScreenRebindsByTheNextKeyOrButtonKeepsItAndResets) {
  const test::TempFolder folder("comforts-controls");
  const std::filesystem::path& dir = folder.Path();
  {
    ComfortScene game(true, dir);
    game.Click("SettingsButton");
    game.Click("ControlsButton");
    ASSERT_TRUE(game.IsOpen(PopupTitle::Controls));
    EXPECT_FALSE(game.IsOpen(PopupTitle::Settings));
    // The click starts a choice, and the next raw name reported is taken for it.
    game.Click("PauseKeyButton");
    game.PressRaw("K");
    game.Click("SteerLeftPadButton");
    // No key, just a pad button: the action's button changes and its keys stay.
    game.PressRaw("", "x");
    // A key already bound elsewhere moves to its new action, and that action
    // takes the old key in return (A steered left; Escape was Back's).
    game.Click("BackKeyButton");
    game.PressRaw("A");
    const engine::ControlBindings& b = game.Runtime().GetInput().Bindings();
    EXPECT_EQ(b.Get(engine::ControlAction::Pause).keys[0], "K");
    EXPECT_EQ(b.Get(engine::ControlAction::SteerLeft).button, "x");
    EXPECT_EQ(b.Get(engine::ControlAction::Back).keys[0], "A");
    // A was the second key of SteerLeft, so Escape lands in keys[1], the slot that A left.
    EXPECT_EQ(b.Get(engine::ControlAction::SteerLeft).keys[1], "Escape");
    engine::ControlAction action;
    ASSERT_TRUE(b.ActionForKey("A", action));
    EXPECT_EQ(action, engine::ControlAction::Back);
    // K replaced P and no other action took P over, so P now does nothing.
    EXPECT_FALSE(b.ActionForKey("P", action));
    game.Click("CloseControlsButton");
    EXPECT_TRUE(game.IsOpen(PopupTitle::Settings));
    game.Frames(2);
  }
  {
    ComfortScene again(true, dir);
    // A reference to the live bindings, so the checks after the reset see the new values without
    // asking again.
    const engine::ControlBindings& b = again.Runtime().GetInput().Bindings();
    EXPECT_EQ(b.Get(engine::ControlAction::Pause).keys[0], "K");
    EXPECT_EQ(b.Get(engine::ControlAction::SteerLeft).button, "x");
    again.Click("SettingsButton");
    again.Click("ControlsButton");
    again.Click("ResetControlsButton");
    EXPECT_EQ(b.Get(engine::ControlAction::Pause).keys[0], "P");
    EXPECT_EQ(b.Get(engine::ControlAction::SteerLeft).keys[1], "A");
    again.Frames(2);
  }
  // The reset has to be stored as well; otherwise K would come back from the file.
  ComfortScene third(true, dir);
  EXPECT_EQ(third.Runtime().GetInput().Bindings().Get(engine::ControlAction::Pause).keys[0], "P");
}

// One physical Escape reaches the game in two ways, and while a choice is waiting neither may bind
// it or close the screen.
TEST(Comforts, EscapeOnTheControlsScreenCancelsAChoiceThenGoesBackToTheSettings) {
  const test::TempFolder folder("comforts-escape");
  ComfortScene game(true, folder.Path());
  game.Click("SettingsButton");
  game.Click("ControlsButton");
  game.Click("PauseKeyButton");
  game.Frames(1);
  // Escape is heard as Back, and as the raw key Escape.
  game.Press(engine::Key::Back);
  // Sent in the frame after Back, so the raw name must be ignored even though Back has already
  // been heard.
  game.PressRaw("Escape");
  const engine::ControlBindings& b = game.Runtime().GetInput().Bindings();
  EXPECT_EQ(b.Get(engine::ControlAction::Pause).keys[0], "P") << "Escape is no choice";
  EXPECT_EQ(b.Get(engine::ControlAction::Back).keys[0], "Escape");
  EXPECT_TRUE(game.IsOpen(PopupTitle::Controls)) << "the first Escape only cancels";
  // No choice is waiting any more, so this Back closes the controls and returns to the settings.
  game.Press(engine::Key::Back);
  EXPECT_FALSE(game.IsOpen(PopupTitle::Controls));
  EXPECT_TRUE(game.IsOpen(PopupTitle::Settings));
  game.Frames(2);
}

TEST(Comforts, ControllerButtonsShowTheNamesOnTheirFaces) {
  // Left the name a pad reports, right the label shown. paddle1 has no label of its own and is
  // shown under its reported name.
  for (auto [sdl, face] :
       {std::pair{"a", "A"}, std::pair{"b", "B"}, std::pair{"leftshoulder", "LB"},
        std::pair{"rightshoulder", "RB"}, std::pair{"start", "Start"}, std::pair{"paddle1", "paddle1"}})
    EXPECT_EQ(engine::ControlBindings::ButtonLabel(sdl), face) << sdl;
}

// A binding is stored as three lines: first key, second key, button. Text with one line or four is
// refused as a whole, and the action keeps its default keys.
TEST(Comforts, AStoredBindingThatIsNotOneIsIgnored) {
  engine::Preferences prefs;
  prefs.SetString("Controls.Pause", "no lines here");
  prefs.SetString("Controls.Back", "a\nb\nc\nd");
  engine::ControlBindings b;
  b.Load(prefs);
  EXPECT_EQ(b.Get(engine::ControlAction::Pause).keys[0], "P");
  EXPECT_EQ(b.Get(engine::ControlAction::Back).keys[0], "Escape");
  // Three lines with the middle one empty are valid: the comma is the first key, there is no
  // second, and b is the button.
  prefs.SetString("Controls.Back", ",\n\nb");
  b.Load(prefs);
  EXPECT_EQ(b.Get(engine::ControlAction::Back).keys[0], ",");
  EXPECT_EQ(b.Get(engine::ControlAction::Back).button, "b");
}

// A table's own text for `key`, read from the bundled file.
std::string Bundled(const char* tag, const char* key) {
  // Asks for the table by its tag, not through a runtime, so the expected text does not depend on
  // the language the game is speaking.
  const auto* e = engine::StringTable::Shared(content::StringsFolder(), tag)->Find(key);
  // Takes the Other form; a key that is not in the table gives an empty string.
  return e ? e->forms[static_cast<size_t>(engine::PluralCategory::Other)] : std::string();
}

TEST(Comforts, TheLanguageButtonSpeaksTheNextLanguageAtOnceAndKeepsIt) {
  const test::TempFolder dir("comforts-language");
  ComfortScene game(true, dir.Path());
  // With nothing stored and no system language given, the game starts in English whatever the
  // machine is set to.
  SpeakStartLanguage(game.Runtime(), "");
  // Reads the text of a button's named child, or "?" when either is missing.
  auto text = [&](const char* object, const char* child) {
    engine::Button* b = engine::FindButton(game.Runtime().GetScene(), object);
    engine::SceneObject* label = b ? b->Object().FindChild(child) : nullptr;
    return label ? label->GetComponent<engine::Text>()->text : std::string("?");
  };
  ASSERT_EQ(text("PlayButton", "Label"), "PLAY");
  ASSERT_EQ(text("LanguageButton", "Label"), "Language: English");
  game.Click("SettingsButton");
  game.Frames(1);
  // The two tags that follow English in the button's order; each click is checked for the language
  // spoken, the stored tag and the words on screen.
  for (const char* tag : {"es", "pt-BR"}) {
    game.Click("LanguageButton");
    EXPECT_EQ(game.Runtime().GetStrings().Language(), tag);
    EXPECT_EQ(game.Runtime().GetPreferences().GetString(kLanguagePreferenceKey), tag);
    // Built labels, the switches' words and the chooser's own, all at once.
    EXPECT_EQ(text("PlayButton", "Label"), Bundled(tag, "menu.play")) << tag;
    EXPECT_EQ(text("MusicButton", "State"), Bundled(tag, "settings.on")) << tag;
    // A search, not an equality, because the label has a word for "language" before the name.
    EXPECT_NE(text("LanguageButton", "Label").find(Bundled(tag, "language.name")), std::string::npos) << tag;
  }
  // Round the ten and back to English.
  for (size_t i = 3; i <= engine::kLanguageTags.size(); ++i) game.Click("LanguageButton");
  // Two clicks above and eight in the loop, i from 3 to 10, make ten: once round the ten tags.
  EXPECT_EQ(game.Runtime().GetStrings().Language(), "en");
  EXPECT_EQ(text("PlayButton", "Label"), "PLAY");
  EXPECT_EQ(text("MusicButton", "State"), "On");
}

TEST(Comforts, AGameStartsInTheChosenLanguageElseTheSystemsElseEnglish) {
  struct Case {
    const char* stored;
    const char* system;
    const char* spoken;
  };
  // A known stored tag wins over the system's. "xx" is no known language, so it counts as nothing
  // stored: the system's is taken, or English when that is empty too.
  const Case cases[] = {
      {"de", "fr", "de"}, {"", "fr", "fr"}, {"", "", "en"}, {"xx", "ja", "ja"}, {"xx", "", "en"},
  };
  for (const Case& c : cases) {
    // A new runtime for each case, with its preferences in memory, so no stored tag is left from
    // the case before.
    test::FreshRuntime rt;
    // An empty entry leaves the key unset, as on a first start, rather than storing an empty tag.
    if (*c.stored) rt.GetPreferences().SetString(kLanguagePreferenceKey, c.stored);
    SpeakStartLanguage(rt, c.system);
    EXPECT_EQ(rt.GetStrings().Language(), c.spoken) << c.stored << " " << c.system;
  }
}

}  // namespace
}  // namespace contrail
