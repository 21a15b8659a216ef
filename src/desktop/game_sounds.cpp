// SPDX-License-Identifier: MIT
#include "desktop/game_sounds.h"

#include "content/game_scene.h"
#include "content/procedural_sounds.h"
#include "desktop/sdl_audio_backend.h"
#include "engine/audio_source.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "missiles/spawn_enemy_controller.h"
#include "world/sound_manager.h"

namespace desktop {

using contrail::content::MakeClip;
using contrail::content::MusicScene;
using contrail::content::SoundCue;

// Every clip is made once, up front. cues_ is indexed by the SoundCue's number, the same index
// Play uses for the director's cues. The scene and the mixer are kept by reference, so both must
// outlive this object.
GameSounds::GameSounds(const contrail::content::GameScene& scene, SdlAudioBackend& audio)
    : scene_(scene),
      audio_(audio),
      director_(scene),
      interface_(MakeClip("click"), MakeClip("denied")),
      hiss_(MakeClip("hiss")) {
  for (size_t i = 0; i < cues_.size(); ++i) cues_[i] = MakeClip(SoundCueClip(static_cast<SoundCue>(i)));
  audio_.PlayMusicTracks();
}

void GameSounds::Play(engine::Runtime& rt) {
  contrail::SoundManager* sound = scene_.sound;
  interface_.Play(rt.GetInterfaceCues(), rt.GetAudio(), sound ? sound->uiSource : nullptr);
  const contrail::content::SoundDirection& d = director_.Update(rt);
  const bool held = d.music == MusicScene::Held;
  audio_.SetGameHeld(held);
  audio_.SetMusic(d.music, d.danger);
  audio_.SetEngine(sound ? sound->engineSource : nullptr, d.steer);
  // A held game hears no missile: the hiss fades out with the rest of the game.
  hiss_.Update(scene_.spawner && !held ? scene_.spawner->spawnedObjects : noMissiles_, scene_.plane,
               sound ? sound->efxSource : nullptr, audio_);
  // The calls above run even without a sound manager, handing on null sources; the cues need a
  // real effects source, so they stop here. A cue is played in each tick whose flag is set, unless
  // its clip could not be made.
  if (!sound || !sound->efxSource) return;
  for (size_t i = 0; i < cues_.size(); ++i)
    if (d.cues[i] && cues_[i]) audio_.PlayCue(*sound->efxSource, *cues_[i], 1.0f);
}

}  // namespace desktop
