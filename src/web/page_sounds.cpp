// SPDX-License-Identifier: MIT
#include "web/page_sounds.h"

#include "content/game_scene.h"
#include "content/procedural_sounds.h"
#include "engine/audio_source.h"
#include "engine/runtime.h"
#include "web/web_audio_backend.h"
#include "world/sound_manager.h"

namespace web {

using contrail::content::SoundCue;

PageSounds::PageSounds(const contrail::content::GameScene& scene, WebAudioBackend& audio)
    : scene_(scene), audio_(audio), director_(scene) {
  // Clips are made once, here, and stored under the cue's own number, the index Play uses to match
  // them with the director's flags.
  for (size_t i = 0; i < cues_.size(); ++i)
    cues_[i] = contrail::content::MakeClip(SoundCueClip(static_cast<SoundCue>(i)));
}

void PageSounds::Play(engine::Runtime& rt) {
  // The director is updated, and the hold passed on, before the checks for a sound manager, so
  // both happen every tick even in a scene without one.
  const contrail::content::SoundDirection& d = director_.Update(rt);
  audio_.SetGameHeld(d.music == contrail::content::MusicScene::Held);
  contrail::SoundManager* sound = scene_.sound;
  if (sound) audio_.SetEngine(sound->engineSource, d.steer);
  // Cues need the effects source to play on; without it this tick's cues go unheard.
  if (!sound || !sound->efxSource) return;
  for (size_t i = 0; i < cues_.size(); ++i)
    if (d.cues[i] && cues_[i]) audio_.PlayOneShot(*sound->efxSource, *cues_[i], 1.0f);
}

}  // namespace web
