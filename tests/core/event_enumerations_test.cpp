// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "core/ads_event.h"
#include "core/character_event.h"
#include "core/game_data_keys.h"
#include "core/game_event_type.h"
#include "core/game_input_type.h"
#include "core/game_mode_event.h"
#include "core/gameplay_object_type.h"
#include "core/popup_controller_event.h"
#include "core/setting_event.h"
#include "core/settings_parameter.h"
#include "core/store_events.h"

namespace contrail {
namespace {

// The names are stored key texts and trace names, and the numbers are what
// designer data holds: both must match what existing installations and data use.
struct Member {
  // Holds plain text and numbers instead of the enumeration's own type, so that members of
  // different enumerations fit in one table. The name is what the code gives, the expected text
  // what the data needs.
  std::string enumeration;
  int32_t value;
  std::string name;
  std::string expected;
};

template <class E>
Member M(E e, const char* expected) {
  return {EnumTraits<E>::Name(), static_cast<int32_t>(e), ToString(e), expected};
}

TEST(EventEnumerations, ValuesAndNamesAreThoseOfTheData) {
  const Member table[] = {
      M(GameModeEvent::IsPolicySigned, "IsPolicySigned"),
      M(GameModeEvent::RewardedComplited, "RewardedComplited"),
      M(GameModeEvent::ShowToast, "ShowToast"),
      M(AdsEvent::OnAdRewarded, "OnAdRewarded"),
      M(AdsEvent::BannerHeightCalculated, "BannerHeightCalculated"),
      M(StoreEvents::ItemPurchased, "ItemPurchased"),
      M(CharacterEvent::CharacterResetDefault, "CharacterResetDefault"),
      M(SettingEvent::IsVibroEnabledValueChanged, "IsVibroEnabledValueChanged"),
      M(PopupControllerEvent::OnBack, "OnBack"),
      M(GameEventType::PlatformSkin20, "PlatformSkin20"),
      M(GameDataKeys::PlatformSkin20, "PlatformSkin20"),
      M(GameDataKeys::PurchasedItemInStorePosition, "PurchasedItemInStorePosition"),
      M(GameDataKeys::CurrentSkin, "CurrentSkin"),
      M(GameDataKeys::PlatformSkin21, "PlatformSkin21"),
      M(GameDataKeys::ObjectReturnedToPool, "ObjectReturnedToPool"),
      M(GameInputType::IsJoystickInput, "IsJoystickInput"),
      M(SettingsParameter::Vibro, "Vibro"),
      M(GameplayObjectType::Missile_5, "Missile_5"),
      M(GameplayObjectType::CoinPickupEffect, "CoinPickupEffect"),
  };
  // Matched to the table by position, so a row added there needs its number at the same place
  // here. PlatformSkin20 shows why both are pinned: it is 19 as an event type but 21 as a data
  // key.
  const int32_t expectedValues[] = {0, 8, 9, 4, 7, 2, 1, 2, 0, 19, 21, 22, 24, 25, 28, 0, 2, 5, 12};
  // Catches a row without a number, or the reverse, at compile time; it cannot catch two numbers
  // swapped.
  static_assert(std::size(table) == std::size(expectedValues));
  for (size_t i = 0; i < std::size(table); ++i) {
    SCOPED_TRACE(table[i].enumeration + "." + table[i].expected);
    EXPECT_EQ(table[i].name, table[i].expected);
    EXPECT_EQ(table[i].value, expectedValues[i]);
  }
}

// The count is written out by the caller rather than taken from the traits, so adding or removing
// a member fails here until the number is changed on purpose.
template <class E>
void ExpectEveryMemberNamed(int32_t count) {
  EXPECT_EQ(EnumTraits<E>::Count(), count) << EnumTraits<E>::Name();
  for (int32_t v = 0; v < count; ++v) {
    EXPECT_STRNE(ToString(static_cast<E>(v)), "") << EnumTraits<E>::Name() << " " << v;
  }
  // The first value past the end has an empty name. For the data keys, 28 is the last with a name
  // and 29 gives nothing.
  EXPECT_STREQ(ToString(static_cast<E>(count)), "") << EnumTraits<E>::Name();
}

TEST(EventEnumerations, EveryValueInRangeIsAMember) {
  ExpectEveryMemberNamed<GameModeEvent>(10);
  ExpectEveryMemberNamed<AdsEvent>(8);
  ExpectEveryMemberNamed<StoreEvents>(3);
  ExpectEveryMemberNamed<CharacterEvent>(2);
  ExpectEveryMemberNamed<SettingEvent>(3);
  ExpectEveryMemberNamed<PopupControllerEvent>(1);
  ExpectEveryMemberNamed<GameEventType>(20);
  ExpectEveryMemberNamed<GameDataKeys>(29);
  ExpectEveryMemberNamed<GameInputType>(1);
  ExpectEveryMemberNamed<SettingsParameter>(3);
  ExpectEveryMemberNamed<GameplayObjectType>(13);
}

TEST(EventEnumerations, SkinKeysRunInOrderWithTheLastAfterCurrentSkin) {
  // Skin 1 is key 2 and skin 20 is key 21, hence the offset of one. Skin 21 breaks the run: 22 is
  // already taken by another key, so it sits at 25.
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(ToString(static_cast<GameDataKeys>(i + 1)), "PlatformSkin" + std::to_string(i));
  }
  EXPECT_EQ(EnumKeyText(static_cast<GameDataKeys>(25)), "PlatformSkin21");
  // Where ToString gives an empty text for a number without a member, the key text falls back to
  // its decimal digits, with the sign if negative.
  EXPECT_EQ(EnumKeyText(static_cast<GameDataKeys>(40)), "40");
  EXPECT_EQ(EnumKeyText(static_cast<GameDataKeys>(-1)), "-1");
}

}  // namespace
}  // namespace contrail
