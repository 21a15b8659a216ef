#include "app/desktop_runner.h"

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "app/game_session.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "desktop/desktop_window.h"
#include "desktop/frame_pacer.h"
#include "desktop/gl_renderer.h"
#include "desktop/sdl_application_backend.h"
#include "desktop/sdl_audio_backend.h"
#include "desktop/sdl_input_source.h"
#include "engine/application.h"
#include "engine/button.h"
#include "engine/gui.h"
#include "engine/joystick.h"
#include "engine/press_area.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#if __has_include("content/font_data.h")
#include "content/font_data.h"
#define CONTRAIL_DESKTOP_BUNDLED_FONT 1
#endif
#if __has_include("sdk/simulated_ad_network.h")
#include "sdk/simulated_ad_network.h"
#define CONTRAIL_DESKTOP_AD_NETWORK 1
#endif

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

std::string ReadScriptText(const std::string& path) {
  if (path == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    return s.str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SetupError(path + ": cannot read the script");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr float kTestAdvertSeconds = 3.0f;

double Seconds() { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); }

/// A scenario played in the window: the same commands as headless, with
/// time moving one fixed 1/60 s frame per drawn frame, so what is seen is
/// what a headless run computes.
class WindowScript {
 public:
  WindowScript(GameSession& session, desktop::SdlInputSource& input, std::vector<ScriptCommand> commands,
               std::string fileName)
      : session_(session), input_(input), commands_(std::move(commands)), fileName_(std::move(fileName)) {}

  /// Carries out commands up to the next frame to run; false when the script is over.
  bool NextFrame() {
    while (next_ < commands_.size()) {
      const ScriptCommand& c = commands_[next_];
      if (c.kind == CommandKind::Wait) {
        if (!waiting_) {
          waiting_ = true;
          waitEnd_ = session_.Time() + c.number;
        }
        if (session_.Time() + 1e-9 < waitEnd_) return true;
        waiting_ = false;
        ++next_;
        continue;
      }
      if (c.kind == CommandKind::Frames) {
        if (!waiting_) {
          waiting_ = true;
          framesLeft_ = static_cast<long long>(c.number);
        }
        if (framesLeft_-- > 0) return true;
        waiting_ = false;
        ++next_;
        continue;
      }
      Execute(c);
      ++next_;
    }
    return false;
  }

 private:
  void Execute(const ScriptCommand& c) {
    auto fail = [&](const std::string& what) { throw ScriptError(fileName_, c.line, what); };
    engine::Runtime& rt = session_.Runtime();
    content::GameScene& scene = session_.Scene();
    switch (c.kind) {
      case CommandKind::Click:
        switch (engine::ClickButton(rt.GetScene(), c.word)) {
          case engine::ClickResult::Clicked:
            break;
          case engine::ClickResult::NoSuchButton:
            fail("no button named '" + c.word + "'");
            break;
          case engine::ClickResult::NotVisible:
            fail("button '" + c.word + "' is not visible");
            break;
          case engine::ClickResult::NotInteractable:
            fail("button '" + c.word + "' is not interactable");
            break;
        }
        break;
      case CommandKind::Hold:
      case CommandKind::Release: {
        engine::PressArea* area = c.word == "left" ? scene.leftArea : scene.rightArea;
        if (!area) fail("the scene has no " + c.word + " steering area");
        if (c.kind == CommandKind::Hold)
          area->Press();
        else
          area->Release();
        break;
      }
      case CommandKind::Joystick:
        if (!scene.joystick) fail("the scene has no joystick");
        if (c.x == 0 && c.y == 0)
          scene.joystick->ClearExternalDirection();
        else
          scene.joystick->SetExternalDirection({c.x, c.y});
        break;
      case CommandKind::Touch: {
        engine::Touch t;
        t.fingerId = c.finger;
        engine::ParseTouchPhase(c.word, t.phase);
        t.position = {c.x, c.y};
        input_.QueueTouch(t);
        break;
      }
      case CommandKind::Key:
        input_.PressKey(c.word == "back" ? engine::Key::Back : engine::Key::S);
        break;
      case CommandKind::AdsReady:
        if (!scene.adNetwork) fail("the scene has no simulated ad network");
#if CONTRAIL_DESKTOP_AD_NETWORK
        scene.adNetwork->SetReady(c.word, c.number != 0);
#endif
        break;
      case CommandKind::AdsNext:
        if (!scene.adNetwork) fail("the scene has no simulated ad network");
#if CONTRAIL_DESKTOP_AD_NETWORK
        scene.adNetwork->SetNextRewardedResult(c.word);
#endif
        break;
      case CommandKind::State:
        session_.WriteState();
        break;
      case CommandKind::Kill:
        std::raise(SIGKILL);
        _exit(137);
      case CommandKind::Wait:
      case CommandKind::Frames:
        break;
    }
  }

  GameSession& session_;
  desktop::SdlInputSource& input_;
  std::vector<ScriptCommand> commands_;
  std::string fileName_;
  size_t next_ = 0;
  bool waiting_ = false;
  double waitEnd_ = 0;
  long long framesLeft_ = 0;
};

int Run(const CommandLine& cl, const DesktopOptions& options) {
  std::vector<ScriptCommand> commands;
  const std::string scriptName = cl.script == "-" ? "<stdin>" : cl.script;
  if (!cl.script.empty()) commands = ParseScript(ReadScriptText(cl.script), scriptName);

  std::vector<uint8_t> systemFont;
  const uint8_t* fontData = options.fontData;
  size_t fontSize = options.fontSize;
#if CONTRAIL_DESKTOP_BUNDLED_FONT
  if (!fontData || fontSize == 0) {
    const auto bundled = content::BundledFont();
    fontData = bundled.data();
    fontSize = bundled.size();
  }
#endif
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

  std::unique_ptr<WindowScript> script;
  if (!cl.script.empty()) {
    script = std::make_unique<WindowScript>(session, *input, std::move(commands), scriptName);
  } else {
#if CONTRAIL_DESKTOP_AD_NETWORK
    // A player should see the test advert a moment, not for a single frame;
    // scripts keep the headless timing so they play the same everywhere.
    if (scene.adNetwork) scene.adNetwork->SetVideoLength(kTestAdvertSeconds);
#endif
  }

  desktop::FramePacer pacer(60, rt.GetTime().maximumDeltaTime);
  bool paused = false;
  bool running = true;
  std::vector<uint8_t> pixels;
  while (running) {
    SDL_Event e;
    // While paused, sleep in the event queue instead of spinning.
    bool have = paused ? SDL_WaitEventTimeout(&e, 100) != 0 : SDL_PollEvent(&e) != 0;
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
            // A script plays on; a player who looks away finds the game where it was.
            if (!script) {
              paused = true;
              audio->PauseAll();
            }
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (paused) {
              paused = false;
              pacer.Resume();
              audio->ResumeAll();
            }
            break;
          default:
            break;
        }
      } else if (e.type == SDL_KEYDOWN && e.key.repeat == 0 &&
                 desktop::ControlForKey(e.key.keysym.sym) == desktop::Control::Fullscreen) {
        window->ToggleFullscreen();
      }
      input->HandleEvent(e);
      have = SDL_PollEvent(&e) != 0;
    }
    if (session.ShouldStop() || app->QuitAsked()) break;
    if (paused) {
      // The game stands still; the window still shows it (after a resize or
      // being uncovered).
      desktop::ApplyScreenSize(rt, window->Viewport());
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

    renderer->Render(rt.GetScene(), window->Viewport());
    for (const std::string& path : app->TakeScreenshotRequests()) {
      int w = 0, h = 0;
      renderer->ReadScreen(window->Viewport(), pixels, w, h);
      desktop::WritePng(path, pixels, w, h);
    }
    window->Swap();
    if (session.ShouldStop() || app->QuitAsked()) break;
    const double wait = pacer.WaitBeforeNextFrame(Seconds());
    if (wait > 0.0005) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
  }
  return 0;
}

}  // namespace

int RunDesktop(const CommandLine& commandLine, const DesktopOptions& options) {
  try {
    return Run(commandLine, options);
  } catch (const ScriptError& e) {
    std::cerr << "contrail: " << e.what() << "\n";
    return 2;
  } catch (const SetupError& e) {
    std::cerr << "contrail: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "contrail: internal error: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace contrail::app
