#include "app/desktop_runner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/game_session.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "content/app_icon.h"
#include "content/font_data.h"
#include "content/procedural_sounds.h"
#include "desktop/desktop_libraries.h"
#include "desktop/desktop_window.h"
#include "desktop/frame_pacer.h"
#include "desktop/gl_renderer.h"
#include "desktop/interface_sounds.h"
#include "desktop/missile_hiss.h"
#include "desktop/sdl_application_backend.h"
#include "desktop/sdl_audio_backend.h"
#include "desktop/sdl_input_source.h"
#include "engine/application.h"
#include "engine/audio_source.h"
#include "engine/gui.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "missiles/spawn_enemy_controller.h"
#include "sdk/simulated_ad_network.h"
#include "world/sound_manager.h"

namespace contrail::app {

namespace {

constexpr const char* kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

std::vector<uint8_t> ReadSystemFont() {
  for (const char* path : kSystemFonts) {
    std::ifstream in(path, std::ios::binary);
    if (in) return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return {};
}

constexpr float kTestAdvertSeconds = 3.0f;

// Where the window was, kept in the preferences for the next launch.
constexpr const char* kWindowWidth = "WindowWidth";
constexpr const char* kWindowHeight = "WindowHeight";
constexpr const char* kWindowX = "WindowX";
constexpr const char* kWindowY = "WindowY";
constexpr const char* kWindowFullscreen = "WindowFullscreen";

void RememberWindow(engine::Preferences& prefs, const desktop::DesktopWindow& window) {
  int x = 0, y = 0, w = 0, h = 0;
  window.WindowedPlace(x, y, w, h);
  if (w <= 0 || h <= 0) return;
  prefs.SetInt(kWindowWidth, w);
  prefs.SetInt(kWindowHeight, h);
  prefs.SetInt(kWindowX, x);
  prefs.SetInt(kWindowY, y);
  prefs.SetInt(kWindowFullscreen, window.Fullscreen() ? 1 : 0);
  prefs.Save();
}

struct RememberedWindow {
  int width = 0, height = 0, x = 0, y = 0;
  bool placed = false, fullscreen = false;
};

/// Read straight from the preferences file, which the game opens (and
/// reports on, when damaged) only once the window is there.
RememberedWindow ReadRememberedWindow(const std::string& dataDir) {
  RememberedWindow r;
  std::ifstream in(std::filesystem::path(dataDir) / "prefs.json");
  if (!in) return r;
  const nlohmann::json prefs = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!prefs.is_object() || !prefs.contains("int") || !prefs["int"].is_object()) return r;
  const nlohmann::json& ints = prefs["int"];
  auto get = [&](const char* key, int& out) {
    if (!ints.contains(key) || !ints[key].is_number_integer()) return false;
    out = ints[key].get<int>();
    return true;
  };
  get(kWindowWidth, r.width);
  get(kWindowHeight, r.height);
  r.placed = get(kWindowX, r.x) && get(kWindowY, r.y);
  int fullscreen = 0;
  r.fullscreen = get(kWindowFullscreen, fullscreen) && fullscreen == 1;
  return r;
}

double Seconds() {
  return static_cast<double>(desktop::sdl::GetPerformanceCounter()) / desktop::sdl::GetPerformanceFrequency();
}

/// A script's raw touches and keys go to the window's input source, so a
/// scenario plays in the window as it does headless: one fixed 1/60 s frame
/// per drawn frame.
class WindowScriptInput final : public ScriptInput {
 public:
  explicit WindowScriptInput(desktop::SdlInputSource& input) : input_(input) {}
  void QueueTouch(const engine::Touch& touch) override { input_.QueueTouch(touch); }
  void PressKey(engine::Key key) override { input_.PressKey(key); }

 private:
  desktop::SdlInputSource& input_;
};

int Run(const CommandLine& cl, const DesktopOptions& options) {
  std::vector<ScriptCommand> commands;
  const std::string scriptName = cl.script == "-" ? "<stdin>" : cl.script;
  if (!cl.script.empty()) commands = ParseScript(ReadScriptText(cl.script), scriptName);

  std::vector<uint8_t> systemFont;
  const uint8_t* fontData = options.fontData;
  size_t fontSize = options.fontSize;
  if (!fontData || fontSize == 0) {
    const auto bundled = content::BundledFont();
    fontData = bundled.data();
    fontSize = bundled.size();
  }
  if (!fontData || fontSize == 0) {
    systemFont = ReadSystemFont();
    fontData = systemFont.data();
    fontSize = systemFont.size();
  }
  if (fontSize == 0) throw SetupError("the game's font (DejaVu Sans) was not found");

  desktop::DesktopWindow::Options windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.hidden = options.hidden;
  {
    // The remembered window, read before the game opens its preferences (a
    // damaged file is the game's to report and set aside).
    const RememberedWindow remembered = ReadRememberedWindow(cl.dataDir);
    if (remembered.width >= 180 && remembered.height >= 320 && remembered.width <= 16384 &&
        remembered.height <= 16384) {
      windowOptions.width = remembered.width;
      windowOptions.height = remembered.height;
      windowOptions.placed = remembered.placed;
      windowOptions.x = remembered.x;
      windowOptions.y = remembered.y;
    }
    windowOptions.fullscreen = remembered.fullscreen;
  }
  if (cl.windowWidth > 0) {
    windowOptions.width = cl.windowWidth;
    windowOptions.height = cl.windowHeight;
    windowOptions.placed = false;
    windowOptions.fullscreen = false;
  }
  if (cl.fullscreen) windowOptions.fullscreen = true;
  const content::IconPixels icon = content::DrawAppIcon(64);
  windowOptions.iconRgba = icon.rgba;
  windowOptions.iconSize = icon.size;
  std::string error;
  std::unique_ptr<desktop::DesktopWindow> window = desktop::DesktopWindow::Open(windowOptions, error);
  if (!window) {
    std::cerr << "contrail: cannot open the game's window (" << error
              << "); to watch the autopilot play without one: contrail --headless --autopilot\n";
    return 1;
  }

  desktop::SdlInputSource* input = nullptr;
  desktop::SdlAudioBackend* audio = nullptr;
  desktop::SdlApplicationBackend* app = nullptr;
  // The renderer goes before the window's context does, and the session (the
  // scene and the audio device) before SDL shuts down, hence the order here.
  std::unique_ptr<desktop::GlRenderer> renderer = std::make_unique<desktop::GlRenderer>(fontData, fontSize);
  GameSession session(cl, [&](engine::Runtime& rt) {
    auto source = std::make_unique<desktop::SdlInputSource>(window->Viewport());
    input = source.get();
    rt.GetInput().SetSource(std::move(source));
    auto sound = std::make_unique<desktop::SdlAudioBackend>();
    audio = sound.get();
    rt.SetAudioBackend(std::move(sound));
    auto platform = std::make_unique<desktop::SdlApplicationBackend>();
    app = platform.get();
    rt.GetApplication().SetBackend(std::move(platform));
    desktop::ApplyScreenSize(rt, window->Viewport());
  });
  engine::Runtime& rt = session.Runtime();
  content::GameScene& scene = session.Scene();
  input->SetSteeringAreas(scene.leftArea, scene.rightArea);
  input->SetJoystick(scene.joystick);
  input->SetPlayButton(&rt.GetScene(), "PlayButton");
  input->SetBindings(&rt.GetInput().Bindings());

  WindowScriptInput scriptInput(*input);
  std::unique_ptr<ScriptRunner> script;
  if (!cl.script.empty()) {
    script = std::make_unique<ScriptRunner>(session, std::move(commands), scriptName, &scriptInput);
    // For pictures of the test advert (scripts/screenshots): a scripted video
    // otherwise ends on the frame after it is shown, before it is ever drawn.
    if (const char* seconds = std::getenv("CONTRAIL_TEST_ADVERT_SECONDS"); seconds && scene.adNetwork)
      scene.adNetwork->SetVideoLength(std::strtof(seconds, nullptr));
  } else {
    // A player should see the test advert a moment, not for a single frame;
    // scripts keep the headless timing so they play the same everywhere.
    if (scene.adNetwork) scene.adNetwork->SetVideoLength(kTestAdvertSeconds);
  }

  const desktop::InterfaceSounds interfaceSounds(content::MakeClip("click"), content::MakeClip("denied"));
  const desktop::MissileHiss missileHiss(content::MakeClip("hiss"));
  const std::vector<engine::SceneObject*> noMissiles;
  desktop::FramePacer pacer(60, rt.GetTime().maximumDeltaTime);
  // Without the focus the game stands still (the scene's pause) and the loop
  // idles: the interface still draws, a few times a second.
  bool paused = false;
  bool running = true;
  std::vector<uint8_t> pixels;
  while (running) {
    SDL_Event e;
    // While paused, sleep in the event queue instead of spinning.
    bool have = paused ? desktop::sdl::WaitEventTimeout(&e, 100) != 0 : desktop::sdl::PollEvent(&e) != 0;
    while (have) {
      if (e.type == SDL_QUIT) {
        rt.GetApplication().Quit();
      } else if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            window->Refresh();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // A script plays on; a player who looks away finds the game paused where it was.
            if (!script) {
              paused = true;
              rt.GetApplication().SetFocused(false);
              audio->PauseAll();
            }
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (paused) {
              paused = false;
              rt.GetApplication().SetFocused(true);
              pacer.Resume();
              audio->ResumeAll();
              // What the game holds paused (the engine's hum in a paused game) stays so.
              if (scene.sound && scene.sound->engineSource && scene.sound->engineSource->IsPaused())
                audio->Pause(*scene.sound->engineSource);
            }
            break;
          default:
            break;
        }
      } else if ((e.type == SDL_AUDIODEVICEADDED || e.type == SDL_AUDIODEVICEREMOVED) &&
                 e.adevice.iscapture == 0) {
        audio->DeviceListChanged();
      } else if ((e.type == SDL_KEYDOWN && e.key.repeat == 0 &&
                  desktop::ControlForKey(e.key.keysym.sym, rt.GetInput().Bindings()) ==
                      desktop::Control::Fullscreen) ||
                 (e.type == SDL_CONTROLLERBUTTONDOWN &&
                  desktop::ControlForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button),
                                            rt.GetInput().Bindings()) == desktop::Control::Fullscreen)) {
        window->ToggleFullscreen();
      }
      input->HandleEvent(e);
      have = desktop::sdl::PollEvent(&e) != 0;
    }
    if (session.ShouldStop() || app->QuitAsked()) break;
    audio->Update(Seconds());
    if (paused) {
      // The game stands still (the scene pauses it); its interface still
      // answers and draws, at the pace of the event wait above.
      pacer.Resume();
      desktop::ApplyScreenSize(rt, window->Viewport());
      engine::Gui::Clear();
      session.Frame(static_cast<float>(pacer.BeginFrame(Seconds())));
      renderer->Render(rt.GetScene(), window->Viewport());
      window->Swap();
      continue;
    }

    const int target = rt.GetTime().targetFrameRate;
    pacer.SetTargetFrameRate(target > 0 ? target : (window->VsyncOn() ? 0 : 60));
    const float realSeconds = pacer.BeginFrame(Seconds());
    desktop::ApplyScreenSize(rt, window->Viewport());
    engine::Gui::Clear();
    if (script) {
      if (!script->NextFrame()) break;
      session.Frame(kHeadlessFrame);
    } else {
      session.Frame(realSeconds);
    }
    interfaceSounds.Play(rt.GetInterfaceCues(), rt.GetAudio(), scene.sound ? scene.sound->uiSource : nullptr);
    missileHiss.Update(scene.spawner ? scene.spawner->spawnedObjects : noMissiles, scene.plane,
                       scene.sound ? scene.sound->efxSource : nullptr, *audio);

    renderer->Render(rt.GetScene(), window->Viewport());
    for (const std::string& path : app->TakeScreenshotRequests()) {
      int w = 0, h = 0;
      renderer->ReadScreen(window->Viewport(), pixels, w, h);
      desktop::WritePng(path, pixels, w, h);
    }
    // Heard and drawn: a script's click between two frames reaches the next
    // frame's sounds and shakes, as a tap does.
    rt.GetInterfaceCues().Clear();
    window->Swap();
    if (session.ShouldStop() || app->QuitAsked()) break;
    const double wait = pacer.WaitBeforeNextFrame(Seconds());
    if (wait > 0.0005) desktop::sdl::Delay(static_cast<Uint32>(wait * 1000.0));
  }
  // --window and --fullscreen hold for one run: the remembered window stays.
  if (!script && cl.windowWidth == 0 && !cl.fullscreen) RememberWindow(rt.GetPreferences(), *window);
  return 0;
}

}  // namespace

int RunDesktop(const CommandLine& commandLine, const DesktopOptions& options) {
  return ReportingErrors([&] { return Run(commandLine, options); });
}

}  // namespace contrail::app
