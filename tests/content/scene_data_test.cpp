// SPDX-License-Identifier: MIT
// The designer-data loader: the bundled file passes, and bad values are
// reported with the file and the path of the value.

#include "content/scene_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "content/scene_builder.h"
#include "support/temp_folder.h"

namespace contrail::content {
namespace {

// Checks that the scene loader accepts the bundled data and rejects damaged data with an exact
// message. Most tests take a fresh JSON copy of the bundled file from Bundled, damage one spot in
// memory and compare the text that ErrorOf returns. Because each copy is separate, an edit in one
// test cannot reach another. The last test goes through real files instead, since LoadSceneData
// puts the file name in front of the message. Many tests rely on positions and names in the
// bundled file, so reordering its lists can change the expected texts.
nlohmann::json Bundled() {
  std::ifstream in(BundledScenePath());
  return nlohmann::json::parse(in);
}

/// The message of the error that reading `json` gives, or "" when it reads.
std::string ErrorOf(const nlohmann::json& json) {
  // Only SceneDataError is caught; another exception type, such as a JSON library error, escapes
  // and fails the test.
  try {
    (void)ReadSceneData(json);
  } catch (const SceneDataError& e) {
    return e.what();
  }
  // No expected message is empty, so a bad value that gets accepted shows up as a mismatch.
  return "";
}

TEST(SceneData, BundledSceneLoadsAndHoldsTheKnownKinds) {
  const nlohmann::json json = LoadSceneData(BundledScenePath());
  const SceneData d = ReadSceneData(json);
  EXPECT_EQ(d.missiles.size(), 5u);
  EXPECT_EQ(d.spawnablesPrefubs.size(), 12u);
  EXPECT_GE(d.billing.size(), 8u);
  // ASSERT stops the test here on a wrong count, because the loop below reads element 0.
  ASSERT_EQ(d.defaultStoreSkins.size(), 1u);
  // The one default skin is free, so every player owns it from the start.
  for (const BillingEntry& e : d.billing)
    if (e.SkinData == d.defaultStoreSkins[0]) {
      EXPECT_EQ(e.Price, 0);
    }
}

// One row of the table: a single replacement in the bundled data and the complete error text it
// must produce. The value is a JSON value, so a row can also put in the wrong type.
struct BadValue {
  const char* pointer;  // JSON pointer of the value to replace
  nlohmann::json value;
  const char* message;  // what the error must say
};

class SceneDataBadValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(SceneDataBadValue, NamesThePathOfTheValue) {
  nlohmann::json json = Bundled();
  // The pointer must name a value that exists: on a mutable document this operator creates an
  // absent key instead of failing.
  json[nlohmann::json::json_pointer(GetParam().pointer)] = GetParam().value;
  EXPECT_EQ(ErrorOf(json), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneDataBadValue,
    ::testing::Values(
        BadValue{"/SpawnEnemyController/intervalBetweenSpawns", 61,
                 "SpawnEnemyController.intervalBetweenSpawns: expected a number from 0 to 60"},
        BadValue{"/SpawnEnemyController/intervalBetweenSpawns", "3",
                 "SpawnEnemyController.intervalBetweenSpawns: expected a number from 0 to 60"},
        BadValue{"/SpawnEnemyController/maxEnemyCount", 2.5,
                 "SpawnEnemyController.maxEnemyCount: expected a whole number from 0 to 1000"},
        BadValue{"/GameMode/isDebug", 1, "GameMode.isDebug: expected true or false"},
        BadValue{
            "/Player/Engine/speedRange", nlohmann::json::array({12, 8}),
            "Player.Engine.speedRange: expected [minimum, maximum] with 0 < maximum and minimum < maximum"},
        BadValue{
            "/templates/missiles/2/Engine/speedRange", nlohmann::json::array({5}),
            "templates.missiles[2].Engine.speedRange: expected a pair [x, y] of numbers from -1000 to 1000"},
        BadValue{"/ObstaclesController/spawnablesData/3/radius", 0,
                 "ObstaclesController.spawnablesData[3].radius: expected a whole number from 1 to 100"},
        BadValue{"/ObstaclesController/spawnablesData/0/type", "Missile_1",
                 "ObstaclesController.spawnablesData[0].type: expected a field kind, Cloud_1 to Defence"},
        BadValue{
            "/SpawnEnemyController/spawnObjectDatas/1/type", "Missile_9",
            "SpawnEnemyController.spawnObjectDatas[1].type: expected one of Player, Missile_1, Missile_2, "
            "Missile_3, Missile_4, Missile_5, Cloud_1, Cloud_2, Cloud_3, Coin, Defence, ExplosionEffect, "
            "CoinPickupEffect"},
        BadValue{"/TileController/tileSize", nlohmann::json::array({0, 40}),
                 "TileController.tileSize: expected a pair [x, y] of numbers from 0.01 to 10000"},
        BadValue{"/CameraRig/Camera/backgroundColor", nlohmann::json::array({1, 1, 2, 1}),
                 "CameraRig.Camera.backgroundColor: expected a colour [r, g, b, a] of numbers from 0 to 1"},
        BadValue{"/BillingInfoData/BillingData/4/Price", -5,
                 "BillingInfoData.BillingData[4].Price: expected a whole number from 0 to 1000000"},
        BadValue{"/PolicyController/privacyPolicyUrl", "../../etc/passwd",
                 "PolicyController.privacyPolicyUrl: expected an http(s) link or a path inside the game's "
                 "folder (docs/privacy.html)"},
        BadValue{
            "/PolicyController/termsAndConditionsUrl", "javascript:alert(1)",
            "PolicyController.termsAndConditionsUrl: expected an http(s) link or a path inside the game's "
            "folder (docs/privacy.html)"},
        BadValue{"/AdsNetworkResolver/rewardedPlacementId", "",
                 "AdsNetworkResolver.rewardedPlacementId: expected a text that is not empty"}));

TEST(SceneData, MissingValueIsNamed) {
  nlohmann::json json = Bundled();
  json["AchievementsController"].erase("air_marshal");
  EXPECT_EQ(ErrorOf(json), "AchievementsController.air_marshal: missing (required)");
}

TEST(SceneData, UnknownKeyIsATypo) {
  nlohmann::json json = Bundled();
  // Indexing with a new key inserts it. The correctly spelled maxEnemyCount stays in place, so the
  // extra key is the only fault.
  json["SpawnEnemyController"]["maxEnemyCuont"] = 3;
  EXPECT_EQ(ErrorOf(json), "SpawnEnemyController.maxEnemyCuont: unknown key (not a value of the scene)");
}

TEST(SceneData, KindListedTwiceInTheField) {
  nlohmann::json json = Bundled();
  // Entry 0 keeps its kind, Cloud_1, and the error points at entry 1, the later of the two.
  json["ObstaclesController"]["spawnablesData"][1]["type"] =
      json["ObstaclesController"]["spawnablesData"][0]["type"];
  EXPECT_EQ(ErrorOf(json), "ObstaclesController.spawnablesData[1].type: kind Cloud_1 listed twice");
}

TEST(SceneData, KindListedTwiceInThePools) {
  nlohmann::json json = Bundled();
  // Entry 0 already holds Missile_1, so the repeat is reported at index 1.
  json["GameMode"]["spawnablesPrefubs"][1] = "Missile_1";
  EXPECT_EQ(ErrorOf(json),
            "GameMode.spawnablesPrefubs[1]: kind Missile_1 listed twice (one template per kind)");
}

TEST(SceneData, UnknownTemplates) {
  struct Case {
    const char* pointer;
    const char* name;
    const char* message;
  };
  // The first row is a list that accepts many templates; the others are single references that
  // accept one fixed name, which the message quotes.
  const Case cases[] = {
      {"/GameMode/spawnablesPrefubs/3", "Missile_9",
       "GameMode.spawnablesPrefubs[3]: unknown template \"Missile_9\""},
      {"/TileController/tilePrefab", "Grass",
       "TileController.tilePrefab: unknown template \"Grass\" (expected the ground tile \"GroundTile\")"},
      {"/EnemyDetector/enemyPointerPrefab", "Arrow",
       "EnemyDetector.enemyPointerPrefab: unknown template \"Arrow\" (expected the pointer "
       "\"MissilePointer\")"},
      {"/StroreController/StoreItemPrefab", "Card",
       "StroreController.StoreItemPrefab: unknown template \"Card\" (expected the store cell \"StoreCell\")"},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps the previous bad name from being reported again.
    nlohmann::json json = Bundled();
    json[nlohmann::json::json_pointer(c.pointer)] = c.name;
    EXPECT_EQ(ErrorOf(json), c.message) << c.pointer;
  }
}

TEST(SceneData, MissileKindWithoutTemplate) {
  nlohmann::json json = Bundled();
  auto& list = json["GameMode"]["spawnablesPrefubs"];
  // Missile_5 is still used by the enemy spawn list, so that reference now has no template behind
  // it.
  list.erase(list.begin() + 4);  // Missile_5
  const std::string e = ErrorOf(json);
  // Only part of the text is compared, which leaves the index of the spawn entry open.
  EXPECT_NE(e.find(".type: no template of kind Missile_5 in GameMode.spawnablesPrefubs"), std::string::npos)
      << e;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(e.rfind("SpawnEnemyController.spawnObjectDatas[", 0), 0u) << e;
}

TEST(SceneData, DefaultSkinWithoutBillingEntry) {
  nlohmann::json json = Bundled();
  auto& billing = json["BillingInfoData"]["BillingData"];
  // Index 9 is the tenth entry, PlatformSkin10.
  billing.erase(billing.begin() + 9);
  // The same position goes from the key list too, so the two lists stay in step and the order rule
  // is not what fails.
  json["PlatformSkinController"]["bindedToSkingsKeys"].erase(9);
  // The bundled list has one default skin, so the added one lands at index 1, as the message says.
  json["StroreController"]["defaultStoreSkins"].push_back("PlatformSkin10");
  EXPECT_EQ(ErrorOf(json),
            "StroreController.defaultStoreSkins[1]: default skin PlatformSkin10 has no entry in "
            "BillingInfoData.BillingData");
}

TEST(SceneData, SkinReferencesAndOrder) {
  {
    nlohmann::json json = Bundled();
    json["BillingInfoData"]["BillingData"][2]["SkinData"] = "PlatformSkin15";
    EXPECT_EQ(ErrorOf(json),
              "BillingInfoData.BillingData[2].SkinData: unknown skin PlatformSkin15 (not in "
              "SkinsData.MeshDataList)");
  }
  {
    // The store raises selections by position: the keys must follow the billing order.
    nlohmann::json json = Bundled();
    // Positions 1 and 2 are now both wrong; the error names the first of them.
    std::swap(json["PlatformSkinController"]["bindedToSkingsKeys"][1],
              json["PlatformSkinController"]["bindedToSkingsKeys"][2]);
    EXPECT_EQ(ErrorOf(json),
              "PlatformSkinController.bindedToSkingsKeys[1]: expected PlatformSkin2, the skin of "
              "BillingInfoData.BillingData[1]");
  }
}

TEST(SceneData, FileErrorsNameTheFile) {
  const test::TempFolder folder("scene-data");
  // This is a reference into folder, so folder has to outlive it.
  const std::filesystem::path& dir = folder.Path();
  const std::string bad = (dir / "bad.json").string();
  {
    nlohmann::json json = Bundled();
    json["SpawnEnemyController"]["intervalBetweenSpawns"] = -1;
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadSceneData opens the file.
    std::ofstream(bad) << json.dump();
  }
  try {
    LoadSceneData(bad);
    // FAIL returns from the test and throws nothing, so the catch below does not see it.
    FAIL() << "a bad value was accepted";
  } catch (const SceneDataError& e) {
    EXPECT_EQ(std::string(e.what()),
              bad + ": SpawnEnemyController.intervalBetweenSpawns: expected a number from 0 to 60");
  }

  const std::string broken = (dir / "broken.json").string();
  // The text ends where a value should follow, so parsing itself fails. That must also surface as
  // SceneDataError and not as the JSON library's own exception.
  std::ofstream(broken) << "{ \"GameMode\": ";
  EXPECT_THROW(LoadSceneData(broken), SceneDataError);
  // No file of this name was written, so this covers a failed open.
  EXPECT_THROW(LoadSceneData((dir / "missing.json").string()), SceneDataError);
}

}  // namespace
}  // namespace contrail::content
