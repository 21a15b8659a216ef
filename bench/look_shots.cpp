// SPDX-License-Identifier: MIT
// Pictures of the game in play for judging its look: the pilot flies, then an
// explosion and a coin pickup go off beside the plane, and the frames around
// them are written as PNG files. Run it under a display:
//
//   xvfb-run -a -s "-screen 0 540x960x24" contrail_look_shots OUT_DIR [SEED]

#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "core/event_channel.h"
#include "desktop/desktop_window.h"
#include "engine/gui.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "game/game_mode.h"
#include "render/game_viewport.h"
#include "render/gl_renderer.h"
#include "world/sound_manager.h"
#include "world/visual_effects_controller.h"

namespace fs = std::filesystem;

// One session is flown from start to end, so each picture continues the game of the one before it,
// and every step counts towards the timing of the later ones.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: contrail_look_shots OUT_DIR [SEED]\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  // A stream that did not open yields no characters, so a missing font file shows up below as an
  // empty vector and ends the program with status 1.
  std::ifstream fontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const std::vector<uint8_t> font((std::istreambuf_iterator<char>(fontFile)),
                                  std::istreambuf_iterator<char>());
  desktop::DesktopWindow::Options options;
  options.vsync = false;
  std::string error;
  auto window = desktop::DesktopWindow::Open(options, error);
  if (!window || font.empty()) {
    std::fprintf(stderr, "no window or no font: %s\n", error.c_str());
    return 1;
  }
  auto renderer = std::make_unique<render::GlRenderer>(font.data(), font.size());
  if (const char* aa = std::getenv("CONTRAIL_LOOK_AA"))
    renderer->settings.antialiasing = static_cast<render::RenderSettings::Antialiasing>(std::atoi(aa));

  const fs::path dataDir = out / "data";
  // Starts without the saved data of an earlier run into the same folder; pictures already there
  // stay until one of the same name replaces them.
  fs::remove_all(dataDir);
  contrail::app::CommandLine cl;
  cl.dataDir = dataDir.string();
  // 1 << 30 is 1073741824 games, far more than the steps below can play, so the pilot does not run
  // out of games between pictures.
  cl.games = 1 << 30;
  if (argc > 2) cl.seed = std::strtoull(argv[2], nullptr, 10);
  contrail::app::GameSession session(
      cl, [&](engine::Runtime& rt) { render::ApplyScreenSize(rt, window->Viewport()); });
  contrail::app::Autopilot pilot(session, cl.games);

  std::vector<uint8_t> rgba;
  // Taking a picture also moves the game on by one step, which the callers count in.
  auto shoot = [&](const std::string& name) {
    engine::Gui::Clear();
    pilot.Step();
    renderer->RenderDrawn(session.Runtime().GetScene(), window->Viewport());
    int w = 0, h = 0;
    // The pixels are read before the swap, because after it the contents of the back buffer are
    // undefined.
    renderer->ReadScreen(window->Viewport(), rgba, w, h);
    window->Swap();
    const std::string file = (out / (name + ".png")).string();
    // OpenGL hands rows over from the bottom up while PNG stores them from the top down.
    stbi_flip_vertically_on_write(1);
    stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4);
    std::printf("%s\n", file.c_str());
  };
  auto fly = [&](int frames) {
    for (int i = 0; i < frames; ++i) pilot.Step();
  };

  // 600 steps: ten seconds at 60 steps a second.
  fly(60 * 10);
  // A cloud ahead of the plane, to see it and its shadow beside the plane's.
  if (engine::SceneObject* cloud =
          session.Scene().gameMode->ObtainSpawnable(contrail::GameplayObjectType::Cloud_2))
    cloud->GetTransform().SetPosition(session.Scene().plane->GetTransform().Position() +
                                      engine::Vec3(5.0f, 0, 9.0f));
  shoot("play");
  contrail::VisualEffectsController* effects = nullptr;
  for (engine::Behaviour* b : session.Runtime().GetScene().Behaviours())
    if (auto* e = dynamic_cast<contrail::VisualEffectsController*>(b)) effects = e;
  // An object of its own marks the place of the effects, so that they go off beside the plane and
  // not on it.
  engine::SceneObject& spot = session.Runtime().GetScene().CreateObject("LookSpot");
  const engine::Vec3 plane = session.Scene().plane->GetTransform().Position();
  spot.GetTransform().SetPosition(plane + engine::Vec3(-4.0f, 0.0f, 1.0f));
  effects->Explode(contrail::GameplayObjectType::ExplosionEffect, &spot);
  const int steps[] = {1, 4, 8, 14, 22, 34, 52};
  int at = 0;
  for (const int s : steps) {
    // One step less than the gap, since shoot takes the last one itself: from 4 to 8 it flies 8 -
    // 4 - 1 = 3 steps and the picture is the fourth. The numbers in steps must therefore rise.
    fly(s - at - 1);
    at = s;
    shoot("explosion_" + std::to_string(s));
  }
  // The plane has flown on since the explosion, so the spot is placed anew from where it is now.
  spot.GetTransform().SetPosition(session.Scene().plane->GetTransform().Position() +
                                  engine::Vec3(3.0f, 0, 3.0f));
  effects->Explode(contrail::GameplayObjectType::CoinPickupEffect, &spot);
  fly(3);
  shoot("coin_4");
  fly(8);
  shoot("coin_12");
  fly(60 * 6);
  shoot("play_later");
  return 0;
}
