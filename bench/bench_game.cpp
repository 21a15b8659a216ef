// SPDX-License-Identifier: MIT
#include "bench_game.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "app/script_runner.h"
#include "content/game_scene.h"
#include "content/scene_builder.h"
#include "core/event_channel.h"
#include "engine/preferences.h"
#include "missiles/spawn_enemy_controller.h"
#include "world/obstacles_controller.h"
#include "world/sound_manager.h"

namespace contrail::bench {

namespace {

namespace fs = std::filesystem;

std::string MakeTempDir(const char* stem) {
  // mkdtemp overwrites the six X's in place, so the string must be writable and afterwards holds
  // the path of the folder it made.
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + ".XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder under " + pattern);
  return pattern;
}

// The designer data keeps each controller's fields in one object; walk the
// whole tree so the scaling does not depend on how the file nests them.
template <class Fn>
void ForEachObjectWithKey(nlohmann::json& j, const char* key, Fn&& fn) {
  if (j.is_object()) {
    if (j.contains(key)) fn(j);
    // fn has already run on the object when its children are walked, so it may change the object's
    // own members, and matches nested inside a match are still visited.
    for (auto& [k, v] : j.items()) ForEachObjectWithKey(v, key, fn);
  } else if (j.is_array()) {
    for (auto& v : j) ForEachObjectWithKey(v, key, fn);
  }
}

// Without this a key missing from the scene would leave the load at its default while the results
// carry the scaled variant's name.
void Require(int found, const char* what) {
  if (found == 0) throw std::runtime_error(std::string("the bundled scene has no ") + what + " to scale");
}

std::string WriteScaledScene(const Variant& v) {
  nlohmann::json data = content::LoadSceneData(content::BundledScenePath());
  int spawners = 0;
  ForEachObjectWithKey(data, "maxEnemyCount", [&](nlohmann::json& o) {
    if (!o.contains("intervalBetweenSpawns"))
      throw std::runtime_error("the spawner in the bundled scene has no intervalBetweenSpawns");
    // The old cap is read before it is overwritten below, and counts as at least 1 so that a cap
    // of 0 does not make the interval zero. A cap of 5 with 4 s between spawns becomes, for a cap
    // of 100, 4 * 5 / 100 = 0.2 s.
    const double oldCap = std::max(1, o["maxEnemyCount"].get<int>());
    o["intervalBetweenSpawns"] = o["intervalBetweenSpawns"].get<double>() * oldCap / v.maxEnemyCount;
    o["maxEnemyCount"] = v.maxEnemyCount;
    ++spawners;
  });
  Require(spawners, "maxEnemyCount");
  int records = 0;
  ForEachObjectWithKey(data, "spawnablesData", [&](nlohmann::json& o) {
    for (auto& r : o["spawnablesData"]) {
      if (!r.contains("maxCount") || !r.contains("timeBetweenSpawns"))
        throw std::runtime_error("a spawnablesData record has no maxCount or timeBetweenSpawns");
      // At a scale of 10, a record of 3 objects placed every 2 s becomes 30 objects placed every
      // 0.2 s.
      r["maxCount"] = r["maxCount"].get<int>() * v.fieldScale;
      r["timeBetweenSpawns"] = r["timeBetweenSpawns"].get<double>() / v.fieldScale;
      ++records;
    }
  });
  Require(records, "spawnablesData records");

  // Made on the first call and shared by all variants, each writing a file under its own name.
  static const std::string dir = MakeTempDir("contrail-bench-scenes");
  const std::string path = dir + "/" + v.name + ".json";
  std::ofstream out(path);
  out << data.dump(2) << "\n";
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace

std::string ScenePathFor(const Variant& variant) {
  if (variant.maxEnemyCount == 0 && variant.fieldScale == 1) return content::BundledScenePath();
  // Keyed by name alone, so two variants that differ must not share one. If writing throws,
  // nothing is stored and the next call tries again.
  static std::map<std::string, std::string> written;
  auto it = written.find(variant.name);
  if (it == written.end()) it = written.emplace(variant.name, WriteScaledScene(variant)).first;
  return it->second;
}

void LoadStats::Add(const Load& l) {
  missileSum += l.aliveMissiles;
  fieldSum += l.fieldObjects;
  maxMissiles = std::max(maxMissiles, l.aliveMissiles);
  maxField = std::max(maxField, l.fieldObjects);
  ++samples;
}

BenchGame::BenchGame(const Variant& variant, uint64_t seed, const std::string& server) {
  // The channels and the sound manager are process-wide, but the session's
  // end resets them: a game built after another starts as the first did.
  dataDir_ = MakeTempDir("contrail-bench-data");
  commandLine_.headless = true;
  commandLine_.autopilot = true;
  commandLine_.dataDir = dataDir_;
  commandLine_.seed = seed;
  commandLine_.scene = ScenePathFor(variant);
  // 1073741824 games, so that the frame count and not the number of games ends a run.
  commandLine_.games = 1 << 30;
  commandLine_.server = server;
  commandLine_.serverGiven = !server.empty();
  session_ = std::make_unique<app::GameSession>(commandLine_);
  if (app::OnlineService* online = session_->Online()) {
    // The player said yes already: the question after a game never comes.
    session_->Runtime().GetPreferences().SetInt("OnlineAsked", 1);
    online->SetEnabled(true);
  }
  // Built last, because it works on the session, whose preferences and services are set by then.
  pilot_ = std::make_unique<app::Autopilot>(*session_, commandLine_.games);
}

BenchGame::~BenchGame() {
  // The pilot was given a reference to the session, so it goes first. Both are reset here, not
  // left to the members' own destruction, because that would come after the folder is removed.
  pilot_.reset();
  session_.reset();
  // With an error code a failed removal is ignored; an exception leaving a destructor would end
  // the process.
  std::error_code ec;
  fs::remove_all(dataDir_, ec);
}

void BenchGame::Frame() { pilot_->Step(); }

void BenchGame::Play(double seconds) {
  // The tolerance in the loop absorbs rounding in the summed frame times: 5 s is 300 frames of
  // 1/60 s, and a sum just short of 5 would otherwise add one more. Zero or negative seconds play
  // no frame.
  const double end = GameTime() + seconds;
  while (GameTime() + 1e-9 < end) Frame();
}

Load BenchGame::CurrentLoad() const {
  Load l;
  const content::GameScene& scene = session_->Scene();
  // A scene without a spawner or without obstacles reports 0 for that part.
  if (scene.spawner) l.aliveMissiles = static_cast<int>(scene.spawner->spawnedObjects.size());
  if (scene.obstacles) l.fieldObjects = static_cast<int>(scene.obstacles->SpawnedObstacles().size());
  return l;
}

// Counts from construction, warm-up included, so callers that want the games of a timed stretch
// subtract an earlier reading.
int BenchGame::GamesFinished() const { return static_cast<int>(pilot_->Results().size()); }

double BenchGame::GameTime() const { return session_->Time(); }

}  // namespace contrail::bench
