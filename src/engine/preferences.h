#pragma once
// Placeholder: the preferences store (ints, floats, texts by key, saved to a file).
#include <string>
namespace engine {
class Preferences {
 public:
  void Open(const std::string&) {}
  void SaveIfDirty() {}
};
}  // namespace engine
