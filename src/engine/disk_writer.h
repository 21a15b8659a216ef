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
  /// Tries again what could not be done before (writer thread, after
  /// WantRetry); true while something is still left to do.
  virtual bool RetryDiskWork() { return false; }

 protected:
  ~DiskSink() = default;
};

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
  /// Waits until every job posted so far has run.
  void Drain();
  /// Writer thread: `sink` has work to try again (a busy database); its
  /// RetryDiskWork runs every `kRetrySeconds` or so (after a job, or while
  /// the writer is idle) until it says nothing is left.
  void WantRetry(DiskSink* sink);
  /// Main thread: `sink` goes away; no retry of it runs after this returns.
  void Forget(DiskSink* sink);
  static constexpr double kRetrySeconds = 0.25;
  /// Room each job's text has from the start.
  static constexpr size_t kTextRoom = 2048;

 private:
  DiskJob& Slot();
  void Run();
  /// Runs the job in `inline_` and any retries due, on the caller's thread.
  void RunInline();
  DiskJob inline_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<DiskJob> ring_;
  std::recursive_mutex retryMutex_;  // held while retries run
  std::vector<DiskSink*> retry_;     // under retryMutex_
  size_t head_ = 0;
  size_t count_ = 0;
  uint64_t posted_ = 0;
  uint64_t finished_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace engine
