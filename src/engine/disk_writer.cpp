#include "engine/disk_writer.h"

#include <chrono>
#include <utility>

namespace engine {

DiskWriter::DiskWriter() : ring_(64) {
  // Room for the texts of play (a preferences file, an analytics line) from
  // the start, so that handing one over allocates nothing in play.
  for (DiskJob& job : ring_) job.text.reserve(kTextRoom);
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

void DiskWriter::RunInline() {
  inline_.sink->RunDiskJob(inline_);
  inline_.sink = nullptr;
  std::lock_guard retryLock(retryMutex_);
  for (size_t i = 0; i < retry_.size();) {
    if (retry_[i]->RetryDiskWork())
      ++i;
    else
      retry_.erase(retry_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void DiskWriter::Drain() {
  std::unique_lock lock(mutex_);
  const uint64_t target = posted_;
  done_.wait(lock, [&] { return finished_ >= target; });
}

void DiskWriter::Forget(DiskSink* sink) {
  std::lock_guard lock(retryMutex_);
  std::erase(retry_, sink);
}

void DiskWriter::WantRetry(DiskSink* sink) {
  std::lock_guard lock(retryMutex_);
  for (DiskSink* s : retry_)
    if (s == sink) return;
  retry_.push_back(sink);
}

void DiskWriter::Run() {
  DiskJob job;
  job.text.reserve(kTextRoom);
  auto lastRetry = std::chrono::steady_clock::now();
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
      wake_.wait_for(lock, std::chrono::duration<double>(kRetrySeconds), ready);
    }
    if (count_ > 0) {
      // The job's texts change places with this one's, so both keep their room.
      std::swap(job, ring_[head_]);
      head_ = (head_ + 1) % ring_.size();
      --count_;
      lock.unlock();
      job.sink->RunDiskJob(job);
    } else if (stopping_) {
      return;  // every job done; what still waits for a retry is kept by its sink
    } else {
      lock.unlock();
    }
    const auto now = std::chrono::steady_clock::now();
    std::unique_lock retryLock(retryMutex_);
    if (!retry_.empty() && now - lastRetry >= std::chrono::duration<double>(kRetrySeconds)) {
      lastRetry = now;
      for (size_t i = 0; i < retry_.size();) {
        if (retry_[i]->RetryDiskWork())
          ++i;
        else
          retry_.erase(retry_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    retryLock.unlock();
    lock.lock();
    if (job.sink) {
      job.sink = nullptr;
      ++finished_;
      done_.notify_all();
    }
  }
}

}  // namespace engine
