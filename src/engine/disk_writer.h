// SPDX-License-Identifier: MIT
#pragma once
/// The one thread besides the main thread: it writes saved data to disk so
/// that no frame waits on a sync or a busy database.
///
/// The rule: everything in the game runs on the main thread, with no locks,
/// except the work handed to this writer. A client posts jobs from the main
/// thread; each job runs later on the writer thread, in the order posted, on
/// data that the job carries (the main thread never shares its own state
/// with a job). What a job must hand back (a result, an error) it leaves
/// under the client's own lock, and the main thread picks it up at a point
/// of its choosing, so that nothing the game traces depends on the writer's
/// timing. A client drains the writer before it goes away; the writer itself
/// finishes every job posted before it stops, so a normal shutdown waits
/// for the disk.
///
/// Group commit, as databases do it: when the writer wakes it takes every
/// job queued, runs them in order, then lets each client that had a job in
/// the group make its writes durable once (one sync per file for the whole
/// group). Groups start at most once every `kGroupSeconds`, so a run that
/// saves at every coin syncs once a second at most; a Drain (a purchase, the
/// shutdown, a read of the database) starts its group at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A browser page without threads writes into its in-memory file system,
// which never waits on a disk: there the jobs run at once, in the same order.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define CONTRAIL_DISK_WRITER_INLINE 1
#else
#define CONTRAIL_DISK_WRITER_INLINE 0
#endif

namespace engine {

class DiskSink;

/// One job: its client and what it carries. The texts keep their room when
/// a job slot is reused, so that posting allocates nothing in steady play.
struct DiskJob {
  DiskSink* sink = nullptr;
  int kind = 0;
  std::string text;
  std::string text2;
  int64_t number = 0;
  double real = 0.0;
};

/// A client of the writer: runs its jobs on the writer thread.
class DiskSink {
 public:
  virtual void RunDiskJob(DiskJob& job) = 0;
  /// Writer thread, once after the jobs of a group that held any of this
  /// sink's: what those jobs wrote is made durable here, once.
  virtual void EndDiskGroup() {}
  /// Sinks end their groups in this order, lowest first: saves (0) before
  /// logs, so that a log never takes the room a save of the same group needs.
  virtual int DiskGroupOrder() const { return 0; }
  /// Writer thread: a save found the disk full. A sink whose data matters
  /// less than a save (a log, registered with GivesSpace) gives its room up;
  /// true when it freed any.
  virtual bool ReleaseDiskSpace() { return false; }
  /// Tries again what could not be done before (writer thread, after
  /// WantRetry); true while something is still left to do.
  virtual bool RetryDiskWork() { return false; }

 protected:
  ~DiskSink() = default;
};

/// Whether a failed write's `errno` says the disk (or the user's share of
/// it, or the file's size limit) has no room left.
bool IsNoSpaceError(int error);

class DiskWriter {
 public:
  DiskWriter();
  /// Finishes every job posted, then stops the thread.
  ~DiskWriter();
  DiskWriter(const DiskWriter&) = delete;
  DiskWriter& operator=(const DiskWriter&) = delete;

  /// Queues a job (main thread). `fill` sets the job's fields in its slot.
  template <class Fill>
  void Post(DiskSink* sink, int kind, Fill&& fill) {
#if CONTRAIL_DISK_WRITER_INLINE
    inline_.sink = sink;
    inline_.kind = kind;
    fill(inline_);
    RunInline();
#else
    std::lock_guard lock(mutex_);
    DiskJob& job = Slot();
    job.sink = sink;
    job.kind = kind;
    fill(job);
    wake_.notify_one();
#endif
  }
  /// Waits until every job posted so far has run and its group has ended
  /// (its writes are durable); the group starts at once.
  void Drain();
  /// Writer thread: `sink` has work to try again (a busy database); its
  /// RetryDiskWork runs every `kRetrySeconds` or so (after a group, or while
  /// the writer is idle) until it says nothing is left.
  void WantRetry(DiskSink* sink);
  /// Main thread: `sink` goes away; no retry of it runs after this returns,
  /// nor any ReleaseDiskSpace.
  void Forget(DiskSink* sink);
  /// Main thread: `sink` gives its room up to a save that finds the disk full
  /// (until Forget).
  void GivesSpace(DiskSink* sink);
  /// Writer thread: a save found the disk full; asks the sinks that give
  /// space to free theirs. True when any freed something, so the save is
  /// worth trying again at once.
  bool FreeSpaceForSave();
  /// Any thread: a save found the disk full.
  void NoteDiskFull();
  /// Main thread: true once per run, the first time after the disk filled
  /// (the player is told then).
  bool TakeDiskFullNotice();
  /// Groups ended so far (each one at most one sync per file).
  uint64_t GroupsEnded();
  static constexpr double kRetrySeconds = 0.25;
  /// The least time between the starts of two groups that nobody waits for.
  static constexpr double kGroupSeconds = 1.0;
  /// Room each job's text has from the start.
  static constexpr size_t kTextRoom = 2048;

 private:
  DiskJob& Slot();
  void Run();
  /// Runs the `count` jobs of `group_` from `head`, then ends the group of
  /// each sink they belong to (writer thread, or the caller's inline).
  void RunGroup(size_t head, size_t count);
  void RunRetries();
  /// Runs the job in `inline_` and any retries due, on the caller's thread.
  void RunInline();
  DiskJob inline_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<DiskJob> ring_;
  std::vector<DiskJob> group_;          // writer side: the jobs of the group running
  std::vector<DiskSink*> groupSinks_;   // writer side: the sinks of that group
  std::recursive_mutex retryMutex_;     // held while retries run
  std::vector<DiskSink*> retry_;        // under retryMutex_
  std::vector<DiskSink*> spaceGivers_;  // under retryMutex_
  size_t head_ = 0;
  size_t count_ = 0;
  uint64_t posted_ = 0;
  uint64_t finished_ = 0;
  uint64_t drainTarget_ = 0;  // a Drain waits for the jobs up to this one: no pacing until then
  uint64_t groups_ = 0;
  bool stopping_ = false;
  std::atomic<int> diskFull_{0};  // 0: never full; 1: full, not told yet; 2: told
  std::thread thread_;
};

}  // namespace engine
