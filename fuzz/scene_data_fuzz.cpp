// SPDX-License-Identifier: MIT
// Designer data may come from any file given with --scene. Whatever it holds,
// reading and building the scene either works, and the built scene then runs
// its first frames, or stops with one SceneDataError; nothing may crash.
//
// Byte mutations of JSON mostly break its syntax, so the mutator also edits
// the parsed document: it swaps one value for a value of another kind, an
// extreme number or an empty one, or drops a key, which is how designer data
// goes wrong in practice.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "content/scene_builder.h"
#include "core/event_channel.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "world/sound_manager.h"

namespace fs = std::filesystem;

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

const std::string& ScratchFile() {
  static const std::string* file = [] {
    char pattern[] = "/tmp/contrail-scene-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    return new std::string(std::string(pattern) + "/scene.json");
  }();
  return *file;
}

/// Every value of the document, so one can be picked at random.
void Collect(nlohmann::json& node, std::vector<nlohmann::json*>& out) {
  out.push_back(&node);
  if (node.is_object() || node.is_array())
    for (auto& child : node) Collect(child, out);
}

nlohmann::json OddValue(std::mt19937& rng, const nlohmann::json& old) {
  static const char* kinds[] = {
      "null", "true",  "0",          "-1",   "0.5",   "-0.0", "1e38", "-1e38", "3e9",
      "-3e9", "1e-40", "2147483648", "\"\"", "\"x\"", "[]",   "{}",   "[0]",   "[1,2,3,4,5,6,7,8,9,10]",
  };
  const size_t pick = rng() % (std::size(kinds) + 3);
  if (pick < std::size(kinds)) return nlohmann::json::parse(kinds[pick]);
  if (pick == std::size(kinds) && old.is_number()) return old.get<double>() * -1.0;
  if (pick == std::size(kinds) + 1 && old.is_number()) return old.get<double>() * 1000.0;
  // A long list or text, for fields that size something.
  if (rng() % 2) return nlohmann::json(std::string(5000, 'a'));
  return nlohmann::json(std::vector<int>(2000, 1));
}

size_t MutateDocument(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  std::mt19937 rng(seed);
  std::vector<nlohmann::json*> nodes;
  Collect(doc, nodes);
  nlohmann::json& target = *nodes[rng() % nodes.size()];
  if (target.is_object() && !target.empty() && rng() % 3 == 0) {
    auto it = target.begin();
    std::advance(it, static_cast<long>(rng() % target.size()));
    target.erase(it);
  } else if (&target != &doc) {
    target = OddValue(rng, target);
  }
  const std::string text = doc.dump();
  if (text.size() > maxSize) return 0;
  std::memcpy(data, text.data(), text.size());
  return text.size();
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  if (seed % 4 != 0)
    if (size_t n = MutateDocument(data, size, maxSize, seed)) return n;
  return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& file = ScratchFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  nlohmann::json doc;
  try {
    doc = contrail::content::LoadSceneData(file);
  } catch (const contrail::content::SceneDataError&) {
    return 0;
  }

  {
    engine::Runtime::Options options;
    options.consoleLog = false;  // no data folder: preferences and services stay in memory
    engine::Runtime runtime(options);
    bool built = false;
    try {
      contrail::content::BuildGameScene(runtime, doc);
      built = true;
    } catch (const contrail::content::SceneDataError&) {
      // A refused scene may leave half-built objects; the runtime takes them down.
    }
    if (built) {
      for (int i = 0; i < 5; ++i) runtime.GetScene().Tick(1.0f / 60.0f);
      runtime.GetScene().Tick(5.0f);
    }
  }
  return 0;
}
