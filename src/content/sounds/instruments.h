// SPDX-License-Identifier: MIT
#pragma once
// The music's instruments: a lead, a bass, an arpeggio and a pad, the drums
// and an echo, each added into a loop's samples (wrapping past its end, so a
// note that rings over the seam goes on at the top). Only the music makers of
// this folder include it.

#include <vector>

#include "content/sounds/synthesis.h"

namespace contrail::content::sounds {

enum class Voice { Lead, Bass, Arp, Bell };

/// One note of `voice` from `start` for `length` seconds.
void Note(std::vector<float>& s, double start, double length, int midi, Voice voice, double volume);
/// A held chord tone: slow to swell and to fade, three detuned saws darkened
/// by a filter that opens with `brightness` (0 … 1).
void Pad(std::vector<float>& s, double start, double length, int midi, double volume, double brightness);
void Kick(std::vector<float>& s, double start, double volume);
void Snare(std::vector<float>& s, double start, Noise& noise, double volume);
void HiHat(std::vector<float>& s, double start, Noise& noise, double volume, double decay);
/// A swell of noise rising into the next section.
void Riser(std::vector<float>& s, double start, double length, Noise& noise, double volume);
/// Adds echoes of `dry` to `s`, `delaySeconds` apart and fading, round the loop.
void Echo(std::vector<float>& s, const std::vector<float>& dry, double delaySeconds, double level,
          double feedback);

/// A chord: its root (for the bass) and three tones (for the arpeggio and the pad).
struct Chord {
  int root;
  int tones[3];
};

}  // namespace contrail::content::sounds
