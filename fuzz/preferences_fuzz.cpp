// SPDX-License-Identifier: MIT
// The preferences file is read back from disk at every start, whatever a crash,
// a full disk or a curious player left in it. Whatever its bytes: a file that
// loads keeps every value it holds and saves back to a file that loads the
// same; a file that does not load is kept aside byte for byte and the store
// starts empty. Nothing may crash.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/runtime.h"

namespace fs = std::filesystem;

namespace {

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "preferences fuzz: %s\n", what);
  std::abort();
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Sandbox {
  Sandbox() {
    engine::Runtime::Options options;
    options.consoleLog = false;
    runtime = std::make_unique<engine::Runtime>(options);
    char pattern[] = "/tmp/contrail-prefs-fuzz-XXXXXX";
    Require(::mkdtemp(pattern) != nullptr, "a scratch folder can be made");
    folder = pattern;
    file = folder / "prefs.json";
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void Clear() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
  }

  std::unique_ptr<engine::Runtime> runtime;
  fs::path folder;
  fs::path file;
};

Sandbox& TheSandbox() {
  static Sandbox* sandbox = new Sandbox();  // lives for the process; the fuzzer exits without unwinding
  return *sandbox;
}

constexpr const char* kProbe = "\x01probe";

/// Every value of a loaded document is in `prefs` with its kind.
void RequireSameValues(const nlohmann::json& doc, const engine::Preferences& prefs) {
  constexpr double kMax = std::numeric_limits<float>::max();
  for (auto kind = doc.begin(); kind != doc.end(); ++kind) {
    for (auto kv = kind->begin(); kv != kind->end(); ++kv) {
      const std::string& key = kv.key();
      Require(prefs.HasKey(key), "every stored key is loaded");
      if (kind.key() == "int") {
        const int64_t v =
            kv->is_number_unsigned() ? static_cast<int64_t>(kv->get<uint64_t>()) : kv->get<int64_t>();
        Require(prefs.GetInt(key, ~static_cast<int32_t>(v)) == v, "an int keeps its value");
      } else if (kind.key() == "float") {
        const float v = static_cast<float>(std::clamp(kv->get<double>(), -kMax, kMax));
        const float got = prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
        Require(got == v, "a float keeps its value");
      } else {
        const std::string v = kv->get<std::string>();
        Require(prefs.GetString(key, v + "?") == v, "a text keeps its value");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sandbox& box = TheSandbox();
  box.Clear();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(box.file, std::ios::binary);
    out << bytes;
  }
  const fs::path aside = box.file.string() + ".damaged-1";
  const int errorsBefore = box.runtime->GetLog().ErrorCount();

  engine::Preferences prefs;
  prefs.Open(box.file.string());

  if (!fs::exists(box.file)) {
    // Refused: kept aside whole, reported, and nothing of it loaded.
    Require(fs::exists(aside), "a refused file is kept aside");
    Require(ReadFile(aside) == bytes, "a refused file is kept byte for byte");
    Require(box.runtime->GetLog().ErrorCount() > errorsBefore, "a refused file is reported");
    Require(!prefs.IsDirty(), "a refused file leaves nothing to save");
    return 0;
  }

  // Accepted: the file is untouched and it is a document of the three kinds.
  Require(ReadFile(box.file) == bytes, "loading does not change the file");
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::exception&) {
    Require(false, "an accepted file is JSON");
  }
  Require(doc.is_object(), "an accepted file is an object");
  RequireSameValues(doc, prefs);
  if (prefs.HasKey(kProbe)) return 0;

  // What loads saves back to a file that loads the same, with the new value.
  prefs.SetInt(kProbe, 7);
  Require(prefs.Save(), "an accepted store saves");
  engine::Preferences again;
  again.Open(box.file.string());
  Require(fs::exists(box.file) && !fs::exists(aside), "a saved file loads");
  RequireSameValues(doc, again);
  Require(again.GetInt(kProbe) == 7, "the new value is saved");
  return 0;
}
