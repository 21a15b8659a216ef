// SPDX-License-Identifier: MIT
#pragma once
/// Which per-frame hooks a behaviour's class overrides, worked out from its
/// type at compile time where the class is added to an object
/// (SceneObject::AddComponent), so that the scene's hook loops pass over
/// behaviours whose hook is still Behaviour's empty one. Clones copy the
/// answer with the rest of the behaviour.

#include <cstdint>
#include <type_traits>

namespace engine {

class Behaviour;

namespace detail {

/// The per-frame hooks as bits of a behaviour's hook set.
inline constexpr uint8_t kPhysicsStepHook = 1;
inline constexpr uint8_t kFrameHook = 2;
inline constexpr uint8_t kGuiHook = 4;
inline constexpr uint8_t kAllHooks = kPhysicsStepHook | kFrameHook | kGuiHook;
/// Not a hook: the class only keeps what is drawn or heard up to date
/// (`static constexpr bool kPresentationOnly = true;`), so a scene that shows
/// and plays nothing never calls its per-frame hooks.
inline constexpr uint8_t kPresentationOnly = 8;

/// A friend of Behaviour, so that it may name the protected hooks.
struct HookProbe {
  /// The hooks `T` overrides. `&T::OnFrame` is a pointer to a member of
  /// Behaviour only when no class between Behaviour and T declares OnFrame;
  /// any other answer (a member of a derived class, or a name that cannot be
  /// taken here because T declares it private) counts as overridden. So a
  /// hook may be called in vain (an overload that hides the hook), but never
  /// skipped. T need not be a behaviour: the answer is then unused.
  template <class T>
  static constexpr uint8_t OverriddenBy() {
    using BaseHook = void (Behaviour::*)();
    uint8_t hooks = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnPhysicsStep), BaseHook>; })
      hooks |= kPhysicsStepHook;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnFrame), BaseHook>; })
      hooks |= kFrameHook;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnGui), BaseHook>; }) hooks |= kGuiHook;
    if constexpr (requires { requires T::kPresentationOnly; }) hooks |= kPresentationOnly;
    return hooks;
  }
};

}  // namespace detail
}  // namespace engine
