// SPDX-License-Identifier: MIT
#pragma once
/// Touches, keys and the screen size as the current frame sees them, taken
/// from an input source once at the start of every frame.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/control_bindings.h"
#include "engine/math.h"

namespace engine {

class SceneObject;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen: position in screen pixels, origin bottom left.
struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.0f};
};

enum class Key { Back, S, Left, Right, A, D, F11, Space, Enter, Pause, Up, Down, Count };
inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

/// Lower-case key name ("back", "s", "left", …).
const char* KeyName(Key key);
/// The key named `name` (case-insensitive); false when there is none.
bool ParseKey(std::string_view name, Key& key);
/// The phase named `name` ("began", "moved", "stationary", "ended",
/// "canceled"); false when there is none.
bool ParseTouchPhase(std::string_view name, TouchPhase& phase);

/// What one frame of input holds; an input source fills it.
struct InputFrame {
  /// Touches of this frame, in the platform's order.
  std::vector<Touch> touches;
  /// Keys held at the start of the frame.
  std::array<bool, kKeyCount> held{};
  /// Keys that went down since the previous frame.
  std::array<bool, kKeyCount> down{};
  /// The platform's name of the last keyboard key and of the last controller
  /// button that went down since the previous frame, any key at all (for
  /// choosing a new key for a control); empty when none.
  std::string rawKeyDown;
  std::string rawButtonDown;
};

/// Where touches and keys come from (the desktop window, or a driver).
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Fills `frame` for the frame that begins now. The touches and the
  /// went-down flags arrive cleared; held flags keep the previous frame's.
  virtual void Poll(InputFrame& frame) = 0;
};

/// A source driven by code (tests, scripts, the autopilot). What is queued is
/// seen by the next frame. A finger that began stays on the screen, reported
/// as Stationary at its last position, until it ends or is cancelled; each
/// finger changes once per frame, so a second change queued for the same
/// finger waits for the frame after.
class HeadlessInputSource final : public InputSource {
 public:
  void QueueTouch(const Touch& touch) { queued_.push_back(touch); }
  /// The key goes down in the next frame (and is up again in the one after,
  /// unless it is also held).
  void PressKey(Key key) { pressed_[static_cast<size_t>(key)] = true; }
  void SetKeyHeld(Key key, bool held) { held_[static_cast<size_t>(key)] = held; }
  /// Fingers on the screen now (began and not yet ended).
  const std::vector<Touch>& Fingers() const { return fingers_; }

  void Poll(InputFrame& frame) override;

 private:
  std::vector<Touch> queued_;
  std::vector<Touch> pending_;
  std::vector<Touch> deferred_;
  std::vector<Touch> fingers_;
  std::vector<int> changed_;
  std::array<bool, kKeyCount> pressed_{};
  std::array<bool, kKeyCount> held_{};
};

/// Owned by the runtime; read through Runtime::Get().GetInput().
class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  /// Takes this frame's input from the source (Scene::Tick calls it first).
  void BeginFrame();

  int TouchCount() const { return static_cast<int>(frame_.touches.size()); }
  /// Touch `index` of this frame; an index out of range gives a cancelled
  /// touch with finger id -1.
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& Touches() const { return frame_.touches; }

  /// True in the one frame in which the key went down.
  bool GetKeyDown(Key key) const { return frame_.down[static_cast<size_t>(key)]; }
  /// True while the key is held (also in the frame it went down).
  bool GetKey(Key key) const {
    const size_t k = static_cast<size_t>(key);
    return frame_.held[k] || frame_.down[k];
  }

  /// See InputFrame::rawKeyDown.
  const std::string& RawKeyDown() const { return frame_.rawKeyDown; }
  const std::string& RawButtonDown() const { return frame_.rawButtonDown; }

  /// What the keys and buttons do; the desktop's input reads it on every
  /// press, the controls screen changes it.
  ControlBindings& Bindings() { return bindings_; }
  const ControlBindings& Bindings() const { return bindings_; }

  /// Whether a real press may begin on a widget: the front end that draws
  /// answers (a popup still coming up takes none). Unset, every press may.
  std::function<bool(const SceneObject&)> pressGuard;
  bool MayPress(const SceneObject& widget) const { return !pressGuard || pressGuard(widget); }

  /// Presses the guard turned away in this frame that did nothing else: a
  /// finger that began on a popup still coming up (the whole touch presses
  /// nothing), or Enter/Space on its focused button. A replay leaves them
  /// out, since its re-simulation has no guard and would press with them.
  void NoteGuardedTouch(int fingerId) {
    if (guardedTouches_ < guardedFingers_.size()) guardedFingers_[guardedTouches_++] = fingerId;
  }
  void NoteGuardedKeys() { guardedKeys_ = true; }
  bool GuardedTouch(int fingerId) const {
    for (size_t i = 0; i < guardedTouches_; ++i)
      if (guardedFingers_[i] == fingerId) return true;
    return false;
  }
  bool GuardedKeys() const { return guardedKeys_; }

  /// Screen size in pixels (540 x 960 until the platform says otherwise).
  float ScreenWidth() const { return screenWidth_; }
  float ScreenHeight() const { return screenHeight_; }
  Vec2 ScreenSize() const { return {screenWidth_, screenHeight_}; }
  /// Sizes of zero or less are ignored.
  void SetScreenSize(float width, float height);

  /// Replaces the source (the desktop installs its own); null restores a
  /// fresh headless source.
  void SetSource(std::unique_ptr<InputSource> source);
  InputSource& Source() const { return *source_; }
  /// The source when it is the headless one, else null.
  HeadlessInputSource* Headless() const { return headless_; }

 private:
  std::unique_ptr<InputSource> source_;
  HeadlessInputSource* headless_ = nullptr;
  InputFrame frame_;
  ControlBindings bindings_;
  float screenWidth_ = 540.0f;
  float screenHeight_ = 960.0f;
  std::array<int, 8> guardedFingers_{};
  size_t guardedTouches_ = 0;
  bool guardedKeys_ = false;
};

}  // namespace engine
