// SPDX-License-Identifier: MIT
#include "engine/disk_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace engine {

bool IsNoSpaceError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

DiskWriter::DiskWriter() : ring_(64), group_(64) {
  // Room for the texts of play (a preferences file, an analytics line) from
  // the start, so that handing one over allocates nothing in play.
  for (std::vector<DiskJob>* jobs : {&ring_, &group_})
    for (DiskJob& job : *jobs) job.text.reserve(kTextRoom);
  groupSinks_.reserve(8);
}

DiskWriter::~DiskWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
}

DiskJob& DiskWriter::Slot() {
  // The thread starts with the first job: a runtime that never saves
  // anything (most tests) has none.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  if (count_ == ring_.size()) {
    // Full: more jobs waiting than ever before. Grow, keeping their order.
    std::vector<DiskJob> bigger(ring_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
    ring_ = std::move(bigger);
    head_ = 0;
  }
  ++posted_;
  return ring_[(head_ + count_++) % ring_.size()];
}

void DiskWriter::RunGroup(size_t head, size_t count) {
  groupSinks_.clear();
  for (size_t i = 0; i < count; ++i) {
    DiskJob& job = group_[(head + i) % group_.size()];
    job.sink->RunDiskJob(job);
    if (std::find(groupSinks_.begin(), groupSinks_.end(), job.sink) == groupSinks_.end())
      groupSinks_.push_back(job.sink);
    job.sink = nullptr;
  }
  // Saves before logs, each in the order it first came; a handful of sinks,
  // sorted in place (a library sort may take a buffer from the heap).
  for (size_t i = 1; i < groupSinks_.size(); ++i)
    for (size_t j = i; j > 0 && groupSinks_[j - 1]->DiskGroupOrder() > groupSinks_[j]->DiskGroupOrder(); --j)
      std::swap(groupSinks_[j - 1], groupSinks_[j]);
  for (DiskSink* sink : groupSinks_) sink->EndDiskGroup();
}

void DiskWriter::RunRetries() {
  std::lock_guard retryLock(retryMutex_);
  for (size_t i = 0; i < retry_.size();) {
    if (retry_[i]->RetryDiskWork())
      ++i;
    else
      retry_.erase(retry_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void DiskWriter::RunInline() {
  std::swap(group_[0], inline_);
  RunGroup(0, 1);
  std::swap(group_[0], inline_);
  ++groups_;
  RunRetries();
}

void DiskWriter::Drain() {
  std::unique_lock lock(mutex_);
  const uint64_t target = posted_;
  if (target > drainTarget_) {
    // The group that holds these jobs starts now, whatever its turn.
    drainTarget_ = target;
    wake_.notify_one();
  }
  done_.wait(lock, [&] { return finished_ >= target; });
}

uint64_t DiskWriter::GroupsEnded() {
  std::lock_guard lock(mutex_);
  return groups_;
}

void DiskWriter::NoteDiskFull() {
  int never = 0;
  diskFull_.compare_exchange_strong(never, 1);
}

bool DiskWriter::TakeDiskFullNotice() {
  int full = 1;
  return diskFull_.compare_exchange_strong(full, 2);
}

void DiskWriter::Forget(DiskSink* sink) {
  std::lock_guard lock(retryMutex_);
  std::erase(retry_, sink);
  std::erase(spaceGivers_, sink);
}

void DiskWriter::GivesSpace(DiskSink* sink) {
  std::lock_guard lock(retryMutex_);
  if (std::find(spaceGivers_.begin(), spaceGivers_.end(), sink) == spaceGivers_.end())
    spaceGivers_.push_back(sink);
}

bool DiskWriter::FreeSpaceForSave() {
  std::lock_guard lock(retryMutex_);
  bool freed = false;
  for (DiskSink* sink : spaceGivers_) freed = sink->ReleaseDiskSpace() || freed;
  return freed;
}

void DiskWriter::WantRetry(DiskSink* sink) {
  std::lock_guard lock(retryMutex_);
  for (DiskSink* s : retry_)
    if (s == sink) return;
  retry_.push_back(sink);
}

void DiskWriter::Run() {
  using Clock = std::chrono::steady_clock;
  const auto groupGap =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kGroupSeconds));
  const auto retryGap =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kRetrySeconds));
  // The first group nobody waits for gathers the first second's jobs.
  Clock::time_point lastGroup = Clock::now();
  Clock::time_point lastRetry = Clock::now();
  std::unique_lock lock(mutex_);
  for (;;) {
    auto ready = [&] { return count_ > 0 || stopping_; };
    bool retrying = false;
    {
      std::lock_guard retryLock(retryMutex_);
      retrying = !retry_.empty();
    }
    if (!retrying) {
      wake_.wait(lock, ready);
    } else {
      wake_.wait_for(lock, retryGap, ready);
    }
    // Jobs that nobody waits for wait for their group's turn, gathering the
    // ones that come meanwhile; a Drain or the shutdown starts it at once.
    if (count_ > 0)
      wake_.wait_until(lock, lastGroup + groupGap, [&] { return stopping_ || drainTarget_ > finished_; });
    size_t count = 0;
    if (count_ > 0) {
      // The queued jobs change places with the last group's slots, so both keep their room.
      std::swap(ring_, group_);
      const size_t head = head_;
      count = count_;
      head_ = 0;
      count_ = 0;
      lock.unlock();
      lastGroup = Clock::now();
      RunGroup(head, count);
    } else if (stopping_) {
      return;  // every job done; what still waits for a retry is kept by its sink
    } else {
      lock.unlock();
    }
    const auto now = Clock::now();
    if (now - lastRetry >= retryGap) {
      lastRetry = now;
      RunRetries();
    }
    lock.lock();
    if (count > 0) {
      finished_ += count;
      ++groups_;
      done_.notify_all();
    }
  }
}

}  // namespace engine
