// SPDX-License-Identifier: MIT
#pragma once
/// The game's sound through the page's Web Audio (web/page.js keeps the
/// audio context, started by the player's first touch, click or key as
/// browsers require). Without Web Audio the game plays on in silence.

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio.h"

namespace web {

class WebAudioBackend final : public engine::AudioBackend {
 public:
  void Play(engine::AudioSource& source) override;
  void Stop(engine::AudioSource& source) override;
  void PlayOneShot(engine::AudioSource& source, const engine::AudioClip& clip, float volumeScale) override;
  void SourceChanged(engine::AudioSource& source) override;
  void SourceDestroyed(engine::AudioSource& source) override;

  /// Everything holds while the page is hidden, and carries on after.
  void PauseAll();
  void ResumeAll();
  /// The game is held (its pause, its countdown): its sound fades out and
  /// waits, and fades back in when it goes on.
  void SetGameHeld(bool held);
  /// The plane's engine and how hard it turns (0 … 1): its pitch rises by up
  /// to 4 % and it grows brighter in a turn, with a shimmer that never repeats.
  void SetEngine(const engine::AudioSource* engine, float steer);

 private:
  /// The page's number for the clip's samples, sent to it the first time.
  int ClipId(const engine::AudioClip& clip);
  int SourceId(const engine::AudioSource& source);

  std::unordered_map<std::string, int> clips_;
  std::unordered_map<const engine::AudioSource*, int> sources_;
  int nextId_ = 1;
  bool held_ = false;
  const engine::AudioSource* engine_ = nullptr;
  float engineSteer_ = -1.0f;
};

}  // namespace web
