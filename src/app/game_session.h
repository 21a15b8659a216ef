// SPDX-License-Identifier: MIT
#pragma once
/// One run of the game: the runtime, the built default scene and the trace,
/// shared by the headless runner, the desktop runner and the tests.

#include <cstdio>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/fixed_steps.h"
#include "app/online_screens.h"
#include "app/online_service.h"
#include "app/replay_recorder.h"
#include "app/trace_sources.h"
#include "app/trace_writer.h"
#include "content/game_scene.h"
#include "engine/folder_lock.h"
#include "engine/runtime.h"

namespace contrail::app {

/// What went wrong before the game could run (bad files); exit status 2.
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An output that cannot be written (the trace, the summary); exit status 1
/// with the message.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GameSession {
 public:
  /// Loads the designer data, creates the runtime (seed, data folder) and
  /// builds the scene. Throws SetupError for an unreadable or invalid file.
  /// `installPlatform` runs after the runtime exists and before the scene is
  /// built (the desktop installs its audio, input and application backends).
  template <class InstallPlatform>
  GameSession(const CommandLine& cl, InstallPlatform&& installPlatform) : commandLine_(cl) {
    Prepare();
    installPlatform(*runtime_);
    Build();
  }
  explicit GameSession(const CommandLine& cl) : GameSession(cl, [](engine::Runtime&) {}) {}
  ~GameSession();

  engine::Runtime& Runtime() { return *runtime_; }
  content::GameScene& Scene() { return scene_; }
  const content::GameScene& Scene() const { return scene_; }
  TraceWriter* Trace() { return trace_.get(); }
  /// Records every game (null when the scene has no game mode).
  ReplayRecorder* Recorder() { return recorder_.get(); }
  /// The online scores (null without a services address, or in a
  /// re-simulation).
  OnlineService* Online() { return online_.get(); }
  /// Turns the front end's frame times into ticks.
  FixedSteps& Steps() { return steps_; }
  /// The designer data's text the scene was built from.
  const std::string& DesignerData() const { return sceneText_; }
  /// The frame's interface cues were cleared.
  void CuesCleared() {
    if (recorder_) recorder_->CuesCleared();
  }

  /// One frame of `seconds` of game-loop time. Throws OutputError when the
  /// trace could not be written.
  void Frame(float seconds);
  /// Throws OutputError when a trace line could not be written so far.
  void CheckTrace() const;
  /// Game-loop time so far.
  double Time() const;
  /// The application asked to quit, --max-seconds is reached, or a stop
  /// signal came (stop_signals.h).
  bool ShouldStop() const;
  bool QuitRequested() const;

  /// Writes a `state` trace line (no trace: nothing).
  void WriteState();
  /// The run's end: saves what is unsaved and waits for the disk. Throws
  /// OutputError naming what could not be saved (the coins and settings,
  /// scores) and why (the disk is full), so the run exits 1.
  void FinishSaving();

 private:
  void Prepare();
  void Build();

  CommandLine commandLine_;
  /// Held for the whole session, released last.
  engine::FolderLock folderLock_;
  std::string sceneText_;
  std::unique_ptr<engine::Runtime> runtime_;
  content::GameScene scene_;
  std::FILE* traceFile_ = nullptr;
  bool ownsTraceFile_ = false;
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<TraceSources> listeners_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::string servicesUrl_;
  std::unique_ptr<OnlineService> online_;
  std::unique_ptr<OnlineScreens> onlineScreens_;
  FixedSteps steps_;
};

}  // namespace contrail::app
