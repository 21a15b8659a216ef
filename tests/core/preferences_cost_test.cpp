// SPDX-License-Identifier: MIT
// What a save and a load of the preferences cost, counted in allocations
// and bytes: a file near its bounds must cost in proportion to its size (a
// JSON tree built key by key cost seconds per save, and a file of small
// nested objects 465 MB to load).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "allocation_counter.h"
#include "engine/preferences.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

// Once its buffers have room, a save of thousands of floats allocates no
// more than one of a few keys: the text is written straight into them.
TEST(PreferencesCost, ASaveOfManyFloatsAllocatesAsLittleAsOneOfAFew) {
  TempFolder dir;
  FreshRuntime runtime;
  const auto allocationsOfASecondSave = [&](int floats) {
    engine::Preferences prefs;
    prefs.Open(dir.File("prefs-" + std::to_string(floats) + ".json"));
    for (int i = 0; i < floats; ++i)
      prefs.SetFloat("Float" + std::to_string(i), 0.1f * static_cast<float>(i));
    EXPECT_TRUE(prefs.Save());
    prefs.SetFloat("Float0", 7.5f);
    testing::StartCountingAllocations();
    EXPECT_TRUE(prefs.Save());
    return testing::StopCountingAllocations();
  };
  const int few = allocationsOfASecondSave(4);
  const int many = allocationsOfASecondSave(static_cast<int>(engine::Preferences::kMaxKeys) - 10);
  EXPECT_LE(many, few + 2) << "a save allocates per key";
  EXPECT_EQ(runtime.GetLog().ErrorCount(), 0);
}

// A 16 MB file of small nested objects is set aside for what it is at the
// first nested value, having cost little beyond reading it once.
TEST(PreferencesCost, ALargeFileOfNestedObjectsCostsLittleMoreThanItsSize) {
  TempFolder dir;
  std::string text = R"({"int":{)";
  for (int i = 0; text.size() < (16u << 20) - 64; ++i)
    text += (i ? R"(,"k)" : R"("k)") + std::to_string(i) + R"(":{"a":{"b":{}}})";
  text += "}}";
  TempFolder::Write(dir.File("prefs.json"), text);
  FreshRuntime runtime;
  engine::Preferences prefs;
  testing::StartCountingAllocations();
  prefs.Open(dir.File("prefs.json"));
  testing::StopCountingAllocations();
  EXPECT_LT(testing::CountedAllocationBytes(), text.size() * 3 / 2);
  EXPECT_EQ(runtime.GetLog().ErrorCount(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir.File("prefs.json.damaged-1")));
}

}  // namespace
}  // namespace contrail::test
