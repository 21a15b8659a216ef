// SPDX-License-Identifier: MIT
#include "core/game_events_system.h"
#include "engine/scene.h"
#include "store_scene.h"

namespace contrail::test {
namespace {

using Keys = std::vector<GameDataKeys>;
using K = GameDataKeys;
using Channel = GameEventsSystem<GameDataKeys, int32_t>;

// Drives a plane's skin controller through the headless scene and the event bus, then checks the
// skin worn, the mesh shown and the preference stored. MakePlane gives the plane a list of keys
// and a Frame runs its start hook, which subscribes it to those keys. A raise carries a list
// position: the position picks a key from the plane's list, and that key picks a skin from the
// catalogue. Preferences are shared by the planes of one test, so a second plane starts from what
// the first one stored.
class PlatformSkinControllerTest : public StoreScene {
 protected:
  PlatformSkinControllerTest() {
    // PlatformSkin1 has to be here because positions outside a plane's list fall back to it.
    // PlatformSkin9 and PlatformSkin21 are left out so that tests can ask for keys without a skin.
    for (K key : {K::PlatformSkin1, K::PlatformSkin2, K::PlatformSkin3, K::PlatformSkin5})
      catalogue.MeshDataList.push_back(Skin(key));
  }
  // Expected skins come from the controller's own lookup, which gives null for a key the catalogue
  // lacks. The lookup itself is checked against known pointers in
  // EarlierOfTwoCatalogueEntriesForOneKeyWins.
  SkinData* CatalogueSkin(K key) { return PlatformSkinController::GetMeshForDataKey(&catalogue, key); }
  SkinHolder& Holder(PlatformSkinController& c) { return *c.skinHolder; }
};

// One launch: the plane's key list, the stored position and the key of the skin it should wear.
// `currentSkin` counts only when `stored` is true.
struct StartCase {
  const char* name;
  Keys keys;
  bool stored;
  int32_t currentSkin;
  K worn;
};

class SkinAtCreationTest : public PlatformSkinControllerTest,
                           public ::testing::WithParamInterface<StartCase> {};

TEST_P(SkinAtCreationTest, PlaneWearsTheSkinOfTheStoredPosition) {
  const StartCase& c = GetParam();
  // Saved before the plane exists, since the choice is read at creation. Without a save the
  // preference stays absent, which the last check tells apart from a stored 0.
  if (c.stored) Repo::SaveInt(K::CurrentSkin, c.currentSkin);
  PlatformSkinController& controller = MakePlane(c.keys);
  Frame();
  EXPECT_EQ(Holder(controller).CurrentSkinData(), CatalogueSkin(c.worn));
  EXPECT_EQ(Shown(Holder(controller)), MeshOf(CatalogueSkin(c.worn)));
  // Creation reads the choice and never rewrites it.
  EXPECT_EQ(Prefs().HasKey("CurrentSkin"), c.stored);
}

// With the list {3, 2}, position 1 gives PlatformSkin2, while 2, 99 and -1 lie outside 0..1 and
// give PlatformSkin1. That key is not in the list, so the fallback cannot be mistaken for the
// first listed skin.
INSTANTIATE_TEST_SUITE_P(
    Positions, SkinAtCreationTest,
    ::testing::Values(StartCase{"fresh", {K::PlatformSkin3, K::PlatformSkin2}, false, 0, K::PlatformSkin3},
                      StartCase{"freshEmptyList", {}, false, 0, K::PlatformSkin1},
                      StartCase{"second", {K::PlatformSkin3, K::PlatformSkin2}, true, 1, K::PlatformSkin2},
                      // Stale after the list was shortened, or never valid.
                      StartCase{"stale", {K::PlatformSkin3, K::PlatformSkin2}, true, 2, K::PlatformSkin1},
                      StartCase{"farOut", {K::PlatformSkin3, K::PlatformSkin2}, true, 99, K::PlatformSkin1},
                      StartCase{
                          "negative", {K::PlatformSkin3, K::PlatformSkin2}, true, -1, K::PlatformSkin1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformSkinControllerTest, SkinMissingFromCatalogueLeavesThePlaneAsBuilt) {
  PlatformSkinController& controller = MakePlane({K::PlatformSkin9});
  Frame();
  EXPECT_EQ(Holder(controller).CurrentSkinData(), nullptr);
  EXPECT_EQ(Shown(Holder(controller)), planeMesh.get());

  // The plane lists this key and 0 is a valid position, so it is the missing catalogue skin that
  // keeps both the mesh and the preference untouched.
  Channel::Instance().Raise(K::PlatformSkin9, 0);
  EXPECT_EQ(Shown(Holder(controller)), planeMesh.get());
  EXPECT_FALSE(Prefs().HasKey("CurrentSkin"));
}

TEST_F(PlatformSkinControllerTest, PositionPastTheListAppliesTheFirstSkinKeyAndIsStoredAsGiven) {
  PlatformSkinController& controller = MakePlane({K::PlatformSkin2, K::PlatformSkin3, K::PlatformSkin5});
  Frame();
  // Three keys make 0..2 the valid positions, so 3 is the first one outside. The key it is raised
  // under is listed, which is how the plane gets to hear it.
  Channel::Instance().Raise(K::PlatformSkin5, 3);
  EXPECT_EQ(Holder(controller).CurrentSkinData(), CatalogueSkin(K::PlatformSkin1));
  EXPECT_EQ(Repo::GetInt(K::CurrentSkin), 3);

  // And the next launch falls back the same way.
  PlatformSkinController& next = MakePlane({K::PlatformSkin2, K::PlatformSkin3, K::PlatformSkin5});
  Frame();
  EXPECT_EQ(Holder(next).CurrentSkinData(), CatalogueSkin(K::PlatformSkin1));
}

TEST_F(PlatformSkinControllerTest, PayloadDecidesOverTheEventType) {
  PlatformSkinController& controller = MakePlane({K::PlatformSkin2, K::PlatformSkin3});
  Frame();
  // PlatformSkin2 sits at position 0, but the payload 1 points to PlatformSkin3, so the two
  // disagree on purpose.
  Channel::Instance().Raise(K::PlatformSkin2, 1);
  EXPECT_EQ(Holder(controller).CurrentSkinData(), CatalogueSkin(K::PlatformSkin3));
  EXPECT_EQ(Shown(Holder(controller)), MeshOf(CatalogueSkin(K::PlatformSkin3)));
  EXPECT_EQ(Repo::GetInt(K::CurrentSkin), 1);
}

TEST_F(PlatformSkinControllerTest, SelectionUnderAKeyOutsideTheListReachesNobody) {
  PlatformSkinController& controller = MakePlane({K::PlatformSkin2, K::PlatformSkin3});
  Frame();
  SkinData* before = Holder(controller).CurrentSkinData();
  // Payloads 1 and 0 are both valid positions in this list, so only the unlisted keys keep the
  // plane from reacting. PlatformSkin1 gets no subscription for being the fallback skin.
  Channel::Instance().Raise(K::PlatformSkin5, 1);
  Channel::Instance().Raise(K::PlatformSkin1, 0);
  EXPECT_EQ(Holder(controller).CurrentSkinData(), before);
  EXPECT_FALSE(Prefs().HasKey("CurrentSkin"));
}

TEST_F(PlatformSkinControllerTest, EarlierOfTwoCatalogueEntriesForOneKeyWins) {
  SkinData* first = CatalogueSkin(K::PlatformSkin3);
  SkinData* second = Skin(K::PlatformSkin3);
  catalogue.MeshDataList.push_back(second);
  // The search has to step over this null before it reaches a match. The pointers taken above stay
  // valid because the catalogue holds addresses of skins kept in the fixture's deque.
  catalogue.MeshDataList.insert(catalogue.MeshDataList.begin(), nullptr);  // a hole in the list

  EXPECT_EQ(PlatformSkinController::GetMeshForDataKey(&catalogue, K::PlatformSkin3), first);
  EXPECT_EQ(PlatformSkinController::GetMeshForDataKey(nullptr, K::PlatformSkin3), nullptr);
  EXPECT_EQ(PlatformSkinController::GetMeshForDataKey(&catalogue, K::PlatformSkin21), nullptr);

  PlatformSkinController& controller = MakePlane({K::PlatformSkin3});
  Frame();
  EXPECT_EQ(controller.GetMeshForDataKey(K::PlatformSkin3), first);
  Channel::Instance().Raise(K::PlatformSkin3, 0);
  EXPECT_EQ(Shown(Holder(controller)), MeshOf(first));
}

TEST_F(PlatformSkinControllerTest, SubscribesPerListedKeyAtStartAndLeavesAtDestroy) {
  // PlatformSkin2 is listed twice to show that subscriptions are made per listing and not per
  // distinct key.
  PlatformSkinController& controller = MakePlane({K::PlatformSkin2, K::PlatformSkin2, K::PlatformSkin3});
  Scene().RunPendingCreation();
  // Not before the start hook.
  EXPECT_EQ(Channel::Instance().HandlerCount(K::PlatformSkin2), 0u);
  Frame();
  // The do-nothing handler, then one per listing.
  EXPECT_EQ(Channel::Instance().HandlerCount(K::PlatformSkin2), 3u);
  EXPECT_EQ(Channel::Instance().HandlerCount(K::PlatformSkin3), 2u);

  Scene().Destroy(controller.Object());
  Frame();
  // From 3 down to 1: both subscriptions made for the duplicate key are gone, not just one of
  // them.
  EXPECT_EQ(Channel::Instance().HandlerCount(K::PlatformSkin2), 1u);
  EXPECT_EQ(Channel::Instance().HandlerCount(K::PlatformSkin3), 1u);
  // Position 1 is within the old list, so a handler left behind would store it as CurrentSkin.
  Channel::Instance().Raise(K::PlatformSkin3, 1);
  EXPECT_FALSE(Prefs().HasKey("CurrentSkin"));
}

}  // namespace
}  // namespace contrail::test
