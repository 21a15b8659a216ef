// SPDX-License-Identifier: MIT
#include "demo_scene.h"

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/mesh_filter.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/rect_transform.h"
#include "engine/scroll_snap.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "engine/transform.h"

namespace contrail::test {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Builds box meshes and a fixed demo scene made of a camera, ground, blocks, smoke and a canvas
// with widgets. BuildDemoScene creates each parent before its children, because a child is given
// its parent when it is created; Widget and Label shorten the canvas part. The objects belong to
// the scene passed in, and the returned DemoScene only points at some of them, so it is of use
// only as long as they exist.
std::shared_ptr<engine::Mesh> BoxMesh(Vec3 size, Vec4 color) {
  // Corners are first laid out at -1 and 1 and then scaled by half the size, so the box is centred
  // on its origin: a height of 1 spans -0.5 to 0.5.
  const Vec3 h = size * 0.5f;
  std::vector<Vec3> p, n;
  std::vector<uint32_t> idx;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    // Each of the six faces gets four corners of its own, 24 in all, because a corner shared
    // between faces could carry only one normal.
    for (float sign : {-1.0f, 1.0f}) {
      const Vec3 normal = axes[a] * sign;
      // The remainder picks the other two axes in turn: for a = 1, u is axis 2 and v is axis 0.
      const Vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      const uint32_t base = static_cast<uint32_t>(p.size());
      for (int k = 0; k < 4; ++k) {
        // As k runs from 0 to 3 the signs go (-1,-1), (1,-1), (1,1), (-1,1), once around the face,
        // so the triangles 0-1-2 and 0-2-3 cover it without overlapping.
        const float su = (k == 1 || k == 2) ? 1.0f : -1.0f;
        const float sv = (k >= 2) ? 1.0f : -1.0f;
        p.push_back((normal + u * su + v * sv) * h);
        n.push_back(normal);
      }
      idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  // The mesh takes a colour per vertex, so the single colour is repeated to match the number of
  // positions.
  std::vector<Vec4> c(p.size(), color);
  return engine::Mesh::Create("Box", p, idx, n, c);
}

namespace {

// Creates a placed object with nothing to draw; the caller adds the text, image or mesh.
engine::SceneObject& Widget(engine::Scene& scene, const char* name, engine::SceneObject* parent, Vec2 anchor,
                            Vec2 position, Vec2 size) {
  engine::SceneObject& o = scene.CreateObject(name, parent);
  o.AddComponent<engine::RectTransform>().Place(anchor, position, size);
  return o;
}

engine::Text& Label(engine::SceneObject& o, const char* text, float size, Vec4 color) {
  auto& t = o.AddComponent<engine::Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  return t;
}

}  // namespace

DemoScene BuildDemoScene(engine::Scene& scene) {
  DemoScene demo;
  engine::SceneObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  demo.camera = &cam.AddComponent<engine::Camera>();
  cam.GetTransform().SetPosition({0, 14, -22});
  cam.GetTransform().LookAt({0, 0, 10});

  engine::SceneObject& ground = scene.CreateObject("Ground");
  ground.AddComponent<engine::MeshFilter>().mesh = BoxMesh({400, 1, 400}, {0.35f, 0.62f, 0.3f, 1});
  ground.AddComponent<engine::MeshRenderer>();
  // The slab is 1 high, so a centre at -0.5 puts its upper face at height 0.
  ground.GetTransform().SetPosition({0, -0.5f, 150});

  demo.blocks = &scene.CreateObject("Blocks");
  const Vec4 colors[] = {
      {0.9f, 0.3f, 0.25f, 1}, {0.95f, 0.8f, 0.2f, 1}, {0.3f, 0.5f, 0.95f, 1}, {1, 1, 1, 1}};
  for (int i = 0; i < 12; ++i) {
    engine::SceneObject& b = scene.CreateObject("Block", demo.blocks);
    b.AddComponent<engine::MeshFilter>().mesh = BoxMesh({3, 3 + (i % 3) * 2.0f, 3}, colors[i % 4]);
    b.AddComponent<engine::MeshRenderer>();
    // Four columns stand at x = -13.5, -4.5, 4.5 and 13.5. The integer division i / 4 gives three
    // rows, at z = 5, 45 and 85.
    b.GetTransform().SetPosition({(i % 4 - 1.5f) * 9.0f, 1.5f, 5.0f + (i / 4) * 40.0f});
    b.GetTransform().SetEulerAngles({0, i * 25.0f, 0});
  }

  engine::SceneObject& smoke = scene.CreateObject("Smoke");
  smoke.GetTransform().SetPosition({0, 4, 6});
  auto& ps = smoke.AddComponent<engine::ParticleSystem>();
  ps.burstCount = 60;
  // With no steady emission, the burst of 60 is the only source of particles.
  ps.emissionRate = 0;
  ps.startSpeed = 4;
  ps.startSize = 1.5f;
  ps.startLifetime = 3;
  ps.startColor = {1, 0.6f, 0.2f, 1};
  ps.endColor = {0.3f, 0.3f, 0.3f, 0};

  engine::SceneObject& canvas = scene.CreateObject("Canvas");
  demo.canvas = &canvas;
  canvas.AddComponent<engine::RectTransform>().Stretch();
  canvas.AddComponent<engine::Canvas>();

  // Widgets anchored to the top edge use a negative y to move down into the canvas, while the play
  // button is anchored to the bottom and uses a positive one.
  Label(Widget(scene, "Score", &canvas, {0.5f, 1}, {0, -80}, {600, 120}), "42", 96, {1, 1, 1, 1});
  // The dash and the accented letter lie outside ASCII, so this label also exercises multi-byte
  // text.
  Label(Widget(scene, "Title", &canvas, {0.5f, 1}, {0, -200}, {900, 100}), "Contrail — Café", 56,
        {0.1f, 0.15f, 0.3f, 1});

  engine::SceneObject& play = Widget(scene, "PlayButton", &canvas, {0.5f, 0}, {0, 320}, {420, 160});
  auto& playImage = play.AddComponent<engine::Image>();
  playImage.sprite = engine::MakeSprite("Button", {1, 1, 1, 1}, "rounded");
  playImage.color = {0.95f, 0.55f, 0.15f, 1};
  demo.button = &play.AddComponent<engine::Button>();
  // A child of the button, centred on it and of equal size, so the caption follows wherever the
  // button is placed.
  Label(Widget(scene, "PlayLabel", &play, {0.5f, 0.5f}, {0, 0}, {420, 160}), "PLAY", 72, {1, 1, 1, 1});

  engine::SceneObject& coin = Widget(scene, "Coin", &canvas, {0, 1}, {80, -80}, {80, 80});
  coin.AddComponent<engine::Image>().sprite = engine::MakeSprite("Coin", {1, 0.85f, 0.2f, 1}, "circle");

  // A widget showing a mesh of its own, with no renderer: a red block on white.
  engine::SceneObject& badge = Widget(scene, "Badge", &canvas, {1, 1}, {-100, -100}, {160, 160});
  badge.AddComponent<engine::Image>().color = {1, 1, 1, 1};
  badge.AddComponent<engine::MeshFilter>().mesh = BoxMesh({2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});

  // A scroll view whose pages lie side by side; only the middle one may show.
  engine::SceneObject& view = Widget(scene, "Scroll", &canvas, {0.5f, 0.5f}, {0, 0}, {500, 300});
  view.AddComponent<engine::Image>().color = {0, 0, 0, 0.35f};
  auto& snap = view.AddComponent<engine::ScrollSnap>();
  // The pages are created at the same central position and then handed to the snap component. The
  // first has a colour of its own, so it can be told from the other two in a picture.
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject& page = Widget(scene, "Page", &view, {0.5f, 0.5f}, {0, 0}, {420, 260});
    page.AddComponent<engine::Image>().color = i == 0 ? Vec4(0.2f, 0.7f, 0.9f, 1) : Vec4(0.9f, 0.2f, 0.6f, 1);
    snap.AddPage(page);
    // The preview hangs below its page as a plain object with a mesh and a renderer, and it is
    // given no RectTransform here, unlike the widgets around it.
    engine::SceneObject& model = scene.CreateObject("Preview", &page);
    model.AddComponent<engine::MeshFilter>().mesh = BoxMesh({2, 1, 4}, {1, 1, 1, 1});
    model.AddComponent<engine::MeshRenderer>();
    model.GetTransform().SetLocalEulerAngles({30, 40, 0});
  }
  return demo;
}

}  // namespace contrail::test
