// SPDX-License-Identifier: MIT
#include "core/game_data_repository.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_key_observer.h"
#include "core/game_data_keys.h"
#include "core/game_events_system.h"
#include "core/game_input_type.h"
#include "core/game_mode_event.h"
#include "core/gameplay_object_type.h"
#include "core/settings_controller.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail {
namespace {

// Checks how typed keys reach the preference store. The tests save or read through
// GameDataRepository and look at the same text key in Store(), so both directions are held to one
// storage format. The fixture, and with it the runtime, is built anew for each test, which is why
// a test can count on the keys it has not written being absent. The later tests put
// SettingsController and DataKeyObserver on top of the same store and record through delegates
// what they announce.
class RepositoryTest : public ::testing::Test {
 protected:
  engine::Preferences& Store() { return runtime_.GetPreferences(); }
  test::FreshRuntime runtime_;
};

TEST_F(RepositoryTest, FreshInstallReadsDefaults) {
  using Keys = GameDataRepository<GameDataKeys>;
  EXPECT_EQ(Keys::GetInt(GameDataKeys::Coin), 0);
  EXPECT_EQ(Keys::GetInt(GameDataKeys::CurrentSkin), 0);
  EXPECT_EQ(Keys::GetInt(GameDataKeys::PurchasedItemInStorePosition), 0);
  // The loop walks the enumeration by number, so it covers these skins only while PlatformSkin1 to
  // PlatformSkin20 keep consecutive values.
  for (int v = static_cast<int>(GameDataKeys::PlatformSkin1);
       v <= static_cast<int>(GameDataKeys::PlatformSkin20); ++v) {
    EXPECT_FALSE(Keys::GetBool(static_cast<GameDataKeys>(v))) << v;
  }
  EXPECT_FALSE(Keys::GetBool(GameDataKeys::PlatformSkin21));
  EXPECT_FALSE(GameDataRepository<GameInputType>::GetBool(GameInputType::IsJoystickInput));
  EXPECT_FALSE(GameDataRepository<GameModeEvent>::GetBool(GameModeEvent::IsPolicySigned));
  // The same absent key yields the default of whichever kind is asked for: 0, 0.0f or an empty
  // text.
  EXPECT_EQ(Keys::GetFloat(GameDataKeys::Coin), 0.0f);
  EXPECT_EQ(Keys::GetString(GameDataKeys::Coin), "");
  // Reading writes nothing.
  EXPECT_FALSE(Store().HasKey("Coin"));
}

TEST_F(RepositoryTest, BoolsAreStoredAsOneAndZero) {
  using Input = GameDataRepository<GameInputType>;
  Input::SaveBool(GameInputType::IsJoystickInput, true);
  EXPECT_EQ(Input::GetInt(GameInputType::IsJoystickInput), 1);
  // The fallback of -1 differs from both stored forms, so a key that was not written cannot pass
  // for a saved true or false.
  EXPECT_EQ(Store().GetInt("IsJoystickInput", -1), 1);
  Input::SaveBool(GameInputType::IsJoystickInput, false);
  EXPECT_EQ(Store().GetInt("IsJoystickInput", -1), 0);
  // Saving false writes a 0 and does not remove the key, so a switch turned off stays distinct
  // from one that was never saved.
  EXPECT_TRUE(Store().HasKey("IsJoystickInput"));
}

TEST_F(RepositoryTest, OnlyAStoredOneReadsAsTrue) {
  struct Case {
    int32_t stored;
    bool reads;
  };
  // Reading compares with 1 and does not test for nonzero, so 5, -1 and 2 read as false just as 0
  // does.
  for (const Case c : {Case{1, true}, Case{0, false}, Case{5, false}, Case{-1, false}, Case{2, false}}) {
    Store().SetInt("PlatformSkin3", c.stored);
    EXPECT_EQ(GameDataRepository<GameDataKeys>::GetBool(GameDataKeys::PlatformSkin3), c.reads) << c.stored;
  }
  // A value of another kind under the key is not a 1 either.
  Store().SetString("PlatformSkin3", "1");
  EXPECT_FALSE(GameDataRepository<GameDataKeys>::GetBool(GameDataKeys::PlatformSkin3));
}

// The text key is built from the member alone, without the name of its enumeration. Renaming a
// member therefore changes where its value is looked up, and values saved under the old name are
// no longer found.
TEST_F(RepositoryTest, KeyTextIsTheMemberNameWhateverTheEnumeration) {
  GameDataRepository<GameModeEvent>::SaveBool(GameModeEvent::IsPolicySigned, true);
  EXPECT_EQ(Store().GetInt("IsPolicySigned"), 1);

  // Equal member names of two enumerations share one stored value.
  GameDataRepository<GameDataKeys>::SaveInt(GameDataKeys::Coin, 12);
  EXPECT_EQ(GameDataRepository<GameplayObjectType>::GetInt(GameplayObjectType::Coin), 12);

  // A number past the members is stored under its decimal text.
  GameDataRepository<GameDataKeys>::SaveInt(static_cast<GameDataKeys>(40), 3);
  EXPECT_EQ(Store().GetInt("40"), 3);
  EXPECT_EQ(GameDataRepository<GameDataKeys>::KeyText(GameDataKeys::PlatformSkin21), "PlatformSkin21");
}

TEST_F(RepositoryTest, FloatsAndTextsRoundTrip) {
  using Keys = GameDataRepository<GameDataKeys>;
  // 2.5 has an exact binary form, so the read value can be compared for equality without a
  // tolerance.
  Keys::SaveFloat(GameDataKeys::CurrentLetter, 2.5f);
  Keys::SaveString(GameDataKeys::EnemySpawner, "north");
  EXPECT_EQ(Keys::GetFloat(GameDataKeys::CurrentLetter), 2.5f);
  EXPECT_EQ(Keys::GetString(GameDataKeys::EnemySpawner), "north");
  EXPECT_EQ(Store().GetString("EnemySpawner"), "north");
}

// Two runtimes opened one after the other on the same folder stand for two runs of the program.
// The folder is declared first so that it outlives both of them.
TEST(RepositoryOnDisk, StoredValuesOutliveTheProcess) {
  const test::TempFolder folder("repository");
  const std::filesystem::path& dir = folder.Path();
  {
    test::FreshRuntime runtime(1, dir.string());
    GameDataRepository<GameDataKeys>::SaveInt(GameDataKeys::Coin, 7);
    GameDataRepository<GameInputType>::SaveBool(GameInputType::IsJoystickInput, true);
    // A failed save ends the test here, because the blocks below would only report its
    // consequences.
    ASSERT_TRUE(runtime.GetPreferences().Save());
  }
  {
    std::ifstream file(dir / "prefs.json");
    std::stringstream text;
    text << file.rdbuf();
    // The raw text is searched, so this also fixes the written layout: the bool is a bare 1 and no
    // space surrounds the colon.
    EXPECT_NE(text.str().find("\"IsJoystickInput\":1"), std::string::npos) << text.str();
  }
  {
    test::FreshRuntime runtime(1, dir.string());
    EXPECT_EQ(GameDataRepository<GameDataKeys>::GetInt(GameDataKeys::Coin), 7);
    EXPECT_TRUE(GameDataRepository<GameInputType>::GetBool(GameInputType::IsJoystickInput));
  }
}

struct SettingsHeard {
  std::vector<std::string> lines;
  void Music(bool v) { lines.push_back(std::string("music ") + (v ? "on" : "off")); }
  void Sound(bool v) { lines.push_back(std::string("sound ") + (v ? "on" : "off")); }
  void Vibro(bool v) { lines.push_back(std::string("vibro ") + (v ? "on" : "off")); }
};

TEST_F(RepositoryTest, SettingsControllerAnnouncesTheLoadedSwitchesInOrder) {
  Store().SetInt("Music", 1);
  Store().SetInt("Sound", 0);
  Store().SetInt("Vibro", 1);
  SettingsHeard heard;
  auto& channel = GameEventsSystem<SettingEvent, bool>::Instance();
  // Subscribed in another order than the raises, so the order heard is the raises'.
  channel.Subscribe(SettingEvent::IsVibroEnabledValueChanged,
                    engine::Delegate<bool>::From<&SettingsHeard::Vibro>(&heard));
  channel.Subscribe(SettingEvent::IsSoundEnabledValueChanged,
                    engine::Delegate<bool>::From<&SettingsHeard::Sound>(&heard));
  channel.Subscribe(SettingEvent::IsMusicEnabledValueChanged,
                    engine::Delegate<bool>::From<&SettingsHeard::Music>(&heard));

  // The constructor both loads the switches and raises their events, so the subscriptions have to
  // come before it; a later subscriber would miss these raises.
  SettingsController settings;

  EXPECT_EQ(heard.lines, (std::vector<std::string>{"music on", "sound off", "vibro on"}));
  EXPECT_TRUE(settings.IsMusicEnabled());
  EXPECT_FALSE(settings.IsSoundEnabled());
  EXPECT_TRUE(settings.IsVibroEnabled());
}

TEST_F(RepositoryTest, SettingsSaveWritesTheStoreOnly) {
  SettingsController settings;
  // Subscribing after the controller is built keeps the raises of its constructor out of the
  // record, so anything heard would come from SaveParameter.
  SettingsHeard heard;
  GameEventsSystem<SettingEvent, bool>::Instance().Subscribe(
      SettingEvent::IsSoundEnabledValueChanged, engine::Delegate<bool>::From<&SettingsHeard::Sound>(&heard));

  settings.SaveParameter(SettingsParameter::Sound, true);

  EXPECT_EQ(Store().GetInt("Sound"), 1);
  EXPECT_TRUE(settings.LoadParameter(SettingsParameter::Sound));
  // The controller still answers with the switch it loaded when it was built, while LoadParameter
  // reads the newly stored value.
  EXPECT_FALSE(settings.IsSoundEnabled());
  EXPECT_TRUE(heard.lines.empty());
}

struct CounterHeard {
  std::vector<int32_t> values;
  void On(int32_t v) { values.push_back(v); }
};

TEST_F(RepositoryTest, DataKeyObserverCountsFromTheStoredValueWithoutWriting) {
  Store().SetInt("Coin", 3);
  DataKeyObserver coins(GameDataRepository<GameDataKeys>(), GameDataKeys::Coin);
  CounterHeard heard;
  coins.KeyChangedObserver.Add(engine::Delegate<int32_t>::From<&CounterHeard::On>(&heard));

  EXPECT_EQ(coins.Key(), GameDataKeys::Coin);
  EXPECT_EQ(coins.value, 3);
  // Counting starts at the stored 3: adding 2 gives 5 and withdrawing 9 gives -4. Delegates
  // receive the new total, not the difference.
  coins.Add(2);
  EXPECT_EQ(coins.Withdraw(9), -4);  // below zero is allowed

  EXPECT_EQ(heard.values, (std::vector<int32_t>{5, -4}));
  // The running count lives in the observer only, so code that wants it kept must save it
  // separately.
  EXPECT_EQ(Store().GetInt("Coin"), 3);
}

TEST_F(RepositoryTest, DataKeyObserverWithoutObserversStillCounts) {
  // With no stored coins the count starts at 0, so 0 + 4 - 1 gives 3.
  DataKeyObserver coins(GameDataRepository<GameDataKeys>(), GameDataKeys::Coin);
  coins.Add(4);
  EXPECT_EQ(coins.Withdraw(1), 3);
}

}  // namespace
}  // namespace contrail
