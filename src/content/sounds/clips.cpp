// SPDX-License-Identifier: MIT
// The clips by name: each one's recipe (length, loudness, takes, pitch variation and synthesis),
// made once and shared.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/procedural_sounds.h"
#include "content/sounds/synthesis.h"

namespace contrail::content {

using namespace sounds;

namespace {

// Maps a clip name to a synthesis function and its settings, and builds an AudioClip from them.
// Lookups go through ClipRecipeFor, which throws std::invalid_argument for a name outside its
// table. MakeClip synthesises on the first request and keeps the result for later ones, while
// MakeSilentClip builds a fresh clip each time, with a length but no synthesis.
struct ClipRecipe {
  const char* name;
  double seconds;
  double lufs;
  bool loop;
  int takes;  // how many takes MakeClip makes (the clip and its variants)
  float pitchVariation;
  std::vector<float> (*synthesise)(int take);
};

// Lets a synthesis function without a take number fit the recipe's pointer type. The number is
// dropped, so a recipe using this should keep `takes` at 1.
template <std::vector<float> (*F)()>
std::vector<float> OneTake(int) {
  return F();
}

const ClipRecipe& ClipRecipeFor(const std::string& name) {
  static constexpr ClipRecipe kRecipes[] = {
      {"explosion", kExplosionSeconds, kExplosionLufs, false, 4, 0.06f, Explosion},
      {"coin", kCoinSeconds, kCoinLufs, false, 3, 0.015f, Coin},
      {"engine", kEngineLoopSeconds, kEngineLufs, true, 1, 0.0f, OneTake<EngineLoop>},
      {"start", kStartWhooshSeconds, kStartLufs, false, 1, 0.03f, OneTake<StartWhoosh>},
      {"music", kMusicSeconds, kMusicLufs, true, 1, 0.0f, OneTake<Music>},
      {"click", kClickSeconds, kClickLufs, false, 1, 0.04f, OneTake<Click>},
      {"denied", kDeniedSeconds, kDeniedLufs, false, 1, 0.0f, OneTake<Denied>},
      {"hiss", kHissLoopSeconds, kHissLufs, true, 1, 0.0f, OneTake<HissLoop>},
      {"warning", kWarningSeconds, kWarningLufs, false, 1, 0.0f, OneTake<Warning>},
      {"near_miss", kNearMissSeconds, kNearMissLufs, false, 1, 0.04f, OneTake<NearMiss>},
      {"reward", kRewardSeconds, kRewardLufs, false, 1, 0.0f, OneTake<Reward>},
      {"game_over", kGameOverSeconds, kGameOverLufs, false, 1, 0.0f, OneTake<GameOver>},
      {"new_best", kNewBestSeconds, kNewBestLufs, false, 1, 0.0f, OneTake<NewBest>},
  };
  for (const ClipRecipe& r : kRecipes)
    if (name == r.name) return r;
  throw std::invalid_argument(
      fmt::format("Unknown sound clip '{}' (known: {})", name, fmt::join(KnownClipNames(), ", ")));
}

}  // namespace

// This list is separate from the recipe table and feeds its error text, so a new clip has to be
// added in both places.
const std::vector<std::string>& KnownClipNames() {
  static const std::vector<std::string> names = {"explosion", "coin",      "engine",  "start",   "music",
                                                 "click",     "denied",    "hiss",    "warning", "near_miss",
                                                 "reward",    "game_over", "new_best"};
  return names;
}

ClipLoudnessTarget ClipLoudnessTargetFor(const std::string& name) {
  const ClipRecipe& r = ClipRecipeFor(name);
  return {r.lufs, r.loop};
}

// The lock is held through the synthesis, so a second thread asking for the same clip waits and
// then finds it in the map. The mutex is not recursive: a synthesis function must not call
// MakeClip.
engine::AudioClipPtr MakeClip(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, engine::AudioClipPtr> made;
  std::lock_guard lock(mutex);
  if (auto it = made.find(name); it != made.end()) return it->second;
  const ClipRecipe& recipe = ClipRecipeFor(name);
  auto take = [&](int index) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = kClipSampleRate;
    clip->SetSamples(recipe.synthesise(index));
    clip->pitchVariation = recipe.pitchVariation;
    return clip;
  };
  // The other takes are made beside the first, each on a thread of its own
  // (one after another where there are no threads: the browser build).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  constexpr std::launch kBeside = std::launch::deferred;
#else
  constexpr std::launch kBeside = std::launch::async;
#endif
  std::vector<std::future<std::shared_ptr<engine::AudioClip>>> others;
  // Take 0 is left to the calling thread: for "explosion", with 4 takes, indexes 1, 2 and 3 are
  // queued here.
  for (int i = 1; i < recipe.takes; ++i) others.push_back(std::async(kBeside, take, i));
  auto clip = take(0);
  // Collects in index order, so the variants keep that order whichever finishes first. An
  // exception from a take surfaces here, before the clip is stored, so a later call tries again.
  for (auto& other : others) clip->variants.push_back(other.get());
  made.emplace(name, clip);
  return clip;
}

engine::AudioClipPtr MakeSilentClip(const std::string& name) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->sampleRate = kClipSampleRate;
  // The length comes from the recipe's seconds, and an unknown name still throws here.
  clip->silentSampleCount = SampleCount(ClipRecipeFor(name).seconds);
  return clip;
}

}  // namespace contrail::content
