// SPDX-License-Identifier: MIT
#include "web/web_runner.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/frame_steps.h"
#include "app/game_session.h"
#include "app/replay_api.h"
#include "app/replay_watch.h"
#include "app/script_runner.h"
#include "content/first_run_hint.h"
#include "core/game_data_repository.h"
#include "core/game_mode_event.h"
#include "engine/application.h"
#include "engine/language.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/strings.h"
#include "game/game_mode.h"
#include "render/game_viewport.h"
#include "render/gl_renderer.h"
#include "sdk/simulated_ad_network.h"
#include "ui/language_chooser.h"
#include "ui/menu_navigator.h"
#include "web/fetch_transport.h"
#include "web/page_sounds.h"
#include "web/web_application_backend.h"
#include "web/web_audio_backend.h"
#include "web/web_fonts.h"
#include "web/web_input_source.h"

namespace web {

namespace {

constexpr const char* kCanvas = "#canvas";
// A player should see the test advert a moment, as on the desktop.
constexpr float kTestAdvertSeconds = 3.0f;
// The longest frame the game is given after a stall (a tab switch, a slow frame).
constexpr double kLongestFrame = 0.1;
// The store is written within this many frames of a save.
constexpr int kStoreCheckFrames = 15;
// Screens denser than this draw no sharper to the eye, and cost the square of it.
constexpr double kMostDensity = 2.0;
// The drawing buffer's pixels at most, at first: a 390 x 844 phone at 1.6x.
// Measured in Chromium's software renderer, whose frame grows with the pixels
// drawn; at this bound a frame in play takes under twice the time at 1x.
constexpr double kFirstPixelBound = 850000.0;
// Frames in play longer than this (under 45 a second), over a whole window of
// them, lower the bound...
constexpr double kLongFrameMs = 22.0;
constexpr size_t kDensityWindow = 90;
// ...by this much each time, down to the page's own density (1x).
constexpr double kBoundStep = 0.7;

/// The player's files, whose changes are written to the browser's store.
constexpr const char* kStoredFiles[] = {"prefs.json", "game_services.db", "analytics.jsonl"};

struct WebGame {
  contrail::app::CommandLine commandLine;
  render::GameViewport viewport;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  WebFonts fonts;
  /// The strings' generation the page was last told the language of.
  uint32_t spokenFor = UINT32_MAX;
  std::unique_ptr<render::GlRenderer> renderer;
  std::unique_ptr<contrail::app::GameSession> session;
  WebInputSource* input = nullptr;
  WebApplicationBackend* app = nullptr;
  WebAudioBackend* audio = nullptr;
  std::unique_ptr<PageSounds> sounds;
  double lastMs = -1.0;
  // Why the game is away from the player: the page hidden, the window
  // without the focus, a phone held sideways (the page covers the game).
  bool hidden = false;
  bool blurred = false;
  bool covered = false;
  // Frames drawn since the game last lost the focus; a page that comes back
  // gives the game one frame without it first, so a game left while hidden
  // (no frames at all) still finds the pause popup open on return.
  int framesAway = 0;
  bool playedOnce = false;
  // The keyboard's own parts of the interface (the focus ring, the Controls
  // screen's button) wait for the first menu key: a finger has no use for them.
  contrail::MenuNavigator* navigator = nullptr;
  engine::SceneObject* controlsButton = nullptr;
  double pixelBound = kFirstPixelBound;
  std::array<double, kDensityWindow> intervals{};
  size_t intervalCount = 0;
  bool drewFirst = false;
  bool ended = false;
  int framesToCheck = kStoreCheckFrames;
  /// How long the last frames took to tick and draw, in ms (for the benchmarks).
  std::array<double, 120> frameMs{};
  size_t frameCount = 0;
  long long storedStamp = 0;
  // Watching a replay (a link's, a dropped file's): the watch plays it in a
  // session on a folder of its own, and the page's input reaches the watch
  // alone.
  std::string replayBytes;
  contrail::app::ParsedReplay replay;
  std::unique_ptr<engine::InputSource> watchInput;
  std::unique_ptr<contrail::app::ReplayWatch> watch;
  std::unique_ptr<contrail::app::InputWatchDriver> watchDriver;
};

// The watch's data folder, in the page's memory only: nothing of it reaches
// the player's store.
constexpr const char* kWatchFolder = "/watch";

long long StoredStamp(const std::string& dir) {
  long long stamp = 0;
  for (const char* name : kStoredFiles) {
    struct stat st {};
    if (::stat((dir + "/" + name).c_str(), &st) == 0)
      stamp = stamp * 31 + static_cast<long long>(st.st_mtime) * 1000003 + st.st_size;
  }
  return stamp;
}

void SaveStore() {
  EM_ASM({
    if (window.contrailSaveStore) window.contrailSaveStore();
  });
}

void CheckStore(WebGame& g, bool now) {
  if (!now && --g.framesToCheck > 0) return;
  g.framesToCheck = kStoreCheckFrames;
  const long long stamp = StoredStamp(g.commandLine.dataDir);
  if (stamp != g.storedStamp || now) {
    g.storedStamp = stamp;
    SaveStore();
  }
}

/// The canvas fills the page's safe area; it is drawn at the screen's own
/// density up to kMostDensity and within the pixel bound, and the game's
/// screen is letterboxed inside it.
void FitCanvas(WebGame& g) {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const double cssPixels = std::max(1.0, cssWidth * cssHeight);
  const double bounded = std::sqrt(std::max(g.pixelBound, cssPixels) / cssPixels);
  const double ratio = std::max(1.0, std::min({emscripten_get_device_pixel_ratio(), kMostDensity, bounded}));
  const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
  const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
  int current[2] = {0, 0};
  emscripten_get_canvas_element_size(kCanvas, &current[0], &current[1]);
  if (current[0] != width || current[1] != height) emscripten_set_canvas_element_size(kCanvas, width, height);
  g.viewport.Resize(
      {static_cast<float>(std::max(cssWidth, 1.0)), static_cast<float>(std::max(cssHeight, 1.0))},
      {static_cast<float>(width), static_cast<float>(height)});
}

/// Frames that run long, window after window, lower the density by itself:
/// a slow phone gives up sharpness before smoothness.
void WatchFrameLength(WebGame& g, double intervalMs) {
  g.intervals[g.intervalCount++] = intervalMs;
  if (g.intervalCount < g.intervals.size()) return;
  g.intervalCount = 0;
  std::array<double, kDensityWindow> sorted = g.intervals;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  if (sorted[sorted.size() / 2] <= kLongFrameMs) return;
  int width = 0, height = 0;
  emscripten_get_canvas_element_size(kCanvas, &width, &height);
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const double drawn = static_cast<double>(width) * height;
  if (drawn <= cssWidth * cssHeight * 1.01) return;  // at 1x already
  g.pixelBound = std::max(cssWidth * cssHeight, drawn * kBoundStep);
}

void End(WebGame& g) {
  g.ended = true;
  emscripten_cancel_main_loop();
  CheckStore(g, true);
  // A game that ends without the player's consent was declined, not left:
  // the page says why it cannot be played and offers the question again.
  const bool consented =
      contrail::GameDataRepository<contrail::GameModeEvent>::GetBool(contrail::GameModeEvent::IsPolicySigned);
  EM_ASM(
      {
        if (window.contrailGameEnded) window.contrailGameEnded($0 != 0);
      },
      consented ? 1 : 0);
}

/// The game lost the player: it stands still as a desktop window without
/// the focus does (a game in play opens its pause popup).
void LoseFocus(WebGame& g) {
  g.session->Runtime().GetApplication().SetFocused(false);
  g.framesAway = 0;
  g.input->ReleaseAll();
  g.audio->PauseAll();
  CheckStore(g, true);
}

/// Back with the player: a paused game stays paused until its countdown.
void GainFocus(WebGame& g) {
  g.session->Runtime().GetApplication().SetFocused(true);
  g.lastMs = -1.0;
  g.intervalCount = 0;
  g.audio->ResumeAll();
}

void UpdateAway(WebGame& g) {
  const bool away = g.hidden || g.blurred || g.covered;
  const bool focused = g.session->Runtime().GetApplication().HasFocus();
  if (away && focused) LoseFocus(g);
  // Focus comes back in Frame, once the game has seen it gone.
}

/// The first Play on a phone asks for the whole screen, held upright, where
/// the browser allows it (it may only be asked in answer to a touch, as here).
void WatchFirstPlay(WebGame& g) {
  if (g.playedOnce) return;
  const contrail::content::GameScene& scene = g.session->Scene();
  if (!scene.gameMode || !scene.gameMode->IsGameStarted) return;
  g.playedOnce = true;
  EM_ASM({
    if (window.contrailFirstPlay) window.contrailFirstPlay();
  });
}

/// The page's side of each frame (app/frame_steps.h): the canvas fitted to
/// the page, the clock's frame time and the shared renderer; the browser
/// shows what was drawn when the frame's callback returns.
class PageFrontEnd final : public contrail::app::FrontEnd {
 public:
  PageFrontEnd(WebGame& g, float seconds) : g_(g), seconds_(seconds) {}
  bool QuitAsked() const override { return g_.app->QuitAsked(); }
  float BeginFrame() override { return seconds_; }
  void ApplyScreenSize(engine::Runtime& rt) override {
    FitCanvas(g_);
    // A watched replay keeps the screen it was played on: its layout is part
    // of what the game did.
    if (!g_.watch) render::ApplyScreenSize(rt, g_.viewport);
  }
  void Render(engine::Runtime& rt) override { g_.renderer->RenderDrawn(rt.GetScene(), g_.viewport); }
  void PlaySounds(engine::Runtime& rt) override {
    if (g_.sounds) g_.sounds->Play(rt);
  }

 private:
  WebGame& g_;
  const float seconds_;
};

/// The first of the browser's languages (navigator.languages) the game
/// speaks; empty when it speaks none of them.
std::string PageLanguage() {
  char list[512] = {};
  EM_ASM(
      {
        const l = navigator.languages && navigator.languages.length ? navigator.languages
                                                                    : [navigator.language || ""];
        stringToUTF8(l.join(","), $0, $1);
      },
      list, sizeof list);
  std::string_view rest(list);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view tag = engine::MatchLanguage(rest.substr(0, comma));
    if (!tag.empty()) return std::string(tag);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return {};
}

void Frame(void* user) {
  WebGame& g = *static_cast<WebGame*>(user);
  if (g.ended) return;
  const engine::Strings& strings = g.session->Runtime().GetStrings();
  g.fonts.Update(strings.Language(), *g.renderer);
  if (g.spokenFor != strings.Generation()) {
    // The page's own screens (a phone held sideways, the consent declined)
    // speak the game's language.
    g.spokenFor = strings.Generation();
    EM_ASM({ window.contrailLanguage = UTF8ToString($0); }, std::string(strings.Language()).c_str());
  }
  const double nowMs = emscripten_get_now();
  const bool away = g.hidden || g.blurred || g.covered;
  engine::Application& app = g.session->Runtime().GetApplication();
  if (!away && !app.HasFocus() && g.framesAway > 0) GainFocus(g);
  const double intervalMs = g.lastMs < 0 ? -1.0 : nowMs - g.lastMs;
  const double seconds = intervalMs < 0 ? 1.0 / 60.0 : std::min(intervalMs / 1000.0, kLongestFrame);
  g.lastMs = nowMs;
  if (intervalMs > 0 && app.HasFocus() && g.session->Scene().gameMode &&
      g.session->Scene().gameMode->IsGameStarted)
    WatchFrameLength(g, intervalMs);

  PageFrontEnd page(g, static_cast<float>(seconds));
  const bool goesOn = contrail::app::RunFrame(*g.session, page, g.watchDriver.get());
  g.frameMs[g.frameCount++ % g.frameMs.size()] = emscripten_get_now() - nowMs;
  if (!g.drewFirst) {
    g.drewFirst = true;
    EM_ASM({
      if (window.contrailFirstFrame) window.contrailFirstFrame();
    });
  }
  if (g.watch && g.watch->TakeShareRequest()) {
    // The page's own address leads back here: it makes the link, and shares
    // it through the system's sheet or the clipboard.
    EM_ASM(
        {
          if (window.contrailShareReplay) window.contrailShareReplay(HEAPU8.slice($0, $0 + $1));
        },
        g.replayBytes.data(), g.replayBytes.size());
    g.watch->Note("watch.link_copied");
  }
  if (app.TakeWatchRequest()) {
    std::vector<uint8_t> given = app.TakeWatchReplay();
    if (given.empty()) {
      // The last game's own Watch is not the page's to show: the request stays.
      app.AskToWatchLastGame();
    } else {
      // Another player's run, on the page's watch screen: its link.
      EM_ASM(
          {
            if (window.contrailWatchReplay) window.contrailWatchReplay(HEAPU8.slice($0, $0 + $1));
          },
          given.data(), given.size());
    }
  }
  if (!app.HasFocus()) ++g.framesAway;
  WatchFirstPlay(g);
  if (g.controlsButton && g.navigator && g.navigator->KeysUsed()) {
    g.controlsButton->SetActive(true);
    g.controlsButton = nullptr;
  }
  CheckStore(g, false);
  if (!goesOn) End(g);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  WebGame& g = *static_cast<WebGame*>(user);
  g.hidden = e->hidden != 0;
  UpdateAway(g);
  return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* user) {
  WebGame& g = *static_cast<WebGame*>(user);
  g.blurred = type == EMSCRIPTEN_EVENT_BLUR;
  UpdateAway(g);
  return EM_FALSE;
}

// The running game, for the page's calls into it.
WebGame* running = nullptr;

int Start(const contrail::app::CommandLine& cl) {
  // The game lives as long as the page.
  auto* g = new WebGame;
  running = g;
  g->commandLine = cl;
  const bool watching = !cl.replay.empty();
  if (watching) {
    std::string& bytes = g->replayBytes;
    std::string error;
    if (!contrail::app::ReadReplayFile(cl.replay, bytes, error)) {
      std::cerr << "contrail: " << error << "\n";
      return 2;
    }
    if (!contrail::app::ParseReplay(bytes, g->replay, error)) {
      std::cerr << "contrail: " << cl.replay << ": " << error << "\n";
      return 2;
    }
    ::mkdir(kWatchFolder, 0700);
    std::ofstream(std::string(kWatchFolder) + "/prefs.json") << contrail::app::kWatchFolderPrefs;
    g->commandLine.dataDir = kWatchFolder;
    g->commandLine.recordReplays = false;
  }

  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  g->context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (g->context <= 0) {
    std::cerr << "contrail: this browser cannot draw the game (no WebGL 2)\n";
    EM_ASM({
      if (window.contrailNoWebGL) window.contrailNoWebGL();
    });
    return 1;
  }
  emscripten_webgl_make_context_current(g->context);
  FitCanvas(*g);

  g->renderer = std::make_unique<render::GlRenderer>(g->fonts.For("en"));
  web::UseFetchTransport();
  g->session = std::make_unique<contrail::app::GameSession>(g->commandLine, [&](engine::Runtime& rt) {
    auto source = std::make_unique<WebInputSource>(g->viewport, kCanvas);
    g->input = source.get();
    if (watching)
      g->watchInput = std::move(source);
    else
      rt.GetInput().SetSource(std::move(source));
    auto sound = std::make_unique<WebAudioBackend>();
    g->audio = sound.get();
    rt.SetAudioBackend(std::move(sound));
    auto platform = std::make_unique<WebApplicationBackend>();
    g->app = platform.get();
    rt.GetApplication().SetBackend(std::move(platform));
    render::ApplyScreenSize(rt, g->viewport);
  });
  contrail::content::GameScene& scene = g->session->Scene();
  g->sounds = std::make_unique<PageSounds>(scene, *g->audio);
  contrail::SpeakStartLanguage(g->session->Runtime(), PageLanguage());
  if (watching) {
    std::string error;
    if (!contrail::app::ReplayFitsThisGame(g->replay.Header(), g->session->DesignerData(), error)) {
      std::cerr << "contrail: " << cl.replay << ": " << error << "\n";
      return 2;
    }
    g->watch = std::make_unique<contrail::app::ReplayWatch>(*g->session, g->replay);
    if (!g->watch->Start(error)) {
      std::cerr << "contrail: " << cl.replay << ": " << error << "\n";
      return 2;
    }
    g->watchDriver = std::make_unique<contrail::app::InputWatchDriver>(*g->watch, *g->watchInput,
                                                                       g->session->Runtime().GetInput());
  }
  g->input->SetSteeringAreas(scene.leftArea, scene.rightArea);
  // Real presses wait for a popup to be drawn.
  g->session->Runtime().GetInput().pressGuard = [r = g->renderer.get()](const engine::SceneObject& o) {
    return r->Pressable(o);
  };
  if (scene.adNetwork) scene.adNetwork->SetVideoLength(kTestAdvertSeconds);
  if (scene.firstRunHint && !watching) scene.firstRunHint->forPlayer = true;
  g->storedStamp = StoredStamp(cl.dataDir);
  for (engine::Behaviour* b : g->session->Runtime().GetScene().Behaviours())
    if (auto* nav = dynamic_cast<contrail::MenuNavigator*>(b)) g->navigator = nav;
  if (g->navigator) {
    g->navigator->hiddenUntilKey = true;
    g->controlsButton = g->session->Runtime().GetScene().Find("ControlsButton");
    if (g->controlsButton) g->controlsButton->SetActive(false);
  }

  emscripten_set_visibilitychange_callback(g, EM_FALSE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g, EM_FALSE, OnFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g, EM_FALSE, OnFocus);
  emscripten_set_main_loop_arg(Frame, g, 0, EM_FALSE);
  return 0;
}

}  // namespace

/// The page asks for a `state` trace line (with trace=console): what the
/// game shows now, for whoever drives the page.
extern "C" EMSCRIPTEN_KEEPALIVE void contrail_web_state() {
  if (running && running->session) running->session->WriteState();
}

/// The page's Back (its own history entry was left): the game's Back.
extern "C" EMSCRIPTEN_KEEPALIVE void contrail_web_back() {
  if (running && running->input && !running->ended) running->input->PressBack();
}

/// The page covers the game (a phone held sideways) or uncovers it.
extern "C" EMSCRIPTEN_KEEPALIVE void contrail_web_cover(int covered) {
  if (!running || !running->session || running->ended) return;
  running->covered = covered != 0;
  UpdateAway(*running);
}

/// Where the object named by window.contrailRectName is drawn now, in the
/// canvas's CSS pixels (origin top left), as window.contrailRect ([x, y,
/// width, height]; null when it is not shown): for whoever measures the
/// page's layout.
extern "C" EMSCRIPTEN_KEEPALIVE void contrail_web_rect() {
  char name[128] = {};
  EM_ASM({ stringToUTF8(String(window.contrailRectName || ""), $0, $1); }, name, sizeof name);
  const engine::SceneObject* object =
      running && running->session ? running->session->Runtime().GetScene().Find(name) : nullptr;
  const engine::RectTransform* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect || !object->ActiveInHierarchy()) {
    EM_ASM({ window.contrailRect = null; });
    return;
  }
  const engine::Rect r = rect->ScreenRect();
  const render::GameViewport& v = running->viewport;
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const double perCss = v.DrawableSize().x / std::max(1.0, cssWidth);
  const double left = (v.Screen().x + r.x) / perCss;
  const double top = (v.DrawableSize().y - (v.Screen().y + r.y + r.height)) / perCss;
  EM_ASM({ window.contrailRect = Array.of($0, $1, $2, $3); }, left, top, r.width / perCss, r.height / perCss);
}

/// The drawing buffer's density now (the page's pixels per CSS pixel).
extern "C" EMSCRIPTEN_KEEPALIVE double contrail_web_density() {
  if (!running) return 0.0;
  int width = 0, height = 0;
  emscripten_get_canvas_element_size(kCanvas, &width, &height);
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  return cssWidth > 0 ? width / cssWidth : 0.0;
}

/// The median time of the last frames' ticks and drawing calls, in ms (the
/// browser's drawing of them, in its GPU process, comes on top).
extern "C" EMSCRIPTEN_KEEPALIVE double contrail_web_frame_ms() {
  if (!running || running->frameCount == 0) return 0.0;
  const size_t n = std::min(running->frameCount, running->frameMs.size());
  std::array<double, 120> sorted = running->frameMs;
  std::sort(sorted.begin(), sorted.begin() + n);
  return sorted[n / 2];
}

int RunWeb(const contrail::app::CommandLine& commandLine) {
  return contrail::app::ReportingErrors([&] { return Start(commandLine); });
}

}  // namespace web
