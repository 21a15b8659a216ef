#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/runtime.h"
#include "engine/scene.h"

TEST(Scene, Builds) {
  engine::Runtime rt;
  auto& o = rt.GetScene().CreateObject("a");
  rt.GetScene().Tick(1.0f / 60);
  EXPECT_EQ(o.Name(), "a");
}
