#pragma once
// Placeholder: audio clips, sources and the backend that plays them.
namespace engine {
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
};
class HeadlessAudioBackend : public AudioBackend {};
}  // namespace engine
