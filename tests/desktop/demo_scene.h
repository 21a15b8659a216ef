// SPDX-License-Identifier: MIT
#pragma once
// A small scene for looking at the renderer: a camera over green ground,
// coloured blocks, a burst of particles, and a canvas with a title, a score,
// a pressed button and a clipped scroll view.

#include <memory>

#include "engine/button.h"
#include "engine/camera.h"
#include "engine/mesh.h"
#include "engine/scene.h"

namespace contrail::test {

struct DemoScene {
  engine::Camera* camera = nullptr;
  engine::Button* button = nullptr;
  engine::SceneObject* blocks = nullptr;
  engine::SceneObject* canvas = nullptr;
};

/// A box of `size` with flat faces and one colour.
std::shared_ptr<engine::Mesh> BoxMesh(engine::Vec3 size, engine::Vec4 color);

DemoScene BuildDemoScene(engine::Scene& scene);

}  // namespace contrail::test
