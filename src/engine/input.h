#pragma once
// Placeholder: touches, keys and the screen, fed by an input source.
namespace engine {
class Input {
 public:
  void BeginFrame() {}
};
}  // namespace engine
