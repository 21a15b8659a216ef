// SPDX-License-Identifier: MIT
// Inputs near their bounds, at sizes N and 2N: a script of N `hold left`
// lines, the preferences text of N float keys written and read, and the
// loading of a 16 MB preferences file of small nested objects. Each reports
// its fitted complexity, which must stay O(N): nothing of these may slow with
// the square of its size (they run on the frame, or before the first one).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_session.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "bench_game.h"
#include "engine/preferences.h"
#include "engine/preferences_text.h"
#include "engine/press_area.h"
#include "engine/runtime.h"

namespace {

using contrail::bench::BenchGame;
using contrail::bench::kDefault;

/// A script of N times `lines`, run to its end; then both sides let go.
void RunScriptOf(benchmark::State& state, const char* lines) {
  const auto n = static_cast<size_t>(state.range(0));
  std::string text;
  for (size_t i = 0; i < n; ++i) text += lines;
  BenchGame game(kDefault);
  for (auto _ : state) {
    contrail::app::ScriptRunner runner(game.Session(), contrail::app::ParseScript(text, "holds.txt"),
                                       "holds.txt");
    runner.NextFrame();  // carries out every line: none of them needs a frame
    state.PauseTiming();
    game.Session().Scene().leftArea->Release();
    game.Session().Scene().rightArea->Release();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void BM_ScriptOfHolds(benchmark::State& state) { RunScriptOf(state, "hold left\n"); }
BENCHMARK(BM_ScriptOfHolds)
    ->RangeMultiplier(2)
    ->Range(1 << 14, 1 << 18)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// One side held ever longer while the other is pressed and released.
void BM_ScriptOfHoldsAgainstReleases(benchmark::State& state) {
  RunScriptOf(state, "hold right\nhold left\nrelease left\n");
}
BENCHMARK(BM_ScriptOfHoldsAgainstReleases)
    ->RangeMultiplier(2)
    ->Range(1 << 14, 1 << 17)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

engine::PreferenceMap FloatKeys(size_t n) {
  engine::PreferenceMap values;
  for (size_t i = 0; i < n; ++i) values.emplace("Float" + std::to_string(i), 0.1f * static_cast<float>(i));
  return values;
}

void BM_PreferencesTextWritten(benchmark::State& state) {
  const engine::PreferenceMap values = FloatKeys(static_cast<size_t>(state.range(0)));
  std::string text;
  for (auto _ : state) {
    engine::WritePreferencesText(values, text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PreferencesTextWritten)->RangeMultiplier(2)->Range(1 << 10, 1 << 16)->Complexity();

void BM_PreferencesTextRead(benchmark::State& state) {
  std::string text;
  engine::WritePreferencesText(FloatKeys(static_cast<size_t>(state.range(0))), text);
  engine::PreferencesReadRules rules;
  rules.maxKeys = engine::Preferences::kMaxKeys;
  for (auto _ : state) {
    engine::PreferenceMap values;
    engine::PreferencesReadResult result;
    engine::ReadPreferencesText(text, rules, values, result);
    benchmark::DoNotOptimize(values.size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PreferencesTextRead)->RangeMultiplier(2)->Range(1 << 10, 1 << 16)->Complexity();

// The file that took 48.8 s and 465 MB to load: 16 MB of small nested objects.
void BM_PreferencesOpenNested16MB(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "contrail-input-bench";
  std::filesystem::create_directories(dir);
  std::string text = "{\"int\":{";
  for (int i = 0; text.size() < (16u << 20) - 64; ++i)
    text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":{\"a\":{\"b\":{}}}";
  text += "}}";
  engine::Runtime runtime(engine::Runtime::Options{1, "", false});
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "prefs.json", std::ios::binary) << text;
    state.ResumeTiming();
    engine::Preferences prefs;
    prefs.Open((dir / "prefs.json").string());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferencesOpenNested16MB)->Unit(benchmark::kMillisecond);

}  // namespace
