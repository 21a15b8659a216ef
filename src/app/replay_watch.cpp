// SPDX-License-Identifier: MIT
#include "app/replay_watch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/gui.h"
#include "engine/runtime.h"
#include "engine/strings.h"
#include "sdk/platform.h"

namespace contrail::app {

namespace {

/// m:ss of `ticks` of 1/60 s.
void AppendClock(std::string& out, uint32_t ticks) {
  // Whole seconds only, the rest is dropped: 3725 ticks give 62 s, written as 1:02.
  const uint32_t seconds = ticks / 60;
  char text[24];
  std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
  out += text;
}

// The overlay's band over the bottom of a 540 x 960 screen.
constexpr float kBandHeight = 140.0f;

bool Down(const engine::InputFrame& f, engine::Key k) { return f.down[static_cast<size_t>(k)]; }

}  // namespace

ReplayWatch::ReplayWatch(GameSession& session, const ParsedReplay& replay)
    : session_(session), feeder_(session, replay), plain_(engine::MakeSprite("watch-bar")) {
  // DrawOverlay clears and refills this string on each draw; clear() keeps the capacity, so the
  // two clocks fit without allocating.
  label_.reserve(96);
}

std::string Base64Url(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  uint32_t bits = 0;
  int count = 0;
  for (const char ch : bytes) {
    // Older bits may fall off the top, since only the low `count` bits are still wanted: at most 4
    // left over plus these 8.
    bits = (bits << 8) | static_cast<uint8_t>(ch);
    count += 8;
    while (count >= 6) {
      count -= 6;
      out += kDigits[(bits >> count) & 63];
    }
  }
  // One trailing byte leaves 2 bits and two leave 4; zeros on the right fill the last digit. The
  // single byte 0xFF gives 63, then 3 << 4 = 48: "_w".
  if (count > 0) out += kDigits[(bits << (6 - count)) & 63];
  return out;
}

WatchControls ReplayWatch::ControlsFrom(const engine::InputFrame& frame, float screenWidth,
                                        float screenHeight) {
  using engine::Key;
  WatchControls c;
  c.togglePause = Down(frame, Key::Space) || Down(frame, Key::Enter) || Down(frame, Key::Pause);
  c.faster = Down(frame, Key::Up);
  c.slower = Down(frame, Key::Down);
  c.back = Down(frame, Key::Left) || Down(frame, Key::A);
  c.ahead = Down(frame, Key::Right) || Down(frame, Key::D);
  // Has to be set before share, which ignores the raw y button on a frame that also asks to leave.
  c.leave = Down(frame, Key::Back);
  // A controller's Y shares: the pad's other buttons already pause, seek and
  // leave, and Y is free on every layout's defaults.
  c.share = Down(frame, Key::S) || (frame.rawButtonDown == "y" && !c.leave);
  // The same scale as DrawOverlay uses, so the tap area matches the drawn band: 280 px on a 1080 x
  // 1920 screen.
  const float band = kBandHeight * std::min(screenWidth / 540.0f, screenHeight / 960.0f);
  for (const engine::Touch& t : frame.touches) {
    // Only the start of a touch counts, so a held or dragged finger acts once.
    if (t.phase != engine::TouchPhase::Began) continue;
    // y grows upwards. The top and bottom bands are tested before the thirds, so a tap in a corner
    // leaves or shares and does not seek.
    if (t.position.y > screenHeight * 0.88f)
      c.leave = true;
    else if (t.position.y < band)
      c.share = true;
    else if (t.position.x < screenWidth / 3.0f)
      c.back = true;
    else if (t.position.x > screenWidth * 2.0f / 3.0f)
      c.ahead = true;
    else
      c.togglePause = true;
  }
  return c;
}

void ReplayWatch::Control(const WatchControls& c) {
  if (c.leave) left_ = true;
  if (c.share) shareAsked_ = true;
  if (c.togglePause) paused_ = !paused_;
  // Doubling and halving within 1 to 4 keeps the speed at 1, 2 or 4.
  if (c.faster) speed_ = std::min(speed_ * 2, 4);
  if (c.slower) speed_ = std::max(speed_ / 2, 1);
  const uint32_t step = static_cast<uint32_t>(kSeekSeconds * 60.0f);
  // Compared before subtracting because ticks are unsigned: at tick 200, stepping back 600 would
  // wrap to a huge number instead of stopping at 0. SeekTo clamps the other end.
  if (c.back) SeekTo(TicksDone() > step ? TicksDone() - step : 0);
  if (c.ahead) SeekTo(TicksDone() + step);
}

bool InputWatchDriver::BeforeTick() {
  // frame_ is reused, so the last frame's touches and presses are dropped before the poll; left
  // in, one press could act twice.
  frame_.touches.clear();
  frame_.down.fill(false);
  input_.Poll(frame_);
  watch_.Control(ReplayWatch::ControlsFrom(frame_, screen_.ScreenWidth(), screen_.ScreenHeight()));
  // Asked after Control, so a request to leave ends the watch in this same frame.
  return watch_.BeforeTick();
}

void ReplayWatch::SeekTo(uint32_t tick) {
  const auto start = std::chrono::steady_clock::now();
  tick = std::min(tick, TicksInAll());
  // The feeder only steps forwards, so an earlier tick means running again from the start: from
  // 1500 back to 900 replays 900 ticks, while 1500 to 2100 runs just 600. A finished game restarts
  // whatever the target.
  if (tick < TicksDone() || feeder_.Over()) feeder_.Restart();
  while (TicksDone() < tick && feeder_.Step()) {
  }
  lastSeekMillis_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void ReplayWatch::Tick(float seconds) {
  // A replay is no place for an advert, and the band below is where the
  // banner would sit. Asked every frame: a banner still loading when the
  // watch began would otherwise come up once it has loaded.
  if (sdk::AdNetwork* ads = sdk::Platform::Ads()) ads->HideBanner();
  // `seconds` only tells whether time moves; its size is not used. Each call plays speed_ recorded
  // ticks, fewer if Step reports the end.
  if (!paused_ && seconds > 0.0f)
    for (int i = 0; i < speed_ && feeder_.Step(); ++i) {
    }
  DrawOverlay();
}

void ReplayWatch::DrawOverlay() {
  const engine::Input& input = session_.Runtime().GetInput();
  const float w = input.ScreenWidth(), h = input.ScreenHeight();
  const float unit = std::min(w / 540.0f, h / 960.0f);
  // A band over the bottom of the view: the time and the speed, the bar, the
  // keys.
  const float band = kBandHeight * unit;
  const float margin = 24.0f * unit;
  const float barW = w - 2.0f * margin;
  engine::Gui::DrawTexture({0.0f, 0.0f, w, band}, *plain_, engine::ScaleMode::StretchToFill, true,
                           engine::Vec4(0.05f, 0.07f, 0.1f, 0.9f));
  const engine::Rect row{margin, band - 52.0f * unit, barW, 40.0f * unit};
  label_.clear();
  AppendClock(label_, TicksDone());
  label_ += " / ";
  AppendClock(label_, TicksInAll());
  engine::Gui::Label(row, label_, 28.0f * unit, engine::Vec4(1.0f), engine::TextAlignment::MiddleLeft);
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  // The end is tested first within, so a replay that is both over and paused shows the end text.
  if (feeder_.Over() || paused_) {
    state_.assign(strings.Get(feeder_.Over() ? "watch.end" : "watch.paused"));
  } else {
    const char digit[2] = {static_cast<char>('0' + std::clamp(speed_, 0, 9)), '\0'};
    strings.Format(state_, "watch.speed", {{"speed", digit}});
  }
  engine::Gui::Label(row, state_, 28.0f * unit, engine::Vec4(1.0f, 0.82f, 0.2f, 1.0f),
                     engine::TextAlignment::MiddleRight);
  // Counted in draws, and lowered before the test below: a count of 150 shows the note 149 times.
  // The draw that reaches 0 already puts the usual line back, so Still() can then report a screen
  // that is up to date.
  if (noteFrames_ > 0) --noteFrames_;
  engine::Gui::Label({0.0f, row.y + 36.0f * unit, w, 36.0f * unit},
                     strings.Get(noteFrames_ > 0 ? note_ : "watch.replay"), 24.0f * unit,
                     engine::Vec4(1.0f, 1.0f, 1.0f, 0.7f), engine::TextAlignment::MiddleCenter);
  const float barY = band - 74.0f * unit;
  // A replay without ticks counts as complete, which avoids dividing by zero.
  const float done = TicksInAll() ? static_cast<float>(TicksDone()) / static_cast<float>(TicksInAll()) : 1.0f;
  engine::Gui::DrawTexture({margin, barY, barW, 12.0f * unit}, *plain_, engine::ScaleMode::StretchToFill,
                           true, engine::Vec4(1.0f, 1.0f, 1.0f, 0.25f));
  engine::Gui::DrawTexture({margin, barY, barW * done, 12.0f * unit}, *plain_,
                           engine::ScaleMode::StretchToFill, true, engine::Vec4(1.0f, 0.82f, 0.2f, 1.0f));
  engine::Gui::Label({0.0f, 14.0f * unit, w, 36.0f * unit}, strings.Get("watch.keys"), 16.0f * unit,
                     engine::Vec4(1.0f, 1.0f, 1.0f, 0.8f), engine::TextAlignment::MiddleCenter);
}

}  // namespace contrail::app
