// SPDX-License-Identifier: MIT
#include "desktop/interface_sounds.h"

#include "engine/audio.h"
#include "engine/audio_source.h"

namespace desktop {

void InterfaceSounds::Play(const engine::InterfaceCues& cues, engine::AudioBackend& audio,
                           engine::AudioSource* source) const {
  if (!source) return;
  bool pressed = false, refused = false;
  for (const engine::InterfaceCueEvent& e : cues.Events()) {
    pressed |= e.cue == engine::InterfaceCue::Press;
    refused |= e.cue == engine::InterfaceCue::Refuse;
  }
  // A refused tap is also a press of its widget; it is heard as refused only.
  if (refused && refuse_)
    audio.PlayOneShot(*source, *refuse_, 1.0f);
  else if (pressed && press_)
    audio.PlayOneShot(*source, *press_, 1.0f);
}

}  // namespace desktop
