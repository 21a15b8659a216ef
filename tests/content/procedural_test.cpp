#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "content/font_data.h"
#include "content/procedural_meshes.h"
#include "content/procedural_sounds.h"
#include "content/procedural_sprites.h"

namespace contrail::content {
namespace {

using engine::Vec3;

// ------------------------------------------------------------------ meshes

std::vector<std::shared_ptr<engine::Mesh>> EveryMesh() {
  std::vector<std::shared_ptr<engine::Mesh>> all;
  for (int i = 0; i < kPlaneSkinCount; ++i) all.push_back(MakePlaneMesh(i));
  for (int k = 1; k <= kMissileKindCount; ++k) all.push_back(MakeMissileMesh(k));
  for (int v = 0; v < kCloudVariantCount; ++v) all.push_back(MakeCloudMesh(v));
  all.push_back(MakeCoinMesh());
  all.push_back(MakeDefenceMesh());
  for (int v = 0; v < kGroundTileVariantCount; ++v) all.push_back(MakeGroundTile(20.0f, v));
  return all;
}

TEST(ProceduralMeshes, EveryMeshIsConsistentFlatShadedAndSmall) {
  for (const auto& mesh : EveryMesh()) {
    SCOPED_TRACE(mesh->name);
    EXPECT_FALSE(mesh->name.empty());
    EXPECT_EQ(mesh->Validate(), "");
    ASSERT_GT(mesh->TriangleCount(), 0u);
    ASSERT_EQ(mesh->colors.size(), mesh->VertexCount());
    // The renderer draws in software: keep every model light.
    EXPECT_LT(mesh->VertexCount(), 2000u);
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const Vec3& a = mesh->positions[mesh->indices[t]];
      const Vec3& b = mesh->positions[mesh->indices[t + 1]];
      const Vec3& c = mesh->positions[mesh->indices[t + 2]];
      const Vec3 face = glm::normalize(glm::cross(b - a, c - a));
      for (int k = 0; k < 3; ++k) {
        const Vec3& n = mesh->normals[mesh->indices[t + k]];
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << "triangle " << t / 3;
        // Flat shading, and the corners listed so that the face's front is the lit side.
        ASSERT_GT(glm::dot(n, face), 0.999f) << "triangle " << t / 3;
      }
    }
    for (const auto& color : mesh->colors) {
      ASSERT_EQ(color.w, 1.0f);
      ASSERT_TRUE(color.x >= 0.0f && color.x <= 1.0f && color.y >= 0.0f && color.y <= 1.0f &&
                  color.z >= 0.0f && color.z <= 1.0f);
    }
  }
}

TEST(ProceduralMeshes, SolidModelsFaceOutwardAndHaveVolume) {
  for (const auto& mesh : EveryMesh()) {
    if (mesh->name.rfind("GroundTile", 0) == 0) continue;
    SCOPED_TRACE(mesh->name);
    // Every piece is closed, so the signed volume is positive only when the faces point out.
    double volume = 0.0;
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const Vec3& a = mesh->positions[mesh->indices[t]];
      const Vec3& b = mesh->positions[mesh->indices[t + 1]];
      const Vec3& c = mesh->positions[mesh->indices[t + 2]];
      volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    EXPECT_GT(volume, 1e-3);
    const Vec3 size = mesh->bounds.Size();
    EXPECT_GT(std::min({size.x, size.y, size.z}), 0.05f);
  }
}

TEST(ProceduralMeshes, PlaneIsAboutTwoAndAHalfUnitsLongWithItsTailAtTheBack) {
  for (int skin = 0; skin < kPlaneSkinCount; ++skin) {
    SCOPED_TRACE(skin);
    const auto mesh = MakePlaneMesh(skin);
    const Vec3 size = mesh->bounds.Size();
    EXPECT_GT(size.z, 2.2f);
    EXPECT_LT(size.z, 2.9f);
    EXPECT_GT(size.x, 1.5f);  // wings
    // The top of the fin is the highest point and it sits behind the middle: the nose is +z.
    const auto top = std::max_element(mesh->positions.begin(), mesh->positions.end(),
                                      [](const Vec3& a, const Vec3& b) { return a.y < b.y; });
    EXPECT_LT(top->z, 0.0f);
  }
}

TEST(ProceduralMeshes, EverySkinDiffersFromEveryOther) {
  std::vector<std::shared_ptr<engine::Mesh>> skins;
  for (int i = 0; i < kPlaneSkinCount; ++i) skins.push_back(MakePlaneMesh(i));
  const auto same = [](const engine::Mesh& a, const engine::Mesh& b) {
    return a.positions == b.positions && a.colors == b.colors;
  };
  std::set<std::string> names;
  for (size_t i = 0; i < skins.size(); ++i) {
    names.insert(skins[i]->name);
    for (size_t j = i + 1; j < skins.size(); ++j)
      EXPECT_FALSE(same(*skins[i], *skins[j])) << i << " and " << j;
  }
  EXPECT_EQ(names.size(), skins.size());
  // Made twice, a skin is the same model.
  EXPECT_TRUE(same(*MakePlaneMesh(5), *MakePlaneMesh(5)));
}

TEST(ProceduralMeshes, MissilesGrowFromKindOneToFive) {
  float previous = 0.0f;
  for (int kind = 1; kind <= kMissileKindCount; ++kind) {
    const float length = MakeMissileMesh(kind)->bounds.Size().z;
    EXPECT_GE(length, 1.15f) << kind;
    EXPECT_LE(length, 2.1f) << kind;
    EXPECT_GT(length, previous) << kind;
    previous = length;
  }
}

TEST(ProceduralMeshes, CoinStandsUprightAndCloudsAreSeveralUnitsAcross) {
  const Vec3 coin = MakeCoinMesh()->bounds.Size();
  EXPECT_NEAR(coin.x, 1.0f, 0.05f);
  EXPECT_NEAR(coin.y, 1.0f, 0.05f);
  EXPECT_LT(coin.z, 0.3f);
  for (int v = 0; v < kCloudVariantCount; ++v) {
    const Vec3 cloud = MakeCloudMesh(v)->bounds.Size();
    EXPECT_GE(std::max(cloud.x, cloud.y), 3.5f) << v;
    EXPECT_LE(std::max({cloud.x, cloud.y, cloud.z}), 9.0f) << v;
  }
}

TEST(ProceduralMeshes, GroundTileIsAFlatSquareOfTheGivenSizeInTwoTones) {
  for (float size : {1.0f, 12.5f, 80.0f}) {
    for (int v = 0; v < kGroundTileVariantCount; ++v) {
      const auto tile = MakeGroundTile(size, v);
      SCOPED_TRACE(tile->name + " " + std::to_string(size));
      EXPECT_NEAR(tile->bounds.Size().x, size, size * 1e-5f);
      EXPECT_NEAR(tile->bounds.Size().z, size, size * 1e-5f);
      EXPECT_EQ(tile->bounds.Size().y, 0.0f);
      EXPECT_NEAR(glm::length(tile->bounds.center), 0.0f, size * 1e-5f);
      for (const Vec3& n : tile->normals) ASSERT_GT(n.y, 0.999f);
      std::set<std::tuple<float, float, float>> tones;
      for (const auto& c : tile->colors) tones.emplace(c.x, c.y, c.z);
      EXPECT_GE(tones.size(), 2u);
    }
  }
  EXPECT_NE(MakeGroundTile(10.0f, 0)->colors, MakeGroundTile(10.0f, 2)->colors);
}

TEST(ProceduralMeshes, OutOfRangeRequestsAreRefusedByName) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::function<void()> call;
    std::string mentions;
  };
  const std::vector<Case> cases = {
      {[] { MakePlaneMesh(-1); }, "Plane skin -1"},
      {[] { MakePlaneMesh(kPlaneSkinCount); }, "Plane skin 21"},
      {[] { MakeMissileMesh(0); }, "Missile kind 0"},
      {[] { MakeMissileMesh(6); }, "Missile kind 6"},
      {[] { MakeCloudMesh(3); }, "Cloud variant 3"},
      {[] { MakeGroundTile(10.0f, -1); }, "Ground tile variant -1"},
      {[] { MakeGroundTile(0.0f, 0); }, "size"},
      {[] { MakeGroundTile(-4.0f, 0); }, "size"},
      {[=] { MakeGroundTile(nan, 0); }, "size"},
      {[=] { MakeGroundTile(inf, 0); }, "size"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.mentions;
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

// ------------------------------------------------------------------ sprites

uint8_t Alpha(const engine::Sprite& s, int x, int y) {
  return s.pixels[(static_cast<size_t>(y) * s.width + x) * 4 + 3];
}

TEST(ProceduralSprites, EveryPictureHasTheRequestedSizeAndSomethingToSee) {
  ASSERT_FALSE(KnownSpriteNames().empty());
  for (int size : {32, 64, kSpriteSize}) {
    for (const std::string& name : KnownSpriteNames()) {
      SCOPED_TRACE(name + " at " + std::to_string(size));
      const auto sprite = MakeSprite(name, size);
      EXPECT_EQ(sprite->name, name);
      ASSERT_EQ(sprite->width, size);
      ASSERT_EQ(sprite->height, size);
      ASSERT_EQ(sprite->pixels.size(), static_cast<size_t>(size) * size * 4);
      // Something solid enough to see, and smoothed edges (partly covered pixels).
      size_t solid = 0, partial = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const uint8_t a = Alpha(*sprite, x, y);
          solid += a >= 128;
          partial += a > 0 && a < 255;
        }
      EXPECT_GT(solid, static_cast<size_t>(size));
      if (name != "white") {
        EXPECT_GT(partial, 0u);
        EXPECT_EQ(Alpha(*sprite, 0, 0), 0) << "a corner should be see-through";
      }
    }
  }
}

TEST(ProceduralSprites, KnowsTheInterfacePictures) {
  const auto& names = KnownSpriteNames();
  for (const char* name : {"white",
                           "panel",
                           "button",
                           "round_button",
                           "play",
                           "settings",
                           "store",
                           "trophy",
                           "star",
                           "music_on",
                           "music_off",
                           "sound_on",
                           "sound_off",
                           "vibration_on",
                           "vibration_off",
                           "steering_area",
                           "steering_joystick",
                           "coin",
                           "pointer",
                           "joystick_base",
                           "joystick_handle"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(ProceduralSprites, OffIconsDifferFromOnIcons) {
  for (const char* what : {"music", "sound", "vibration"}) {
    EXPECT_NE(MakeSprite(std::string(what) + "_on")->pixels, MakeSprite(std::string(what) + "_off")->pixels)
        << what;
  }
}

TEST(ProceduralSprites, RowsRunBottomFirstSoThePointerPointsUp) {
  const auto pointer = MakeSprite("pointer", 64);
  EXPECT_EQ(Alpha(*pointer, 32, 54), 255);  // near the tip, high up
  EXPECT_EQ(Alpha(*pointer, 32, 8), 0);     // the notch at the bottom
}

TEST(ProceduralSprites, EachCallGivesItsOwnSprite) {
  auto first = MakeSprite("coin");
  first->color = engine::Vec4(1, 0, 0, 1);
  first->pixels[0] = 123;
  const auto second = MakeSprite("coin");
  EXPECT_EQ(second->color, engine::Vec4(1.0f));
  EXPECT_NE(second->pixels[0], 123);
}

TEST(ProceduralSprites, UnknownNamesAndBadSizesAreRefused) {
  try {
    MakeSprite("lightning");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("lightning"), std::string::npos);
  }
  EXPECT_THROW(MakeSprite("play", 0), std::invalid_argument);
  EXPECT_THROW(MakeSprite("play", 4096), std::invalid_argument);
}

TEST(ProceduralSprites, UndrawnSpritesMatchTheDrawnOnesButForThePixels) {
  for (const std::string& name : KnownSpriteNames()) {
    for (int size : {kSpriteSize, 64}) {
      const auto drawn = MakeSprite(name, size);
      const auto undrawn = MakeUndrawnSprite(name, size);
      EXPECT_EQ(undrawn->name, drawn->name);
      EXPECT_EQ(undrawn->width, drawn->width) << name;
      EXPECT_EQ(undrawn->height, drawn->height) << name;
      EXPECT_EQ(undrawn->color, drawn->color) << name;
      EXPECT_EQ(undrawn->procedural, drawn->procedural) << name;
      EXPECT_TRUE(undrawn->pixels.empty()) << name;
    }
  }
  EXPECT_THROW(MakeUndrawnSprite("lightning"), std::invalid_argument);
  EXPECT_THROW(MakeUndrawnSprite("play", 4096), std::invalid_argument);
}

// ------------------------------------------------------------------ sounds

TEST(ProceduralSounds, SilentClipsLastExactlyAsLongAsTheHeardOnes) {
  for (const std::string& name : KnownClipNames()) {
    const auto heard = MakeClip(name);
    const auto silent = MakeSilentClip(name);
    EXPECT_EQ(silent->name, heard->name);
    EXPECT_EQ(silent->sampleRate, heard->sampleRate) << name;
    EXPECT_EQ(silent->SampleCount(), heard->samples.size()) << name;
    EXPECT_EQ(silent->Length(), heard->Length()) << name;
    EXPECT_TRUE(silent->samples.empty()) << name;
  }
  EXPECT_THROW(MakeSilentClip("thunder"), std::invalid_argument);
}

struct ClipCase {
  const char* name;
  float seconds;
  bool loop;
};

class ProceduralClip : public testing::TestWithParam<ClipCase> {};

TEST_P(ProceduralClip, HasItsLengthStaysInRangeAndIsHeard) {
  const ClipCase c = GetParam();
  const auto clip = MakeClip(c.name);
  EXPECT_EQ(clip->name, c.name);
  EXPECT_EQ(clip->sampleRate, kClipSampleRate);
  EXPECT_NEAR(clip->Length(), c.seconds, 0.01f);
  float peak = 0.0f;
  double energy = 0.0;
  for (float v : clip->samples) {
    ASSERT_TRUE(std::isfinite(v));
    ASSERT_LE(std::abs(v), 1.0f);
    peak = std::max(peak, std::abs(v));
    energy += static_cast<double>(v) * v;
  }
  EXPECT_GT(peak, 0.3f);
  EXPECT_GT(std::sqrt(energy / clip->samples.size()), 0.01);
}

TEST_P(ProceduralClip, EndsWithoutAClick) {
  const ClipCase c = GetParam();
  const auto& s = MakeClip(c.name)->samples;
  ASSERT_GT(s.size(), 2u);
  float largestStep = 0.0f;
  for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
  if (c.loop) {
    // Played round, the last sample runs on into the first.
    const float seam = std::abs(s.front() - s.back());
    EXPECT_LT(seam, 0.05f);
    EXPECT_LE(seam, largestStep);
  } else {
    EXPECT_LT(std::abs(s.back()), 0.01f);
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, ProceduralClip,
                         testing::Values(ClipCase{"explosion", 0.8f, false}, ClipCase{"coin", 0.25f, false},
                                         ClipCase{"engine", 1.0f, true}, ClipCase{"start", 0.7f, false},
                                         ClipCase{"music", 16.0f, true}, ClipCase{"click", 0.04f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProceduralSounds, KnownNamesAllMakeClipsAndOthersAreRefused) {
  for (const std::string& name : KnownClipNames()) EXPECT_EQ(MakeClip(name)->name, name);
  EXPECT_EQ(MakeClip("coin"), MakeClip("coin"));  // made once, then shared
  try {
    MakeClip("Tree");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("Tree"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("explosion"), std::string::npos);
  }
}

TEST(ProceduralSounds, MusicLoopIsBetweenEightAndSixteenSeconds) {
  const float length = MakeClip("music")->Length();
  EXPECT_GE(length, 8.0f);
  EXPECT_LE(length, 16.0f);
}

// ------------------------------------------------------------------ font

bool HasTable(std::span<const unsigned char> font, const char* tag) {
  const int tables = font[4] << 8 | font[5];
  for (int i = 0; i < tables; ++i)
    if (std::memcmp(font.data() + 12 + 16 * i, tag, 4) == 0) return true;
  return false;
}

TEST(BundledFont, IsTrueTypeWithOutlinesAndCharacterMap) {
  const auto font = BundledFont();
  ASSERT_GT(font.size(), 10000u);
  EXPECT_EQ(font[0], 0x00);
  EXPECT_EQ(font[1], 0x01);
  EXPECT_EQ(font[2], 0x00);
  EXPECT_EQ(font[3], 0x00);
  // The kerning the atlas reads, and the licence records.
  for (const char* tag : {"cmap", "glyf", "loca", "head", "hmtx", "name", "kern"})
    EXPECT_TRUE(HasTable(font, tag)) << tag;
}

}  // namespace
}  // namespace contrail::content
