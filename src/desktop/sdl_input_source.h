// SPDX-License-Identifier: MIT
#pragma once
/// The desktop's input: SDL's touches, mouse, keyboard and game controllers
/// turned into the engine's touches and keys, the steering areas and the
/// on-screen joystick.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/desktop_controls.h"
#include "engine/input.h"
#include "render/finger_queue.h"
#include "render/game_viewport.h"

namespace engine {
class PressArea;
class Joystick;
class Scene;
}  // namespace engine

namespace desktop {

/// The window feeds it every SDL event with HandleEvent; the engine polls it
/// at the start of each frame. The mouse is finger 0 and touch fingers get
/// ids from 1. Many moves of one finger between two frames arrive as one.
/// The widgets it drives (steering areas, joystick) belong to the scene and
/// must outlive it, or be cleared with null first.
class SdlInputSource final : public engine::InputSource {
 public:
  explicit SdlInputSource(const render::GameViewport& viewport);
  ~SdlInputSource() override;
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  /// The areas the steering keys and buttons press, as a finger would.
  void SetSteeringAreas(engine::PressArea* left, engine::PressArea* right);
  /// The joystick the controller's left stick moves.
  void SetJoystick(engine::Joystick* joystick) { joystick_ = joystick; }
  /// The button that a controller's Start clicks when it is visible.
  void SetPlayButton(const engine::Scene* scene, std::string name);
  /// The table of controls to follow (the runtime's); null: the defaults.
  void SetBindings(const engine::ControlBindings* bindings) { bindings_ = bindings; }
  /// Stick deflection (0 … 1) below which the stick counts as centred.
  float stickDeadZone = 0.25f;

  void HandleEvent(const SDL_Event& event);
  /// Lets go of everything held: fingers are cancelled, keys and steering
  /// areas released, the joystick centred (the window lost its focus).
  void ReleaseAll();

  /// What a script injects, seen by the next frame as if it came from SDL.
  void QueueTouch(const engine::Touch& touch);
  void PressKey(engine::Key key) { queue_.PressKey(key); }

  void Poll(engine::InputFrame& frame) override;

  /// The steering area a control presses now (tests).
  bool SteeringHeld(SteeringHolds::Side side) const { return holds_.Held(side); }

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
  };

  void Key(SDL_Keycode key, bool down, bool repeat);
  void Steer(SteeringHolds::Side side, int source, bool down);
  void Button(SDL_GameControllerButton button, bool down, SDL_JoystickID pad);
  void Stick(SDL_JoystickID pad, int axis, int16_t value);
  /// An axis's amount (0 … 1 toward `side`) holds or lets go of that side.
  void SteerByAxis(SteeringHolds::Side side, int source, float amount);
  void Press(engine::Key key, bool down);
  const engine::ControlBindings& Bindings() const { return bindings_ ? *bindings_ : defaultBindings_; }
  void Finger(int id, engine::TouchPhase phase, engine::Vec2 position);
  int FingerId(SDL_FingerID sdlFinger, bool create);
  void AddPad(int deviceIndex);
  void RemovePad(SDL_JoystickID id);

  const render::GameViewport& viewport_;
  engine::HeadlessInputSource queue_;
  render::FingerQueue fingers_;
  std::vector<std::pair<SDL_FingerID, int>> sdlFingers_;
  int nextFinger_ = 1;
  bool mouseDown_ = false;

  SteeringHolds holds_;
  engine::PressArea* areas_[2] = {nullptr, nullptr};
  bool areaPressed_[2] = {false, false};
  engine::Joystick* joystick_ = nullptr;
  bool stickSteering_ = false;
  engine::Vec2 stick_{0.0f};
  const engine::Scene* scene_ = nullptr;
  std::string playButton_;
  const engine::ControlBindings* bindings_ = nullptr;
  engine::ControlBindings defaultBindings_;
  std::string rawKeyDown_;
  std::string rawButtonDown_;
  /// The stick's last menu direction (0 none, else the key), so a held stick
  /// moves the focus once.
  int stickMenuKey_ = -1;
  std::vector<Pad> pads_;
  /// The axes holding a side now, by source.
  std::vector<int> axisHolds_;
};

}  // namespace desktop
