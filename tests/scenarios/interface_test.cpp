// SPDX-License-Identifier: MIT
// The interface, the settings and the store of the real scene, played the way
// a player would: scripts through the program, read back from traces and the
// preferences file, and a game built in-process where a test must look at
// sprites, panels, audio sources or the store button's place.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/script_runner.h"
#include "content/game_scene.h"
#include "core/ads_event.h"
#include "core/event_channel.h"
#include "core/game_events_system.h"
#include "engine/application.h"
#include "engine/audio_source.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "game/game_mode.h"
#include "run_program.h"
#include "sdk/simulated_ad_network.h"
#include "services/ads_controller.h"
#include "support/fresh_runtime.h"
#include "ui/popup_controller.h"
#include "ui/toast.h"
#include "ui/ui_controller.h"
#include "world/sound_manager.h"

namespace {

using nlohmann::json;
using scenarios::Bus;
using scenarios::Ev;
using scenarios::Find;
using scenarios::FreshDir;
using scenarios::Popup;
using scenarios::ReadFile;
using scenarios::Run;
using scenarios::RunGame;
using scenarios::States;

// A device that has accepted the policy before, with whatever else a test adds.
json SignedPrefs(json ints = json::object()) {
  // `ints` is taken by value, so adding the key leaves the caller's object alone. It also
  // overwrites an `IsPolicySigned` the caller passed: the result is signed in either case.
  ints["IsPolicySigned"] = 1;
  return ints;
}

// Has to run before the launch that should read it. The float and string sections are written as
// empty objects, so the tests steer the game through integer values alone.
void WritePrefs(const std::filesystem::path& dir, const json& ints) {
  std::filesystem::create_directories(dir / "data");
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the function returns and a game can be started on it.
  std::ofstream(dir / "data" / "prefs.json")
      << json{{"int", ints}, {"float", json::object()}, {"string", json::object()}}.dump();
}

// Reads the file back from disk, so it shows what a finished run left behind. Text that is not
// valid JSON makes `parse` throw, which fails the test.
json StoredInts(const std::filesystem::path& dir) {
  return json::parse(ReadFile(dir / "data" / "prefs.json"))["int"];
}

// Walks the whole trace, where `Find` gives just one position. Use it where a line must occur an
// exact number of times, such as the single grant of the default skin.
int Count(const Run& r, const std::function<bool(const json&)>& pred) {
  int n = 0;
  for (const auto& j : r.trace) n += pred(j) ? 1 : 0;
  return n;
}

// What a click caused, as short texts: the bus raises, the analytics lines and
// the log lines between the `state` lines number `from` and `from + 1`.
struct Between {
  // Lines stay in trace order, so comparing one of these vectors with an expected list checks the
  // order of the events as well as their content.
  std::vector<std::string> bus, analytics, log;
};

// `seen` holds the index of the last `state` line passed and starts at -1, before the first one.
// With `from` = 1, lines are skipped while `seen` is -1 or 0, collected while it is 1, and the
// third `state` line ends the walk. If no later `state` line exists, collection runs to the end of
// the trace; if `from` is past the last one, the result is empty.
Between LinesBetweenStates(const Run& r, int from) {
  Between b;
  int seen = -1;
  for (const auto& j : r.trace) {
    if (j["ev"] == "state") {
      if (++seen > from) break;
      continue;
    }
    if (seen != from) continue;
    // `dump()` writes the payload as JSON, so the number 1 for `ItemPurchased` becomes
    // "ItemPurchased 1"; a string payload would keep its quotes.
    if (j["ev"] == "bus") b.bus.push_back(j["event"].get<std::string>() + " " + j["payload"].dump());
    if (j["ev"] == "analytics")
      b.analytics.push_back(j["name"].get<std::string>() + " " + j["param"].get<std::string>() + " " +
                            j["value"].dump());
    if (j["ev"] == "log") b.log.push_back(j["text"].get<std::string>());
  }
  return b;
}

// One flag per store cell, in cell order, so index i of the result is the cell that `StoreCell`
// plus i clicks. The key must be present in the cells: `state` is const, and a const json cannot
// insert a missing one.
std::vector<bool> Column(const json& state, const char* key) {
  std::vector<bool> out;
  for (const auto& cell : state["store"]) out.push_back(cell[key].get<bool>());
  return out;
}

// ---------------------------------------------------------------------------
// Policy consent

TEST(Interface, FirstLaunchAsksForConsentLinksChangeNothingAcceptShowsTheMenuAndIsRemembered) {
  const auto dir = FreshDir("iface-policy");
  const auto r = RunGame(dir, "",
                         "wait 0.5\n"
                         "state\n"
                         "click TermsButton\n"
                         "click PrivacyButton\n"
                         "state\n"
                         "click AcceptPolicyButton\n"
                         "wait 0.2\n"
                         "state\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Three `state` commands give three entries: before the links, after them, and after accepting.
  // The size is asserted first because the checks below index into the list.
  const auto states = States(r);
  ASSERT_EQ(states.size(), 3u);
  // Entry 0 is taken before the two link clicks and entry 1 after them; holding both to the same
  // expectations shows that the links changed nothing.
  for (int i : {0, 1}) {
    EXPECT_EQ(states[i]["popups"], json::array({"Policy"})) << i;
    EXPECT_FALSE(states[i]["menu"].get<bool>()) << "the menu waits for the decision";
  }

  // The two links open the pages that ship with the game, terms first here.
  const int terms = Find(r, Ev("url"));
  ASSERT_GE(terms, 0);
  // The search starts one line past the terms link; starting at `terms` would find that same line
  // again.
  const int privacy = Find(r, Ev("url"), terms + 1);
  ASSERT_GT(privacy, terms);
  for (auto [line, page] : {std::pair{terms, "docs/terms.html"}, std::pair{privacy, "docs/privacy.html"}}) {
    const std::string url = r.trace[line]["url"];
    ASSERT_EQ(url.rfind("file://", 0), 0u) << url;
    const std::string path = url.substr(7);
    EXPECT_TRUE(path.ends_with(page)) << url;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << url;
  }
  // The search runs from the start of the trace, so a consent raised before the links were opened
  // would be found here and fail the comparison with `privacy`.
  const int signed_ = Find(r, Bus("IsPolicySigned"));
  ASSERT_GT(signed_, privacy) << "nothing is decided before the tap";
  EXPECT_GT(Find(r, Popup("close", "Policy"), signed_), signed_);
  EXPECT_TRUE(states[2]["menu"].get<bool>());
  EXPECT_TRUE(states[2]["popups"].empty());

  // Read after the program has ended. Nothing was stored beforehand, so the first-launch mark, the
  // steering choice and the three settings are defaults this run wrote itself.
  const json stored = StoredInts(dir);
  EXPECT_EQ(stored["IsPolicySigned"], 1);
  EXPECT_EQ(stored["IsFirstLaunch"], 1);
  EXPECT_EQ(stored["IsJoystickInput"], 0);
  for (const char* key : {"MusicOn", "SoundsOn", "VibroOn"}) EXPECT_EQ(stored[key], 1) << key;

  // The next launch skips the popup, yet announces the consent again.
  const auto next = RunGame(dir, "", "wait 0.2\nstate\n");
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_LT(Find(next, Popup("open", "Policy")), 0);
  EXPECT_GE(Find(next, Bus("IsPolicySigned")), 0);
  ASSERT_EQ(States(next).size(), 1u);
  EXPECT_TRUE(States(next)[0]["menu"].get<bool>());

  // Without consent there is no menu to play from.
  const auto early = RunGame(FreshDir("iface-policy-early"), "", "wait 0.2\nclick PlayButton\n");
  // A `click` that cannot be carried out ends the script with status 2 and names the button on the
  // error output, so a missing menu shows up as a failed run.
  EXPECT_EQ(early.status, 2);
  EXPECT_NE(early.err.find("PlayButton"), std::string::npos) << early.err;
}

TEST(Interface, DecliningThePolicyQuitsWithoutConsentAndTheNextLaunchAsksAgain) {
  // Back on the policy popup counts as declining: closing it would leave no menu.
  for (const char* decline : {"click RejectPolicyButton", "key back\nframes 1"}) {
    SCOPED_TRACE(decline);
    const auto dir = FreshDir("iface-decline");
    // The closing `state` is there to be missed: the game should quit during the wait, leaving no
    // such line, and the run must still end with status 0.
    const auto r = RunGame(dir, "", std::string("wait 0.5\n") + decline + "\nwait 1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GE(Find(r, Ev("quit")), 0);
    EXPECT_LT(Find(r, Bus("IsPolicySigned")), 0);
    EXPECT_TRUE(States(r).empty()) << "the game ended at the decision";
    const json stored = StoredInts(dir);
    // `contains` comes first because `stored` is const and may lack the key, and indexing a const
    // json with a missing key is undefined. An absent key and a value other than 1 both count as
    // no consent.
    EXPECT_FALSE(stored.contains("IsPolicySigned") && stored["IsPolicySigned"] == 1) << stored.dump();

    // The same folder is used again, so this run sees whatever the declined one stored.
    const auto again = RunGame(dir, "", "wait 0.2\nstate\n");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_GE(Find(again, Popup("open", "Policy")), 0);
    ASSERT_EQ(States(again).size(), 1u);
    EXPECT_FALSE(States(again)[0]["menu"].get<bool>());
  }
}

// ---------------------------------------------------------------------------
// Settings and steering

TEST(Interface, SettingsTogglesAreStoredAppliedAndSurviveARelaunch) {
  const auto dir = FreshDir("iface-settings");
  // Only the consent is stored, so the three settings start from their defaults, which are on.
  // That is why one click on a toggle is expected to turn it off.
  WritePrefs(dir, SignedPrefs());
  const auto r = RunGame(dir, "",
                         "wait 0.2\n"
                         "click SettingsButton\n"
                         "click MusicButton\n"
                         "state\n"
                         "click SoundsButton\n"
                         "click VibroButton\n"
                         "state\n"
                         "click MusicButton\n"
                         "click MusicButton\n"
                         "state\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto s = States(r);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0]["settings"], json::parse(R"({"music":false,"sounds":true,"vibro":true})"));
  // The volume is checked beside the setting because they can differ: the flag shows the choice
  // was noted, the volume that it was applied.
  EXPECT_EQ(s[0]["music_volume"], 0.0);
  EXPECT_FALSE(s[0]["sounds_muted"].get<bool>());
  const json allOff = json::parse(R"({"music":false,"sounds":false,"vibro":false})");
  EXPECT_EQ(s[1]["settings"], allOff);
  EXPECT_TRUE(s[1]["sounds_muted"].get<bool>());
  // Twice is back where it was.
  EXPECT_EQ(s[2]["settings"], allOff);
  EXPECT_EQ(s[2]["music_volume"], 0.0);
  const json stored = StoredInts(dir);
  // Music was clicked three times, an odd number, so it ends off like the two toggles clicked
  // once.
  for (const char* key : {"MusicOn", "SoundsOn", "VibroOn"}) EXPECT_EQ(stored[key], 0) << key;

  // A relaunch reads them back; a game played with sounds off plays no clip.
  const auto next = RunGame(dir, "", "wait 0.2\nstate\nclick PlayButton\nwait 2\nstate\n");
  ASSERT_EQ(next.status, 0) << next.err;
  // The run has two `state` lines, one in the menu and one two seconds into play, so this also
  // checks that starting a game does not turn sound or music back on.
  for (const auto& state : States(next)) {
    EXPECT_EQ(state["settings"], allOff);
    EXPECT_EQ(state["music_volume"], 0.0);
    EXPECT_TRUE(state["sounds_muted"].get<bool>());
  }
  EXPECT_TRUE(States(next).back()["game_started"].get<bool>());
  // `Find` covers the whole trace here, so a single clip in the menu or in play would fail the
  // test.
  EXPECT_LT(Find(next, Ev("sound")), 0);
}

TEST(Interface, SteeringChoiceShowsItsButtonIsStoredAndDecidesTheJoystickInPlay) {
  const auto dir = FreshDir("iface-steering");
  WritePrefs(dir, SignedPrefs());
  const auto r = RunGame(dir, "",
                         "wait 0.2\n"
                         "click SettingsButton\n"
                         "click AreaInputButton\n"
                         "state\n"
                         "click CloseSettingsButton\n"
                         "click PlayButton\n"
                         "wait 0.2\n"
                         "state\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto s = States(r);
  ASSERT_EQ(s.size(), 2u);
  // The button shown names the current steering and a click switches to the other kind, so
  // clicking `AreaInputButton` selects the joystick.
  EXPECT_EQ(s[0]["steering"], "joystick");
  EXPECT_FALSE(s[0]["joystick_visible"].get<bool>()) << "the joystick shows in play only";
  EXPECT_TRUE(s[1]["game_started"].get<bool>());
  EXPECT_TRUE(s[1]["joystick_visible"].get<bool>());
  EXPECT_EQ(StoredInts(dir)["IsJoystickInput"], 1);

  // Next launch: still the joystick, whose button now offers the way back.
  const auto next = RunGame(dir, "",
                            "wait 0.2\n"
                            "state\n"
                            "click SettingsButton\n"
                            "click JoystrickInputButton\n"
                            "click CloseSettingsButton\n"
                            "click PlayButton\n"
                            "wait 0.2\n"
                            "state\n");
  ASSERT_EQ(next.status, 0) << next.err;
  s = States(next);
  ASSERT_EQ(s.size(), 2u);
  // Taken before any click of this run, so the value can come only from what the previous launch
  // stored.
  EXPECT_EQ(s[0]["steering"], "joystick");
  EXPECT_EQ(s[1]["steering"], "area");
  EXPECT_TRUE(s[1]["game_started"].get<bool>());
  EXPECT_FALSE(s[1]["joystick_visible"].get<bool>());
  EXPECT_EQ(StoredInts(dir)["IsJoystickInput"], 0);

  // With area steering chosen the joystick's button is hidden, so not tappable.
  const auto hidden = RunGame(dir, "", "wait 0.2\nclick SettingsButton\nclick JoystrickInputButton\n");
  // The previous run stored 0 for `IsJoystickInput`, so this third launch starts with area
  // steering. The script fails on the hidden button with status 2, as it does for one that is not
  // there.
  EXPECT_EQ(hidden.status, 2);
  EXPECT_NE(hidden.err.find("JoystrickInputButton"), std::string::npos) << hidden.err;
}

// ---------------------------------------------------------------------------
// Store

TEST(Interface, AFreshDeviceOwnsTheFreeDefaultSkinOnceAndWearsIt) {
  // No preferences are written and the policy is not accepted, so the default skin has to be
  // granted during start-up, without waiting for consent.
  const auto dir = FreshDir("iface-default-skin");
  const auto r = RunGame(dir, "", "wait 0.2\nstate\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(States(r).size(), 1u);
  const json s = States(r)[0];
  // At least two cells are required, since with one the loop over the unowned cells would check
  // nothing.
  ASSERT_GE(s["store"].size(), 2u);
  EXPECT_EQ(s["store"][0], json::parse(R"({"price":0,"owned":true,"selected":true})"));
  for (size_t i = 1; i < s["store"].size(); ++i) EXPECT_FALSE(s["store"][i]["owned"].get<bool>()) << i;
  EXPECT_EQ(s["skin"], "PlatformSkin1");
  // The order of the tests matters: `name` and `value` are read only once the line is known to be
  // an analytics line, as other kinds may lack those fields and `j` is const.
  const auto granted = [](const json& j) {
    return j["ev"] == "analytics" && j["name"] == "ItemPurchased" && j["value"] == 0;
  };
  EXPECT_EQ(Count(r, granted), 1);
  const json stored = StoredInts(dir);
  EXPECT_EQ(stored["PlatformSkin1"], 1);
  EXPECT_EQ(stored["PurchasedItemInStorePosition"], 0);

  const auto next = RunGame(dir, "", "wait 0.2\n");
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_LT(Find(next, Bus("ItemPurchased")), 0) << "a skin owned is not granted again";
}

TEST(Interface, BuyingRefusingAndChoosingSkinsRaiseExactlyWhatTheStoreShouldAndTheChoiceSurvives) {
  const auto dir = FreshDir("iface-store");
  // 25 coins reach both outcomes in one run: the cell at 10 can be bought, leaving 15, which is
  // too little for the cell at 20.
  WritePrefs(dir, SignedPrefs({{"Coin", 25}}));
  const auto r = RunGame(dir, "",
                         "wait 0.2\n"
                         "click StoreButton\n"
                         "state\n"
                         "click StoreCell1\n"  // 10 coins, not owned: bought
                         "state\n"
                         "click StoreCell3\n"  // 20 coins, 15 left: refused
                         "state\n"
                         "click StoreCell0\n"  // owned: only chosen
                         "state\n"
                         "click StoreCell1\n"
                         "state\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto s = States(r);
  // Five `state` lines enclose four clicks, so `LinesBetweenStates(r, i)` holds what click i
  // caused and `s[i + 1]` the state after it.
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0]["popups"], json::array({"Store"}));
  EXPECT_EQ(s[0]["coins_label"], "25");

  using Lines = std::vector<std::string>;
  const Between bought = LinesBetweenStates(r, 0);
  // The purchase comes first and the new selection last, and both coin events carry the balance
  // after payment, 25 - 10 = 15. The skin's own event carries the cell's position, 1 for
  // `PlatformSkin2`.
  EXPECT_EQ(bought.bus, (Lines{"ItemPurchased 1", "PlatformSkin2 1", "CoinsCountChanged 15", "CoinAdded 15",
                               "StorePositionSelected 1"}));
  EXPECT_EQ(bought.analytics, (Lines{"ItemPurchased purchased_item 1", "CoinsCountChanged coins_collected 15",
                                     "StorePositionSelected selected_item 1"}));
  EXPECT_EQ(bought.log, Lines{"bought 10"});
  EXPECT_EQ(s[1]["coins_label"], "15");
  EXPECT_EQ(s[1]["skin"], "PlatformSkin2");
  // Comparing whole vectors also fixes the number of cells at ten; adding a cell to the store
  // means extending these lists.
  EXPECT_EQ(Column(s[1], "owned"),
            (std::vector<bool>{true, true, false, false, false, false, false, false, false, false}));
  EXPECT_EQ(Column(s[1], "selected"),
            (std::vector<bool>{false, true, false, false, false, false, false, false, false, false}));

  const Between refused = LinesBetweenStates(r, 1);
  // A refusal must leave no line of the three kinds, not even a coin event repeating the unchanged
  // balance.
  EXPECT_TRUE(refused.bus.empty() && refused.analytics.empty() && refused.log.empty());
  EXPECT_EQ(s[2]["store"], s[1]["store"]);
  EXPECT_EQ(s[2]["coins_label"], "15");

  const Between chosen = LinesBetweenStates(r, 2);
  // Choosing an owned skin follows the same path as a purchase without `ItemPurchased`. The coin
  // events are still raised, with the balance unchanged at 15.
  EXPECT_EQ(chosen.bus,
            (Lines{"PlatformSkin1 0", "CoinsCountChanged 15", "CoinAdded 15", "StorePositionSelected 0"}));
  EXPECT_EQ(chosen.analytics,
            (Lines{"CoinsCountChanged coins_collected 15", "StorePositionSelected selected_item 0"}));
  EXPECT_EQ(chosen.log, Lines{"bought 0"});
  EXPECT_EQ(s[3]["skin"], "PlatformSkin1");
  EXPECT_EQ(Column(s[3], "selected")[0], true);
  EXPECT_EQ(Column(s[3], "selected")[1], false);
  // The second click on cell 1 finds it owned and must just select it. Charging again would take
  // 15 down to 5, which the stored `Coin` value below would reveal.
  EXPECT_EQ(s[4]["skin"], "PlatformSkin2");

  const json stored = StoredInts(dir);
  EXPECT_EQ(stored["Coin"], 15);
  EXPECT_EQ(stored["PlatformSkin2"], 1);
  // Skin keys are numbered from one and cells from zero, so the refused `StoreCell3` belongs to
  // `PlatformSkin4`.
  EXPECT_FALSE(stored.contains("PlatformSkin4")) << "a refused purchase stores nothing";
  // The worn skin and the highlighted cell are stored under separate keys, both as zero-based
  // positions; a selection has to write both.
  EXPECT_EQ(stored["CurrentSkin"], 1);
  EXPECT_EQ(stored["PurchasedItemInStorePosition"], 1);

  const auto next = RunGame(dir, "", "wait 0.2\nstate\n");
  ASSERT_EQ(next.status, 0) << next.err;
  ASSERT_EQ(States(next).size(), 1u);
  const json after = States(next)[0];
  EXPECT_EQ(after["skin"], "PlatformSkin2");
  EXPECT_EQ(after["coins_label"], "15");
  // Compared with the last state of the first run, so the relaunch must rebuild the same ownership
  // and selection from the file alone.
  EXPECT_EQ(Column(after, "owned"), Column(s[4], "owned"));
  EXPECT_EQ(Column(after, "selected"), Column(s[4], "selected"));
}

TEST(Interface, StoredValuesOutOfRangeFallBackAsDesigned) {
  // The highlighted cell follows `PurchasedItemInStorePosition` and the worn skin follows
  // `CurrentSkin`, so the two may disagree. In "negative" the values -3 and 2 highlight cell 0
  // while `PlatformSkin3` is worn.
  struct Case {
    const char* name;
    json ints;
    int selectedCell;  // -1: none
    const char* skin;
    // Whether music should be on. Only a stored 1 is expected to count: "beyond" stores 5 and
    // expects music off, "negative" stores 1 and expects it on.
    bool music;
  };
  const Case cases[] = {
      // Beyond the last cell highlights nothing; a stale skin position wears the first key.
      {"beyond",
       SignedPrefs({{"PlatformSkin1", 1},
                    {"PurchasedItemInStorePosition", 99},
                    {"CurrentSkin", 99},
                    {"IsFirstLaunch", 5},
                    {"MusicOn", 5},
                    {"SoundsOn", 1},
                    {"VibroOn", 1}}),
       -1, "PlatformSkin1", false},
      // A negative position highlights the first cell.
      {"negative",
       SignedPrefs({{"PlatformSkin1", 1},
                    {"PlatformSkin3", 1},
                    {"PurchasedItemInStorePosition", -3},
                    {"CurrentSkin", 2},
                    {"IsFirstLaunch", 1},
                    {"MusicOn", 1}}),
       0, "PlatformSkin3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = FreshDir(std::string("iface-range-") + c.name);
    WritePrefs(dir, c.ints);
    const auto r = RunGame(dir, "", "wait 0.2\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(States(r).size(), 1u);
    const json s = States(r)[0];
    const auto selected = Column(s, "selected");
    // One comparison serves both cases: with -1 no index matches, so every cell must be
    // unselected, and with 0 the first cell must be selected and the rest not.
    for (size_t i = 0; i < selected.size(); ++i)
      EXPECT_EQ(selected[i], static_cast<int>(i) == c.selectedCell) << i;
    EXPECT_EQ(s["skin"], c.skin);
    EXPECT_EQ(s["settings"]["music"].get<bool>(), c.music);
    EXPECT_EQ(s["music_volume"], c.music ? 1.0 : 0.0);
    // Both cases store `PlatformSkin1` as owned, so the launch has no default skin to grant,
    // however odd the stored positions are.
    EXPECT_LT(Find(r, Bus("ItemPurchased")), 0);
  }
}

// ---------------------------------------------------------------------------
// Popups, Back, links and screenshots

TEST(Interface, PopupsWaitInTurnAndBackClosesThemFirstOpenedFirst) {
  const auto dir = FreshDir("iface-popups");
  WritePrefs(dir, SignedPrefs());
  // The store is asked for twice while the settings are open, which queues three entries. Each
  // `key back` is followed by a frame so that the game can handle the press before the state is
  // written, and the third press finds nothing open.
  const auto r = RunGame(dir, "",
                         "wait 0.2\n"
                         "click SettingsButton\n"
                         "click StoreButton\n"
                         "click StoreButton\n"
                         "state\n"
                         "key back\nframes 1\nstate\n"
                         "key back\nframes 1\nstate\n"
                         "key back\nframes 1\nstate\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto s = States(r);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0]["popups"], json::array({"Settings", "Store", "Store"}));
  EXPECT_EQ(s[1]["popups"], json::array({"Store", "Store"}));
  EXPECT_TRUE(s[2]["popups"].empty()) << "a popup opened twice goes at once";
  EXPECT_TRUE(s[3]["popups"].empty());
  EXPECT_TRUE(s[3]["menu"].get<bool>()) << "Back with nothing open leaves the game alone";
  EXPECT_LT(Find(r, Ev("quit")), 0);
  // Builds a predicate for one popup title. The inner lambda copies the pointer, which stays valid
  // because the titles passed are string literals.
  const auto onBack = [](const char* title) {
    return [title](const json& j) {
      return j["ev"] == "bus" && j["event"] == "OnBack" && j["payload"] == title;
    };
  };
  EXPECT_EQ(Count(r, onBack("Settings")), 1);
  // Two store entries were queued but one press removed both, so `OnBack` is expected once for the
  // pair and not once per entry.
  EXPECT_EQ(Count(r, onBack("Store")), 1);
  EXPECT_LT(Find(r, onBack("Settings")), Find(r, onBack("Store")));
}

TEST(Interface, RateLinkAndScreenshotsNumberedFromZero) {
  const auto dir = FreshDir("iface-links");
  WritePrefs(dir, SignedPrefs());
  // A frame runs after each key press so that the presses count as two separate ones and yield two
  // files.
  const auto r = RunGame(dir, "", "wait 0.2\nclick RateButton\nkey s\nframes 1\nkey s\nframes 1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const int url = Find(r, Ev("url"));
  ASSERT_GE(url, 0);
  const std::string link = r.trace[url]["url"];
  EXPECT_EQ(link.rfind("market://details?id=", 0), 0u) << link;
  // The prefix test alone would accept a link with nothing after "id=", so the length is checked
  // as well.
  EXPECT_GT(link.size(), std::string("market://details?id=").size());
  std::vector<std::string> shots;
  for (const auto& j : r.trace)
    if (j["ev"] == "screenshot") shots.push_back(j["file"]);
  EXPECT_EQ(shots, (std::vector<std::string>{"ScreenShot_0.png", "ScreenShot_1.png"}));
}

// ---------------------------------------------------------------------------
// In-process: what the trace does not show

class InterfaceGame : public ::testing::Test {
 protected:
  // Called by each test instead of a common set-up, because the preferences differ and have to be
  // on disk before the session is built. Until it has run `session_` is null, and the accessors
  // below must not be used.
  void Launch(const json& ints) {
    dir_ = FreshDir("iface-live");
    WritePrefs(dir_, ints);
    session_ = std::make_unique<contrail::test::FreshSession>((dir_ / "data").string());
  }
  // Runs after a failed assertion too, so the game is taken down before the next test builds its
  // own.
  void TearDown() override { session_.reset(); }

  engine::Runtime& Runtime() { return session_->Runtime(); }
  contrail::content::GameScene& Scene() { return session_->Scene(); }
  contrail::UIController& Ui() { return *Scene().uiController; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Frame(contrail::app::kHeadlessFrame);
  }
  // Hands the result back without judging it, since some tests expect a click to be refused.
  engine::ClickResult Click(const std::string& name) {
    return engine::ClickButton(Runtime().GetScene(), name);
  }
  engine::SceneObject* Panel(contrail::PopupTitle title) {
    return Scene().popupController->GetPopupData(title).popup;
  }

  std::filesystem::path dir_;
  std::unique_ptr<contrail::test::FreshSession> session_;
};

TEST_F(InterfaceGame, TogglesShowTheirFacesMusicKeepsPlayingSilentAndSoundsOffSilencesTheEngine) {
  Launch(SignedPrefs());
  Frames(10);
  contrail::UIController& ui = Ui();
  contrail::SoundManager& sound = *Scene().sound;
  // All five pointers are checked before use, so a scene that lacks one fails here instead of
  // crashing on a dereference below.
  ASSERT_TRUE(ui.MusicButton && ui.SoundsButton && ui.VibroButton && sound.musicSource && sound.engineSource);
  EXPECT_EQ(ui.MusicButton->sprite, ui.MusicOn);
  ASSERT_EQ(Click("SettingsButton"), engine::ClickResult::Clicked);

  struct Toggle {
    const char* button;
    engine::Image* image;
    engine::SpritePtr on, off;
  };
  // Three clicks take each toggle off, on and off again, which shows both faces and leaves it off.
  // The checks after the loop depend on that end state: music silent, engine and effects muted.
  for (const Toggle& t : {Toggle{"MusicButton", ui.MusicButton, ui.MusicOn, ui.MusicOff},
                          Toggle{"SoundsButton", ui.SoundsButton, ui.SoundsOn, ui.SoundsOff},
                          Toggle{"VibroButton", ui.VibroButton, ui.VibroOn, ui.VibroOff}}) {
    SCOPED_TRACE(t.button);
    ASSERT_EQ(Click(t.button), engine::ClickResult::Clicked);
    EXPECT_EQ(t.image->sprite, t.off);
    ASSERT_EQ(Click(t.button), engine::ClickResult::Clicked);
    EXPECT_EQ(t.image->sprite, t.on);
    ASSERT_EQ(Click(t.button), engine::ClickResult::Clicked);
    EXPECT_EQ(t.image->sprite, t.off);
  }

  EXPECT_EQ(sound.musicSource->Volume(), 0.0f);
  EXPECT_TRUE(sound.musicSource->IsPlaying()) << "music off is silent, not stopped";
  ASSERT_EQ(Click("CloseSettingsButton"), engine::ClickResult::Clicked);
  ASSERT_EQ(Click("PlayButton"), engine::ClickResult::Clicked);
  Frames(30);
  EXPECT_TRUE(Scene().gameMode->IsGameStarted);
  EXPECT_TRUE(sound.engineSource->Mute()) << "the engine stays silent in play with sounds off";
  EXPECT_TRUE(sound.efxSource->Mute());
}

TEST_F(InterfaceGame, StoredSettingsShowOnTheirButtonsAtLaunch) {
  // The values are mixed so that a button reading another one's key can be noticed.
  // `IsFirstLaunch` is 1, as an earlier launch would have left it.
  Launch(SignedPrefs({{"IsFirstLaunch", 1}, {"MusicOn", 0}, {"SoundsOn", 1}, {"VibroOn", 0}}));
  Frames(5);
  const contrail::UIController& ui = Ui();
  EXPECT_EQ(ui.MusicButton->sprite, ui.MusicOff);
  EXPECT_EQ(ui.SoundsButton->sprite, ui.SoundsOn);
  EXPECT_EQ(ui.VibroButton->sprite, ui.VibroOff);
  // The sprite shows just the button's face; this flag is checked separately so that the two
  // cannot drift apart unnoticed.
  EXPECT_FALSE(ui.VibroEnabled);
  EXPECT_EQ(Scene().sound->musicSource->Volume(), 0.0f);
  EXPECT_FALSE(Scene().sound->efxSource->Mute());
}

TEST_F(InterfaceGame, TheBannerLiftsTheStoreButtonOnceByItsHeight) {
  Launch(json::object());  // a first launch: the banner comes only after consent
  Frames(5);
  auto* rect = Scene().uiController->shopButton->GetComponent<engine::RectTransform>();
  ASSERT_NE(rect, nullptr);
  // A copy, not a reference: it has to keep the position from before the lift while the button
  // moves.
  const engine::Vec2 before = rect->anchoredPosition;
  // Starts negative so that a banner event that does not arrive fails the check for a height above
  // zero.
  float height = -1.0f;
  auto& channel = contrail::GameEventsSystem<contrail::AdsEvent, float>::Instance();
  struct Heard {
    float* into;
    void On(float h) { *into = h; }
  } heard{&height};
  // Subscribed before the consent click, because the banner is announced after consent and a later
  // subscriber could miss the height.
  channel.Subscribe(contrail::AdsEvent::BannerHeightCalculated,
                    engine::Delegate<float>::From<&Heard::On>(&heard));
  ASSERT_EQ(Click("AcceptPolicyButton"), engine::ClickResult::Clicked);
  Frames(60);
  ASSERT_GT(height, 0.0f) << "the banner was shown after consent";
  EXPECT_EQ(rect->anchoredPosition.x, before.x);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, before.y + height);

  // `heard` is still subscribed, so this raise reaches it too and `height` takes the value 90 for
  // the check below. The button must stay at one lift above `before`; a second lift of 90 would
  // put it that much higher.
  channel.Raise(contrail::AdsEvent::BannerHeightCalculated, 90.0f);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, before.y + height) << "a second banner event moves nothing";
  channel.UnSubscribe(contrail::AdsEvent::BannerHeightCalculated,
                      engine::Delegate<float>::From<&Heard::On>(&heard));
}

TEST_F(InterfaceGame, AWaitingPopupIsHiddenUntilThoseBeforeItClose) {
  Launch(SignedPrefs());
  Frames(5);
  ASSERT_EQ(Click("SettingsButton"), engine::ClickResult::Clicked);
  ASSERT_EQ(Click("StoreButton"), engine::ClickResult::Clicked);
  EXPECT_TRUE(Panel(contrail::PopupTitle::Settings)->ActiveSelf());
  EXPECT_FALSE(Panel(contrail::PopupTitle::Store)->ActiveSelf());
  EXPECT_EQ(Click("StoreCell0"), engine::ClickResult::NotVisible) << "the waiting store takes no taps";
  // No frame runs between this click and the checks after it, so closing the front popup has to
  // show the next one within the click itself.
  ASSERT_EQ(Click("CloseSettingsButton"), engine::ClickResult::Clicked);
  EXPECT_FALSE(Panel(contrail::PopupTitle::Settings)->ActiveSelf());
  EXPECT_TRUE(Panel(contrail::PopupTitle::Store)->ActiveSelf());
  EXPECT_EQ(Click("StoreCell0"), engine::ClickResult::Clicked);
}

TEST_F(InterfaceGame, ScreenshotsGoIntoTheDataFolder) {
  Launch(SignedPrefs());
  Frames(5);
  // The pointer form of `dynamic_cast` gives null for another kind of backend, which the assertion
  // below turns into a plain failure.
  auto* backend = dynamic_cast<engine::HeadlessApplicationBackend*>(&Runtime().GetApplication().Backend());
  ASSERT_NE(backend, nullptr);
  backend->record = true;  // the program keeps no list of its requests; this test reads it
  // The press takes effect in the next frame, so one frame has to run before the request can be
  // looked for.
  Runtime().GetInput().Headless()->PressKey(engine::Key::S);
  Frames(1);
  ASSERT_FALSE(backend->calls.empty());
  const auto& call = backend->calls.back();
  EXPECT_EQ(call.kind, engine::AppEvent::Screenshot);
  const std::filesystem::path shot(call.argument);
  EXPECT_EQ(shot.parent_path(), dir_ / "data");
  // Only the prefix is checked here; the numbering from zero is covered by the test that reads
  // file names from the trace.
  EXPECT_EQ(shot.filename().string().rfind("ScreenShot_", 0), 0u) << call.argument;
  EXPECT_EQ(shot.extension(), ".png");
}

TEST_F(InterfaceGame, AContinueAskedWithNoVideoReadyShowsTheToastForAWhile) {
  Launch(SignedPrefs());
  Frames(5);
  auto* toastObject = Runtime().GetScene().Find("Toast");
  ASSERT_NE(toastObject, nullptr);
  auto* toast = toastObject->GetComponent<contrail::Toast>();
  ASSERT_NE(toast, nullptr);
  // Takes the rewarded video away before it is asked for, so that the request has to end in the
  // toast.
  Scene().adNetwork->SetReady("rewarded", false);
  Frames(1);
  struct Nothing {
    void Call() {}
  } nothing;
  // The same empty callback serves for both arguments, as the test looks at the toast alone. It is
  // bound to the local `nothing`, which lives until the test ends.
  const auto cb = engine::Delegate<>::From<&Nothing::Call>(&nothing);
  Scene().ads->ShowRewardedVideo(cb, cb);
  EXPECT_TRUE(toast->IsShowing());
  EXPECT_EQ(toast->Message(), "Sorry, no video available at this moment");
  // Turns seconds into frames at sixty a second, with two spare for the truncating cast and
  // rounding in the timer: a duration of 2.5 would give 150 + 2 = 152 frames.
  Frames(static_cast<int>(toast->duration * 60.0f) + 2);
  EXPECT_FALSE(toast->IsShowing());
}

}  // namespace
