// SPDX-License-Identifier: MIT
#include "app/game_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/data_home.h"
#include "app/game_keys.h"
#include "app/json_line.h"
#include "app/state_line.h"
#include "app/stop_signals.h"
#include "app/trace_sources.h"
#include "content/scene_builder.h"
#include "engine/application.h"
#include "engine/preferences.h"
#include "engine/scene.h"
#include "sdk/local_game_services.h"

namespace contrail::app {

namespace {

/// Opens the trace for writing. Never waits in the open: a named pipe that no
/// program reads is an output that cannot be written, not a hang that holds
/// the folder's lock for ever.
std::FILE* OpenTraceFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    throw OutputError(
        path + ": cannot write the trace: " +
        (error == ENXIO ? std::string("no program reads the named pipe") : std::strerror(error)));
  }
  // Written as any file is from here on: a reader that is slow makes the
  // game wait for it, never drops a line.
  const int flags = ::fcntl(fd, F_GETFL);
  std::FILE* file = nullptr;
  if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) file = ::fdopen(fd, "w");
  if (!file) {
    const int error = errno;
    ::close(fd);
    throw OutputError(path + ": cannot write the trace: " + std::strerror(error));
  }
  return file;
}

}  // namespace

GameSession::~GameSession() {
  // A game left unfinished is not posted: the service goes before the
  // recorder keeps it.
  onlineScreens_.reset();
  online_.reset();
  if (recorder_) recorder_->SessionEnds();
  recorder_.reset();
  listeners_.reset();
  if (trace_) trace_->Detach();
  trace_.reset();
  // The scene goes with the runtime; the trace file outlives both so lines
  // written by destroy hooks still land.
  runtime_.reset();
  if (ownsTraceFile_ && traceFile_) std::fclose(traceFile_);
}

void GameSession::Prepare() {
  CheckDataDirPath(commandLine_.dataDir);
  std::error_code ec;
  std::filesystem::create_directories(commandLine_.dataDir, ec);
  if (ec) throw SetupError(commandLine_.dataDir + ": cannot create the data folder: " + ec.message());
  // One running copy per data folder: a second one would overwrite the
  // first one's saves with its own.
  std::string problem;
  switch (folderLock_.Acquire(commandLine_.dataDir, problem)) {
    case engine::FolderLock::Result::Held:
      break;
    case engine::FolderLock::Result::InUse:
      throw SetupError(
          commandLine_.dataDir +
          ": the data folder is in use by another running copy of the game; leaving it to that one");
    case engine::FolderLock::Result::Failed:
      // No lock, no play: nothing would keep a second copy out, and two
      // copies lose each other's coins.
      throw SetupError(problem + "; the game uses a data folder only while it holds its lock");
  }

  nlohmann::json data;
  try {
    const std::string scenePath =
        commandLine_.scene.empty() ? content::BundledScenePath() : commandLine_.scene;
    data = content::LoadSceneData(scenePath);
  } catch (const content::SceneDataError& e) {
    throw SetupError(e.what());
  }
  sceneText_ = data.dump();
  servicesUrl_ = commandLine_.serverGiven ? commandLine_.server : std::string();
  if (!commandLine_.serverGiven && data.contains("Urls") && data["Urls"].is_object() &&
      data["Urls"].contains("ServicesUrl") && data["Urls"]["ServicesUrl"].is_string())
    servicesUrl_ = data["Urls"]["ServicesUrl"].get<std::string>();

  if (!commandLine_.trace.empty()) {
    if (commandLine_.trace == "-") {
      traceFile_ = stdout;
    } else {
      traceFile_ = OpenTraceFile(commandLine_.trace);
      ownsTraceFile_ = true;
    }
  }

  // The data folder is opened in Build, once the trace listens, so a damaged
  // preferences file is reported in the trace too.
  engine::Runtime::Options options;
  options.seed = commandLine_.seed;
  options.consoleLog = !commandLine_.headless;
  options.presentsMedia = !commandLine_.headless;
  options.recordsBackendCalls = false;
  runtime_ = std::make_unique<engine::Runtime>(options);
  runtime_->GetLog().SetErrorsToStandardError(commandLine_.headless);
  runtime_->GetApplication().SetPersistentDataPath(commandLine_.dataDir);
}

void GameSession::Build() {
  if (traceFile_) {
    trace_ = std::make_unique<TraceWriter>(traceFile_);
    trace_->Attach();
  }
  // A negative balance is no balance the game can have made.
  runtime_->GetPreferences().SetLowerBound("Coin", 0);
  runtime_->GetPreferences().SetGameKeys(IsGameKey);
  runtime_->GetPreferences().Open((std::filesystem::path(commandLine_.dataDir) / "prefs.json").string());
  try {
    scene_ = content::BuildGameScene(*runtime_, nlohmann::json::parse(sceneText_));
  } catch (const content::SceneDataError& e) {
    throw SetupError(e.what());
  }
  if (trace_) listeners_ = AttachTraceSources(*trace_, *runtime_, scene_);
  std::string replaysDir;
  if (commandLine_.recordReplays) {
    replaysDir = (std::filesystem::path(commandLine_.dataDir) / "replays").string();
    ReplayRecorder::SetAsideDamaged(replaysDir);
  }
  recorder_ = std::make_unique<ReplayRecorder>(*runtime_, scene_, sceneText_, replaysDir);
  if (!servicesUrl_.empty() && commandLine_.recordReplays && scene_.gameMode) {
    TransportLimits limits;
    limits.totalSeconds = commandLine_.onlineTimeoutSeconds;
    limits.connectSeconds = std::min(limits.connectSeconds, limits.totalSeconds);
    if (auto transport = MakeTransport(servicesUrl_, limits))
      online_ = std::make_unique<OnlineService>(*runtime_, scene_, *recorder_, servicesUrl_,
                                                commandLine_.dataDir, std::move(transport));
    if (online_) onlineScreens_ = std::make_unique<OnlineScreens>(*runtime_, scene_, *online_);
  }
}

void GameSession::Frame(float seconds) {
  if (online_) online_->AtFrameBoundary();
  if (onlineScreens_) onlineScreens_->Refresh();
  if (recorder_) recorder_->BeforeTick(seconds);
  runtime_->GetScene().Tick(seconds);
  if (recorder_) recorder_->AfterTick();
  CheckTrace();
}

void GameSession::CheckTrace() const {
  if (trace_ && !trace_->Failure().empty())
    throw OutputError((commandLine_.trace == "-" ? std::string("standard output") : commandLine_.trace) +
                      ": cannot write the trace: " + trace_->Failure());
}

double GameSession::Time() const { return runtime_->GetTime().time; }

bool GameSession::QuitRequested() const { return runtime_->GetApplication().QuitRequested(); }

bool GameSession::ShouldStop() const {
  if (QuitRequested() || StopSignal() != 0) return true;
  return commandLine_.maxSeconds >= 0 && Time() + 1e-9 >= commandLine_.maxSeconds;
}

void GameSession::FinishSaving() {
  std::string why;
  bool noSpace = false;
  std::vector<std::string> lost;
  if (!runtime_->GetPreferences().SaveBeforeExit(why, noSpace))
    lost.push_back("the coin balance and settings (prefs.json)");
  if (scene_.gameServices) {
    const sdk::GameServicesStore::Unsaved store = scene_.gameServices->Store().WhatIsUnsaved();
    auto count = [](size_t n, const char* one, const char* many) {
      return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (store.scores > 0 && store.others > 0)
      lost.push_back(count(store.scores, "score", "scores") + " and " +
                     count(store.others, "achievement report", "achievement reports") +
                     " (game_services.db)");
    else if (store.scores > 0)
      lost.push_back(count(store.scores, "score", "scores") + " (game_services.db)");
    else if (store.others > 0)
      lost.push_back(count(store.others, "achievement report", "achievement reports") +
                     " (game_services.db)");
    if (store.Any()) {
      noSpace = noSpace || store.noSpace;
      if (why.empty()) why = store.why;
    }
  }
  if (lost.empty()) return;
  std::string what;
  for (size_t i = 0; i < lost.size(); ++i) what += (i == 0 ? "" : ", ") + lost[i];
  throw OutputError(commandLine_.dataDir + ": not saved: " + what + ": " +
                    (noSpace ? std::string("the disk is full") : why));
}

void GameSession::WriteState() {
  if (!trace_) return;
  JsonLine line = trace_->Begin("state");
  AppendState(line, *runtime_, scene_);
  trace_->Write(line);
}

}  // namespace contrail::app
