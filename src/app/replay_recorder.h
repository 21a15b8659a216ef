// SPDX-License-Identifier: MIT
#pragma once
/// Records each game of a session as a replay (replay_format.h): what every
/// tick read besides the simulation's own state, sampled around the tick.
/// Before a tick: the steering side the physics steps will read, the
/// joystick, the focus, the screen size, the clicks made between frames and
/// the ad network's settings; after it: the keys that went down and the
/// touches that began or ended in it. Everything goes into storage given
/// room when the session begins, so a tick of play allocates nothing.
///
/// When a game ends, `replays/last.replay` in the data folder is replaced by
/// it, and it is kept among the ten best (`replays/best-*.replay`) when its
/// survive time is one of them: written by the disk writer's thread, whole
/// or not at all.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/replay_format.h"
#include "content/game_scene.h"
#include "engine/disk_writer.h"
#include "engine/input.h"
#include "engine/runtime.h"

namespace contrail::app {

/// The ten best replays kept beside the last one.
inline constexpr size_t kBestReplaysKept = 10;

class ReplayRecorder final : public engine::DiskSink {
 public:
  /// `designerData` is the designer data's text as the session built the
  /// scene from it; `replaysDir` the folder the replays go to (empty: none
  /// are written, a game's bytes are still kept in Last).
  ReplayRecorder(engine::Runtime& runtime, const content::GameScene& scene, std::string designerData,
                 std::string replaysDir);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  void BeforeTick(float seconds);
  void AfterTick();
  /// The frame's interface cues were cleared (a new frame's clicks follow).
  void CuesCleared() { cueMark_ = 0; }
  /// A script set the simulated ad network (between frames).
  void NoteAdsReady(uint8_t placement, bool on);
  void NoteAdsNext(uint8_t result);

  /// The session ends: a game still open is kept as it stands (its result
  /// is its state now).
  void SessionEnds();

  /// The last game finished, as its file's bytes (empty before the first).
  const std::vector<uint8_t>& Last() const { return last_; }
  bool Recording() const { return recording_; }
  /// The game being played up to the last tick, as a file whose result is
  /// the state now (between two frames: a game-over popup's Watch), or the
  /// last game finished when none is open. The recording goes on untouched.
  std::vector<uint8_t> SoFar() const;
  /// Games finished so far (Last changes when this grows).
  uint64_t Finished() const { return finished_; }

  /// Sets aside every replay in `replaysDir` that cannot be read (as
  /// `NAME.damaged-N`), with an error in the log for each.
  static void SetAsideDamaged(const std::string& replaysDir);

 private:
  void OnGameBegan(int32_t n, uint64_t seed);
  void OnGameEnded();
  /// Whether touch `t` belongs to a finger the press guard turned away, which
  /// the replay leaves out from its beginning to its end.
  bool LeftOutAsGuarded(const engine::Input& input, const engine::Touch& t);
  void SamplePre();
  void Finish();
  void Save();
  /// Writer thread: writes last.replay and keeps the ten best.
  void RunDiskJob(engine::DiskJob& job) override;
  /// Writer thread, its first job: the best replays the folder already
  /// holds (beyond ten they go), kept in `best_` from then on.
  void ListBest(const std::string& dir);
  /// `dir`/`file` in `pathBuf_`, whose room is kept from one game to the next.
  const char* PathOf(std::string_view dir, const char* file);
  /// Logs what the writer could not write (main thread).
  void ReportWriteFailure();

  engine::Runtime& runtime_;
  const content::GameScene& scene_;
  std::string designerData_;
  std::string replaysDir_;
  ReplayWriter writer_;
  ReplayHeader header_;
  std::vector<uint8_t> last_;
  std::mutex failureMutex_;
  std::string failure_;  // under failureMutex_

  /// The writer thread's own: the ten best, longest first, as the folder
  /// holds them, so that a game's end lists no folder and builds its paths
  /// in room kept from the game before (it allocates nothing once warm).
  struct KeptReplay {
    long long ms = 0;
    char name[64] = {};
  };
  std::array<KeptReplay, kBestReplaysKept> best_{};
  size_t bestCount_ = 0;
  bool bestListed_ = false;
  std::string pathBuf_;
  std::string tempBuf_;

  /// Fingers whose touch the press guard turned away when it began: left
  /// out of the replay to their end (see engine::Input::NoteGuardedTouch).
  std::array<int, 8> guardedFingers_{};
  size_t guardedCount_ = 0;

  bool recording_ = false;
  bool inTick_ = false;
  bool tickOpen_ = false;
  bool beganInTick_ = false;
  bool endPending_ = false;
  bool preSampled_ = false;
  size_t cueMark_ = 0;
  uint64_t finished_ = 0;
  int steer_ = 0;
  float joyX_ = 0.0f, joyY_ = 0.0f;
  bool focus_ = true;
  float screenW_ = 0.0f, screenH_ = 0.0f;
  int pendingAdsReady_[2] = {-1, -1};
  int pendingAdsNext_ = -1;
};

}  // namespace contrail::app
