#pragma once
// Placeholder: open a URL, quit, vibrate, capture the screen, target frame rate.
namespace engine {
class Application {};
}  // namespace engine
