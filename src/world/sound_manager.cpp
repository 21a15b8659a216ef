// SPDX-License-Identifier: MIT
#include "world/sound_manager.h"

#include "engine/audio_source.h"
#include "engine/random.h"
#include "engine/reference_visitor.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/session_slots.h"

namespace contrail {

thread_local SoundManager* SoundManager::instance = nullptr;

void SoundManager::VisitReferences(engine::ReferenceVisitor& v) {
  v(efxSource);
  v(engineSource);
  v(musicSource);
  v(uiSource);
}

void SoundManager::ForgetInstance() { instance = nullptr; }

void SoundManager::OnCreate() {
  if (!instance) {
    instance = this;
    engine::ResetAtSessionEnd(&SoundManager::ForgetInstance);
  } else if (&instance->Object() != &Object()) {
    // A second sound manager (a scene that brings its own) steps aside.
    Object().GetScene().Destroy(Object());
  }
  // The one scene lives as long as the application, so there is nothing to
  // mark for surviving a scene load.
}

void SoundManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void SoundManager::EnableSounds(bool soundsEnabled) {
  const bool mute = !soundsEnabled;
  // The engine drones only while a plane flies: switching sounds on in the
  // menu leaves it silent until the next game starts it.
  if (engineSource) engineSource->SetMute(mute || !engineStarted_);
  if (uiSource) uiSource->SetMute(mute);
  if (efxSource) efxSource->SetMute(mute);
}

void SoundManager::StartEngineSound(bool v) {
  engineStarted_ = v;
  if (uiSource && uiSource->Mute()) return;
  if (engineSource) engineSource->SetMute(!v);
}

void SoundManager::PlaySingle(const engine::AudioClipPtr& clip, float volumeScale) {
  if (efxSource && clip) efxSource->PlayOneShot(clip, volumeScale);
}

void SoundManager::RandomizeSfx(const std::vector<engine::AudioClipPtr>& clips) {
  if (clips.empty() || !efxSource) return;
  engine::Random& random = engine::Runtime::Get().GetRandom();
  const int index = random.Range(0, static_cast<int>(clips.size()));
  const float pitch = random.Range(lowPitchRange, highPitchRange);
  efxSource->SetPitch(pitch);
  efxSource->SetClip(clips[static_cast<size_t>(index)]);
  efxSource->Play();
}

}  // namespace contrail
