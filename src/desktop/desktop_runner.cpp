// SPDX-License-Identifier: MIT
#include "desktop/desktop_runner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_steps.h"
#include "app/game_keys.h"
#include "app/game_session.h"
#include "app/replay_api.h"
#include "app/replay_watch.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "app/test_advert.h"
#include "content/app_icon.h"
#include "content/first_run_hint.h"
#include "content/font_data.h"
#include "content/procedural_sounds.h"
#include "core/game_events_system.h"
#include "core/game_mode_event.h"
#include "desktop/desktop_libraries.h"
#include "desktop/desktop_window.h"
#include "desktop/frame_pacer.h"
#include "desktop/game_sounds.h"
#include "desktop/sdl_application_backend.h"
#include "desktop/sdl_audio_backend.h"
#include "desktop/sdl_input_source.h"
#include "desktop/watch_launch.h"
#include "engine/application.h"
#include "engine/audio_source.h"
#include "engine/language.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/strings.h"
#include "game/game_mode.h"
#include "render/gl_renderer.h"
#include "sdk/simulated_ad_network.h"
#include "ui/language_chooser.h"
#include "ui/ui_controller.h"
#include "world/sound_manager.h"

namespace desktop {

namespace {

using namespace contrail::app;

// Where the browser build lives when the designer data names no site.
constexpr const char* kDefaultSite = "https://contrail.example/";

// The interface's fonts for a language's texts, as the build cut them.
std::vector<render::FontSource> BundledFonts(std::string_view language) {
  std::vector<render::FontSource> fonts;
  for (const contrail::content::FontFace& f : contrail::content::FacesFor(language))
    if (!f.data.empty()) fonts.push_back({f.data, f.characters});
  return fonts;
}

constexpr float kTestAdvertSeconds = 3.0f;

// Where the window was, kept in the preferences for the next launch.
constexpr const char* kWindowWidth = "WindowWidth";
constexpr const char* kWindowHeight = "WindowHeight";
constexpr const char* kWindowX = "WindowX";
constexpr const char* kWindowY = "WindowY";
constexpr const char* kWindowFullscreen = "WindowFullscreen";

void RememberWindow(engine::Preferences& prefs, const DesktopWindow& window) {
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
/// reports on, when damaged) only once the window is there. Read as the game
/// reads it: within its bounds, and never from a pipe put in its place.
RememberedWindow ReadRememberedWindow(const std::string& dataDir) {
  RememberedWindow r;
  engine::Preferences prefs;
  prefs.SetGameKeys(IsGameKey);
  if (!prefs.Peek((std::filesystem::path(dataDir) / "prefs.json").string())) return r;
  auto get = [&](const char* key, int& out) {
    if (!prefs.HasKey(key)) return false;
    out = prefs.GetInt(key, out);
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
  return static_cast<double>(sdl::GetPerformanceCounter()) / sdl::GetPerformanceFrequency();
}

/// A script's raw touches and keys go to the window's input source, so a
/// scenario plays in the window as it does headless: one fixed 1/60 s frame
/// per drawn frame.
class WindowScriptInput final : public ScriptInput {
 public:
  explicit WindowScriptInput(SdlInputSource& input) : input_(input) {}
  void QueueTouch(const engine::Touch& touch) override { input_.QueueTouch(touch); }
  void PressKey(engine::Key key) override { input_.PressKey(key); }

 private:
  SdlInputSource& input_;
};

/// The window's side of each frame (frame_steps.h): SDL's events, a frame
/// paced to the clock (or the fixed frame of a script), the OpenGL renderer,
/// the interface sounds, screenshots and the swap.
class WindowFrontEnd final : public FrontEnd {
 public:
  WindowFrontEnd(GameSession& session, DesktopWindow& window, render::GlRenderer& renderer,
                 SdlInputSource& input, SdlAudioBackend& audio, SdlApplicationBackend& app, bool scripted)
      : rt_(session.Runtime()),
        scene_(session.Scene()),
        window_(window),
        renderer_(renderer),
        input_(input),
        audio_(audio),
        app_(app),
        scripted_(scripted),
        sounds_(session.Scene(), audio),
        pacer_(60, rt_.GetTime().maximumDeltaTime) {}

  void TakeEvents() override {
    SDL_Event e;
    // While paused, sleep in the event queue instead of spinning.
    idle_ = Idle();
    bool have = paused_ || idle_ ? sdl::WaitEventTimeout(&e, kIdleWaitMs) != 0 : sdl::PollEvent(&e) != 0;
    while (have) {
      HandleEvent(e);
      input_.HandleEvent(e);
      lastEvent_ = Seconds();
      have = sdl::PollEvent(&e) != 0;
    }
  }

  bool QuitAsked() const override { return app_.QuitAsked(); }

  float BeginFrame() override {
    audio_.Update(Seconds());
    if (paused_ || idle_) {
      // The game stands still (the scene pauses it); its interface still
      // answers and draws, at the pace of the event wait.
      pacer_.Resume();
      return static_cast<float>(pacer_.BeginFrame(Seconds()));
    }
    const int target = rt_.GetTime().targetFrameRate;
    pacer_.SetTargetFrameRate(target > 0 ? target : (window_.VsyncOn() ? 0 : 60));
    const float realSeconds = pacer_.BeginFrame(Seconds());
    // A script plays the fixed frames it plays headless, at the window's pace.
    return scripted_ ? kHeadlessFrame : realSeconds;
  }

  void ApplyScreenSize(engine::Runtime& rt) override {
    // A watched replay keeps the screen it was played on: its layout is part
    // of what the game did.
    if (!keepScreen_) render::ApplyScreenSize(rt, window_.Viewport());
  }
  void KeepScreenSize() { keepScreen_ = true; }
  /// Another screen that can stand still (a paused replay): while `still`
  /// says so, the loop idles as a paused game does.
  void IdleWhile(std::function<bool()> still) { stillScreen_ = std::move(still); }

  /// The game waits hidden and silent while the watch screen has the player,
  /// and comes back where it was.
  void StepAside() {
    audio_.PauseAll();
    sdl::HideWindow(window_.Handle());
  }
  void ComeBack() {
    sdl::ShowWindow(window_.Handle());
    sdl::RaiseWindow(window_.Handle());
    audio_.ResumeAll();
    const contrail::content::GameScene& scene = scene_;
    if (scene.sound && scene.sound->engineSource && scene.sound->engineSource->IsPaused())
      audio_.Pause(*scene.sound->engineSource);
    pacer_.Resume();
  }

  void PlaySounds(engine::Runtime& rt) override {
    // Without the focus the whole mix is faded out (PauseAll).
    if (paused_) return;
    sounds_.Play(rt);
  }

  void Render(engine::Runtime& rt) override { renderer_.RenderDrawn(rt.GetScene(), window_.Viewport()); }

  void TakeScreenshots(engine::Runtime&) override {
    // Asked for while paused, they wait for the game to go on.
    if (paused_) return;
    for (const std::string& path : app_.TakeScreenshotRequests()) {
      int w = 0, h = 0;
      renderer_.ReadScreen(window_.Viewport(), pixels_, w, h);
      WritePng(path, pixels_, w, h);
    }
  }

  void Swap() override { window_.Swap(); }

  /// Between two frames: the wait the frame rate asks for (a paused game
  /// waits in the event queue instead).
  void WaitForNextFrame() {
    if (paused_ || idle_) return;
    const double wait = pacer_.WaitBeforeNextFrame(Seconds());
    if (wait > 0.0005) sdl::Delay(static_cast<Uint32>(wait * 1000.0));
  }

 private:
  void HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
      rt_.GetApplication().Quit();
    } else if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          window_.Refresh();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A script plays on; a player who looks away finds the game paused where it was.
          if (!scripted_) {
            paused_ = true;
            rt_.GetApplication().SetFocused(false);
            audio_.PauseAll();
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (paused_) {
            paused_ = false;
            rt_.GetApplication().SetFocused(true);
            pacer_.Resume();
            audio_.ResumeAll();
            // What the game holds paused (the engine's hum in a paused game) stays so.
            const contrail::content::GameScene& scene = scene_;
            if (scene.sound && scene.sound->engineSource && scene.sound->engineSource->IsPaused())
              audio_.Pause(*scene.sound->engineSource);
          }
          break;
        default:
          break;
      }
    } else if ((e.type == SDL_AUDIODEVICEADDED || e.type == SDL_AUDIODEVICEREMOVED) &&
               e.adevice.iscapture == 0) {
      audio_.DeviceListChanged();
    } else if ((e.type == SDL_KEYDOWN && e.key.repeat == 0 &&
                ControlForKey(e.key.keysym.sym, rt_.GetInput().Bindings()) == Control::Fullscreen) ||
               (e.type == SDL_CONTROLLERBUTTONDOWN &&
                ControlForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button),
                                 rt_.GetInput().Bindings()) == Control::Fullscreen)) {
      window_.ToggleFullscreen();
    }
  }

  /// A game paused under its popup, with nothing moving: no countdown, and
  /// no event for a moment (a popup's opening has played out). It draws a few
  /// times a second, and at once when an event comes.
  bool Idle() const {
    if (scripted_) return false;
    if (stillScreen_) return stillScreen_() && Seconds() - lastEvent_ > kStillAfterSeconds;
    if (!rt_.GetScene().GamePaused()) return false;
    const contrail::content::GameScene& scene = scene_;
    if (!scene.gameMode || !scene.gameMode->IsGameStarted) return false;
    if (countdown_ && countdown_->ActiveInHierarchy()) return false;
    return Seconds() - lastEvent_ > kStillAfterSeconds;
  }

  // What idles, and how slowly.
  static constexpr int kIdleWaitMs = 250;
  static constexpr double kStillAfterSeconds = 0.5;

  engine::Runtime& rt_;
  contrail::content::GameScene& scene_;
  DesktopWindow& window_;
  render::GlRenderer& renderer_;
  SdlInputSource& input_;
  SdlAudioBackend& audio_;
  SdlApplicationBackend& app_;
  const bool scripted_;
  GameSounds sounds_;
  FramePacer pacer_;
  // Without the focus the game stands still (the scene's pause) and the loop
  // idles: the interface still draws, a few times a second.
  bool paused_ = false;
  bool keepScreen_ = false;
  std::function<bool()> stillScreen_;
  bool idle_ = false;
  double lastEvent_ = 0.0;
  const engine::SceneObject* countdown_ = rt_.GetScene().Find("ResumeCountdown");
  std::vector<uint8_t> pixels_;
};

/// The browser build's page, where a shared replay's link leads.
std::string ShareBase(const contrail::content::GameScene& scene) {
  std::string site = scene.uiController && !scene.uiController->rateWebUrl.empty()
                         ? scene.uiController->rateWebUrl
                         : std::string(kDefaultSite);
  if (site.back() != '/') site += '/';
  return site + "index.html";
}

/// A data folder of the watch's own, removed after: watching changes nothing
/// of the player's.
struct WatchFolder {
  std::string path;
  WatchFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "contrail-watch-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path = made;
    std::ofstream(std::filesystem::path(path) / "prefs.json") << kWatchFolderPrefs;
  }
  ~WatchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

int Run(const CommandLine& cl, const DesktopOptions& options) {
  std::vector<ScriptCommand> commands;
  const std::string scriptName = cl.script == "-" ? "<stdin>" : cl.script;
  if (!cl.script.empty()) commands = ParseScript(ReadScriptText(cl.script), scriptName);

  // --replay FILE: the window watches it.
  std::string replayBytes;
  ParsedReplay replay;
  std::unique_ptr<WatchFolder> watchFolder;
  CommandLine sessionLine = cl;
  const bool watching = !cl.replay.empty();
  if (watching) {
    std::string error;
    if (!ReadReplayFile(cl.replay, replayBytes, error)) {
      std::cerr << "contrail: " << error << "\n";
      return 2;
    }
    if (!ParseReplay(replayBytes, replay, error)) {
      std::cerr << "contrail: " << cl.replay << ": " << error << "\n";
      return 2;
    }
    watchFolder = std::make_unique<WatchFolder>();
    sessionLine.dataDir = watchFolder->path;
    sessionLine.recordReplays = false;
  }

  DesktopWindow::Options windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.hidden = options.hidden;
  {
    // The remembered window, read before the game opens its preferences (a
    // damaged file is the game's to report and set aside).
    const RememberedWindow remembered = ReadRememberedWindow(cl.dataDir);
    if (remembered.width >= kSmallestWidth && remembered.height >= kSmallestHeight &&
        remembered.width <= 16384 && remembered.height <= 16384) {
      windowOptions.width = remembered.width;
      windowOptions.height = remembered.height;
      windowOptions.remembered = true;
      windowOptions.placed = remembered.placed;
      windowOptions.x = remembered.x;
      windowOptions.y = remembered.y;
    }
    windowOptions.fullscreen = remembered.fullscreen;
  }
  if (watching) {
    windowOptions.width = static_cast<int>(std::clamp(replay.Header().screenWidth, 180.0f, 4096.0f));
    windowOptions.height = static_cast<int>(std::clamp(replay.Header().screenHeight, 320.0f, 4096.0f));
    windowOptions.placed = false;
    windowOptions.fullscreen = false;
  }
  if (cl.windowWidth > 0) {
    windowOptions.width = cl.windowWidth;
    windowOptions.height = cl.windowHeight;
    windowOptions.remembered = false;
    windowOptions.placed = false;
    windowOptions.fullscreen = false;
  }
  if (cl.fullscreen) windowOptions.fullscreen = true;
  const contrail::content::IconPixels icon = contrail::content::DrawAppIcon(64);
  windowOptions.iconRgba = icon.rgba;
  windowOptions.iconSize = icon.size;
  std::string error;
  std::unique_ptr<DesktopWindow> window = DesktopWindow::Open(windowOptions, error);
  if (!window) {
    std::cerr << "contrail: cannot open the game's window (" << error
              << "); to watch the autopilot play without one: contrail --headless --autopilot\n";
    return 1;
  }

  SdlInputSource* input = nullptr;
  SdlAudioBackend* audio = nullptr;
  SdlApplicationBackend* app = nullptr;
  // The renderer goes before the window's context does, and the session (the
  // scene and the audio device) before SDL shuts down, hence the order here.
  std::unique_ptr<render::GlRenderer> renderer =
      options.fontData && options.fontSize > 0
          ? std::make_unique<render::GlRenderer>(options.fontData, options.fontSize)
          : std::make_unique<render::GlRenderer>(BundledFonts("en"));
  // Watching, the player's input reaches the watch alone; the game gets the
  // replay's through the runtime's headless source.
  std::unique_ptr<SdlInputSource> watchInput;
  GameSession session(sessionLine, [&](engine::Runtime& rt) {
    auto source = std::make_unique<SdlInputSource>(window->Viewport());
    input = source.get();
    if (watching)
      watchInput = std::move(source);
    else
      rt.GetInput().SetSource(std::move(source));
    auto sound = std::make_unique<SdlAudioBackend>();
    sound->PlayMusicTracks();
    audio = sound.get();
    rt.SetAudioBackend(std::move(sound));
    auto platform = std::make_unique<SdlApplicationBackend>();
    app = platform.get();
    rt.GetApplication().SetBackend(std::move(platform));
    render::ApplyScreenSize(rt, window->Viewport());
  });
  engine::Runtime& rt = session.Runtime();
  contrail::content::GameScene& scene = session.Scene();
  // A game with a screen speaks the player's language; a headless one, English.
  contrail::SpeakStartLanguage(
      rt, engine::LocaleLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
  // The window's title and the interface's faces follow the language (a
  // test's own font stays).
  uint32_t spoken = 0;
  auto followLanguage = [&] {
    if (spoken == rt.GetStrings().Generation()) return;
    spoken = rt.GetStrings().Generation();
    window->SetTitle(std::string(rt.GetStrings().Get("app.name")));
    if (!options.fontData) renderer->SetFonts(BundledFonts(rt.GetStrings().Language()));
  };
  followLanguage();
  if (watching) {
    std::string error;
    input->SetBindings(&rt.GetInput().Bindings());
    if (!ReplayFitsThisGame(replay.Header(), session.DesignerData(), error)) {
      std::cerr << "contrail: " << cl.replay << ": " << error << "\n";
      return 2;
    }
    ReplayWatch watch(session, replay);
    if (!watch.Start(error)) {
      std::cerr << "contrail: " << cl.replay << ": " << error << "\n";
      return 2;
    }
    WindowFrontEnd frontEnd(session, *window, *renderer, *input, *audio, *app, /*scripted=*/false);
    frontEnd.KeepScreenSize();
    frontEnd.IdleWhile([&watch] { return watch.Still(); });
    InputWatchDriver driver(watch, *input, rt.GetInput());
    while (RunFrame(session, frontEnd, &driver)) {
      if (watch.TakeShareRequest()) {
        // The browser build's page opens the link; the game's own site serves it.
        const std::string link = ShareBase(scene) + "#replay=" + Base64Url(replayBytes);
        const bool copied = sdl::SetClipboardText(link.c_str()) == 0;
        watch.Note(copied ? "watch.link_copied" : "watch.link_not_copied");
        std::cout << link << std::endl;
      }
      frontEnd.WaitForNextFrame();
    }
    return 0;
  }
  input->SetSteeringAreas(scene.leftArea, scene.rightArea);
  input->SetJoystick(scene.joystick);
  input->SetPlayButton(&rt.GetScene(), "PlayButton");
  input->SetBindings(&rt.GetInput().Bindings());
  // Real presses wait for a popup to be drawn (scripts' clicks do not).
  rt.GetInput().pressGuard = [r = renderer.get()](const engine::SceneObject& o) { return r->Pressable(o); };

  WindowScriptInput scriptInput(*input);
  std::unique_ptr<ScriptRunner> script;
  if (!cl.script.empty()) {
    script = std::make_unique<ScriptRunner>(session, std::move(commands), scriptName, &scriptInput);
    ApplyTestAdvertSeconds(scene);
  } else {
    // A player should see the test advert a moment, not for a single frame;
    // scripts keep the headless timing so they play the same everywhere.
    if (scene.adNetwork) scene.adNetwork->SetVideoLength(kTestAdvertSeconds);
  }

  // The first game's lesson is a player's: a script plays as it does headless
  // (pictures of the lesson ask for it).
  const char* lesson = std::getenv("CONTRAIL_TEST_FIRST_RUN_HINT");
  if (scene.firstRunHint && (!script || (lesson && std::string_view(lesson) == "1")))
    scene.firstRunHint->forPlayer = true;

  WindowFrontEnd frontEnd(session, *window, *renderer, *input, *audio, *app, /*scripted=*/script != nullptr);
  while (RunFrame(session, frontEnd, script.get())) {
    followLanguage();
    // The player hears of a full disk once, when it first fills; what cannot
    // be saved is kept and tried again meanwhile.
    if (rt.GetDiskWriter().TakeDiskFullNotice())
      contrail::GameEventsSystem<contrail::GameModeEvent, std::string>::Instance().Raise(
          contrail::GameModeEvent::ShowToast, engine::TextOf("toast.disk_full"));
    if (rt.GetApplication().TakeWatchRequest()) {
      ReplayRecorder* recorder = session.Recorder();
      std::vector<uint8_t> given = rt.GetApplication().TakeWatchReplay();
      std::string watchError;
      frontEnd.StepAside();
      const bool watched =
          recorder && WatchInOwnWindow(
                          given.empty() ? recorder->SoFar() : given, [] { sdl::PumpEvents(); }, watchError);
      frontEnd.ComeBack();
      if (!watched) {
        std::cerr << "contrail: " << (recorder ? watchError : "this game keeps no replays") << "\n";
        contrail::GameEventsSystem<contrail::GameModeEvent, std::string>::Instance().Raise(
            contrail::GameModeEvent::ShowToast, engine::TextOf("toast.cannot_watch"));
      }
    }
    frontEnd.WaitForNextFrame();
  }
  // --window and --fullscreen hold for one run: the remembered window stays.
  if (!script && cl.windowWidth == 0 && !cl.fullscreen) RememberWindow(rt.GetPreferences(), *window);
  session.FinishSaving();
  return 0;
}

}  // namespace

int RunDesktop(const contrail::app::CommandLine& commandLine, const DesktopOptions& options) {
  return ReportingErrors([&] { return Run(commandLine, options); });
}

}  // namespace desktop
