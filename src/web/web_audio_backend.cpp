// SPDX-License-Identifier: MIT
#include "web/web_audio_backend.h"

#include <emscripten.h>

#include <cmath>

#include "engine/audio_source.h"

namespace web {

namespace {

// The page's side (web/page.js, window.contrailAudio); each call does nothing
// where the page has no audio.
// JavaScript, which clang-format would take for C++ (it splits `!==`).
// clang-format off
EM_JS(void, WebAudioClip, (int id, const float* samples, int count, int rate), {
  if (window.contrailAudio)
    window.contrailAudio.clip(id, HEAPF32.subarray(samples >> 2, (samples >> 2) + count), rate);
});
EM_JS(void, WebAudioPlay, (int source, int clip, float volume, float pitch, int loop), {
  if (window.contrailAudio) window.contrailAudio.play(source, clip, volume, pitch, loop !== 0);
});
EM_JS(void, WebAudioSet, (int source, float volume, float pitch, int loop), {
  if (window.contrailAudio) window.contrailAudio.set(source, volume, pitch, loop !== 0);
});
EM_JS(void, WebAudioStop, (int source), {
  if (window.contrailAudio) window.contrailAudio.stop(source);
});
EM_JS(void, WebAudioSuspend, (int suspend), {
  if (window.contrailAudio) window.contrailAudio.suspend(suspend !== 0);
});
EM_JS(void, WebAudioEngine, (int source, float steer), {
  if (window.contrailAudio) window.contrailAudio.engine(source, steer);
});
EM_JS(void, WebAudioHold, (int hold), {
  if (window.contrailAudio) window.contrailAudio.hold(hold !== 0);
});
// clang-format on

float Heard(const engine::AudioSource& s, float scale = 1.0f) { return s.Mute() ? 0.0f : s.Volume() * scale; }

}  // namespace

int WebAudioBackend::ClipId(const engine::AudioClip& clip) {
  // Clips alike in name, sample count and rate share one number; the key looks like
  // "coin#4410@44100".
  const std::string key =
      clip.name + "#" + std::to_string(clip.samples.size()) + "@" + std::to_string(clip.sampleRate);
  auto it = clips_.find(key);
  if (it != clips_.end()) return it->second;
  const int id = nextId_++;
  clips_.emplace(key, id);
  // A clip without samples or a rate still gets its number, but nothing is sent for it.
  if (!clip.samples.empty() && clip.sampleRate > 0) {
    const std::vector<float> samples = clip.Floats();  // Web Audio's buffers hold floats
    // The page receives a view into this vector's memory, which is freed after the block, so it
    // must copy the samples during the call.
    WebAudioClip(id, samples.data(), static_cast<int>(samples.size()), clip.sampleRate);
  }
  return id;
}

int WebAudioBackend::SourceId(const engine::AudioSource& source) {
  // The 0 is a placeholder for a new source and is replaced at once; a known source keeps its
  // number.
  auto [it, added] = sources_.emplace(&source, 0);
  if (added) it->second = nextId_++;
  return it->second;
}

void WebAudioBackend::Play(engine::AudioSource& source) {
  if (!source.Clip()) return;
  // A new voice: the engine's turn and second rotor are given to it afresh.
  if (&source == engine_) engineSteer_ = -1.0f;
  WebAudioPlay(SourceId(source), ClipId(*source.Clip()), Heard(source), source.Pitch(), source.Loop());
}

void WebAudioBackend::Stop(engine::AudioSource& source) {
  auto it = sources_.find(&source);
  if (it != sources_.end()) WebAudioStop(it->second);
}

void WebAudioBackend::PlayOneShot(engine::AudioSource& source, const engine::AudioClip& clip,
                                  float volumeScale) {
  // A one-shot has a voice of its own (number 0: none to change later).
  WebAudioPlay(0, ClipId(clip), Heard(source, volumeScale), source.Pitch(), 0);
}

void WebAudioBackend::SourceChanged(engine::AudioSource& source) {
  auto it = sources_.find(&source);
  // Skipping a source not yet played loses nothing, as Play reads the current volume, pitch and
  // loop itself.
  if (it != sources_.end()) WebAudioSet(it->second, Heard(source), source.Pitch(), source.Loop());
}

void WebAudioBackend::SourceDestroyed(engine::AudioSource& source) {
  auto it = sources_.find(&source);
  if (it == sources_.end()) return;
  WebAudioStop(it->second);
  // A later source may be created at the same address and must not inherit this number.
  sources_.erase(it);
}

void WebAudioBackend::PauseAll() { WebAudioSuspend(1); }
void WebAudioBackend::ResumeAll() { WebAudioSuspend(0); }

void WebAudioBackend::SetEngine(const engine::AudioSource* engine, float steer) {
  engine_ = engine;
  if (!engine) return;
  auto it = sources_.find(engine);
  // Told again only when the turn has changed enough to be heard.
  if (it == sources_.end() || std::abs(steer - engineSteer_) < 0.01f) return;
  engineSteer_ = steer;
  WebAudioEngine(it->second, steer);
}

void WebAudioBackend::SetGameHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  WebAudioHold(held ? 1 : 0);
}

}  // namespace web
