// SPDX-License-Identifier: MIT
// Heap allocations of the desktop's sound, frame by frame, with the game in play: what the sound
// reads of the game and tells the mixer (GameSounds), and a frame's worth of the mix itself (the
// music made a bar ahead, the engine, the cues, the limiter), in the steady state after two
// minutes of the autopilot's play. Only those calls are counted, not the frame around them.
//
//   contrail_sound_alloc_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/frame_steps.h"
#include "app/game_session.h"
#include "counting_allocator.h"
#include "desktop/game_sounds.h"
#include "desktop/sdl_audio_backend.h"

namespace {

constexpr int kTickFrames = engine::kAudioSampleRate / 60;

struct NoDevice final : desktop::AudioOutput {
  bool Open(int, Fill, void*, std::string&) override { return true; }
  void Close() override {}
  bool Alive() override { return true; }
  void SetPaused(bool) override {}
};

class CountingFrontEnd final : public contrail::app::FrontEnd {
 public:
  CountingFrontEnd(const contrail::content::GameScene& scene, desktop::SdlAudioBackend& audio)
      : audio_(audio), sounds_(scene, audio) {}
  void PlaySounds(engine::Runtime& rt) override {
    const uint64_t before = contrail::bench::CurrentAllocations().mallocs;
    sounds_.Play(rt);
    audio_.Mix(stereo_.data(), kTickFrames);
    made += contrail::bench::CurrentAllocations().mallocs - before;
  }
  uint64_t made = 0;

 private:
  desktop::SdlAudioBackend& audio_;
  desktop::GameSounds sounds_;
  std::vector<float> stereo_ = std::vector<float>(2 * kTickFrames);
};

void Measure(benchmark::State& state, const contrail::app::CommandLine& cl);

void BM_SoundAllocationsPerFrame(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "contrail-sound-alloc-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  contrail::app::CommandLine cl;
  cl.dataDir = folder;
  cl.recordReplays = false;
  Measure(state, cl);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

void Measure(benchmark::State& state, const contrail::app::CommandLine& cl) {
  desktop::SdlAudioBackend* audio = nullptr;
  contrail::app::GameSession session(cl, [&](engine::Runtime& rt) {
    auto backend = std::make_unique<desktop::SdlAudioBackend>(std::make_unique<NoDevice>());
    backend->PlayMusicTracks();
    audio = backend.get();
    rt.SetAudioBackend(std::move(backend));
  });
  CountingFrontEnd frontEnd(session.Scene(), *audio);
  contrail::app::Autopilot pilot(session, 1000);
  for (int i = 0; i < 120 * 60; ++i) contrail::app::RunFrame(session, frontEnd, &pilot);
  uint64_t framesAllocating = 0;
  for (auto _ : state) {
    const uint64_t before = frontEnd.made;
    contrail::app::RunFrame(session, frontEnd, &pilot);
    framesAllocating += frontEnd.made != before;
  }
  state.counters["sound_frames_allocating"] = static_cast<double>(framesAllocating);
}
BENCHMARK(BM_SoundAllocationsPerFrame)->Iterations(60 * 300)->Unit(benchmark::kMicrosecond);

}  // namespace
