// SPDX-License-Identifier: MIT
#include "engine/runtime.h"

#include <cstdio>
#include <cstdlib>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/disk_writer.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics_world.h"
#include "engine/preferences.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/session_slots.h"
#include "engine/strings.h"

namespace engine {

namespace {
// One per thread: sessions on several threads at once each have their own.
thread_local Runtime* g_current = nullptr;
}  // namespace

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(const Options& options) : options_(options) {
  if (g_current) {
    std::fprintf(stderr, "engine: a second Runtime was created on a thread that has one\n");
    std::abort();
  }
  g_current = this;
  log_ = std::make_unique<Log>();
  log_->SetConsole(options.consoleLog);
  diskWriter_ = std::make_unique<DiskWriter>();
  random_ = std::make_unique<Random>(options.seed);
  // A different stream from the same seed: the constant only keeps it apart
  // from the game's (seeding it with the seed itself would repeat its draws).
  presentationRandom_ = std::make_unique<Random>(options.seed ^ 0x9E3779B97F4A7C15ull);
  preferences_ = std::make_unique<Preferences>();
  preferences_->SetWriter(diskWriter_.get());
  if (!options.dataDir.empty()) preferences_->Open(options.dataDir + "/prefs.json");
  strings_ = std::make_unique<Strings>();
  input_ = std::make_unique<Input>();
  application_ = std::make_unique<Application>();
  static_cast<HeadlessApplicationBackend&>(application_->Backend()).record = options.recordsBackendCalls;
  application_->SetPersistentDataPath(options.dataDir);
  auto audio = std::make_unique<HeadlessAudioBackend>();
  audio->record = options.recordsBackendCalls;
  audio_ = std::move(audio);
  physics_ = std::make_unique<PhysicsWorld>(*this);
  scene_ = std::make_unique<Scene>(*this);
}

Runtime::~Runtime() {
  scene_.reset();
  physics_.reset();
  audio_.reset();
  application_.reset();
  input_.reset();
  strings_.reset();
  preferences_.reset();
  diskWriter_.reset();
  presentationRandom_.reset();
  random_.reset();
  log_.reset();
  g_current = nullptr;
  // Last, once every behaviour is gone: the slots the session set on this thread.
  ResetSessionState();
}

Runtime& Runtime::Get() {
  if (!g_current) {
    std::fprintf(stderr, "engine: no Runtime exists\n");
    std::abort();
  }
  return *g_current;
}

bool Runtime::Exists() { return g_current != nullptr; }

// The previous backend is destroyed here, so references from an earlier GetAudio become invalid.
void Runtime::SetAudioBackend(std::unique_ptr<AudioBackend> backend) { audio_ = std::move(backend); }

}  // namespace engine
