// SPDX-License-Identifier: MIT
// The game-services store's writes: the reports queued in play, the writer
// thread's transactions, and the side file of the reports that wait.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/bounded_file.h"
#include "engine/disk_writer.h"
#include "engine/log.h"
#include "sdk/game_services_store.h"

namespace sdk {

namespace {

// Moves reports from the game to SQLite so that play does not wait for the disk. With a writer, a
// report goes into outbox_, one posted job takes whatever has gathered there, and ApplyAll puts it
// in a single transaction. A group that fails moves to pending_, is mirrored in the side file and
// is tried again from the front, ahead of later reports. pendingMutex_ guards these lists, the
// failure fields and the id counter; it is not held during SQL or file writes, and since it is not
// recursive, a helper that locks it must be called without it.
bool IsBusyCode(int rc) {
  const int code = rc & 0xff;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

}  // namespace

// Takes pendingMutex_ itself, so code already holding it, such as Queue, increments nextReportId_
// directly; calling this there would deadlock.
int64_t GameServicesStore::NextReportId() {
  std::lock_guard lock(pendingMutex_);
  return ++nextReportId_;
}

void GameServicesStore::QueueProgress(const std::string& id, double progress, std::string_view time) {
  if (!writer_) {
    ReportProgress(id, progress, time);
    return;
  }
  Queue(Report::kProgress, id, time, 0, progress);
}

void GameServicesStore::QueueSteps(const std::string& id, int64_t steps) {
  if (!writer_) {
    AddSteps(id, steps);
    return;
  }
  Queue(Report::kSteps, id, {}, steps, 0.0);
}

void GameServicesStore::QueueScore(const std::string& board, int64_t score, std::string_view time) {
  if (!writer_ || score < 0) {
    AddScore(board, score, time);  // a negative one is refused there, with its error
    return;
  }
  Queue(Report::kScore, board, time, score, 0.0);
  NoteBest(board, score, time);
}

// Copies the report into a slot, so the caller's views need to live only until this returns.
// Over-long texts are cut to the limits, not refused.
void GameServicesStore::Queue(int kind, std::string_view id, std::string_view time, int64_t number,
                              double progress) {
  bool post = false;
  {
    std::lock_guard lock(pendingMutex_);
    // Slots are reused with the room their texts had, so a game's end
    // allocates nothing.
    if (outboxCount_ == outbox_.size()) outbox_.emplace_back();
    Report& r = outbox_[outboxCount_++];
    r.kind = kind;
    r.id.assign(id.substr(0, kMaxReportIdText));
    r.time.assign(time.substr(0, kMaxReportTimeText));
    r.number = number;
    r.progress = progress;
    r.reportId = ++nextReportId_;
    // One job serves every report queued before it runs: three reports in a row post once, because
    // the second and third find outboxQueued_ already set. RunDiskJob clears the flag under the
    // same lock in which it takes the outbox, so a report arriving later posts a new job.
    post = !outboxQueued_;
    outboxQueued_ = true;
  }
  // Reports that come faster than the disk takes them go in one transaction.
  if (post) writer_->Post(this, kBatch, [](engine::DiskJob&) {});
}

void GameServicesStore::Flush() {
  // Drain comes before the lock: the writer's jobs need pendingMutex_ to finish, so waiting for
  // them while holding it would hang.
  if (writer_) writer_->Drain();
  std::vector<std::string> errors;
  {
    std::lock_guard lock(pendingMutex_);
    // Swapping empties errors_, which makes room for new messages and lets the logging run without
    // the lock.
    errors.swap(errors_);
  }
  for (const std::string& e : errors) engine::LogError("Game services: {}", e);
}

size_t GameServicesStore::PendingCount() {
  std::lock_guard lock(pendingMutex_);
  // Counts reports that have been tried or loaded and still wait; those in the outbox that the
  // writer has not taken are not included.
  return pending_.size();
}

GameServicesStore::Unsaved GameServicesStore::WhatIsUnsaved() {
  if (writer_) writer_->Drain();
  Unsaved out;
  std::lock_guard lock(pendingMutex_);
  // Reports in a side file that holds them all are saved for the next start.
  if (pendingFileCurrent_ && !path_.empty()) return out;
  for (const Report& r : pending_) (r.kind == Report::kScore ? out.scores : out.others)++;
  out.why = failure_;
  out.noSpace = failureNoSpace_;
  return out;
}

void GameServicesStore::KeepError(const std::string& error) {
  std::lock_guard lock(pendingMutex_);
  // A failure repeated at every retry is told once.
  if (!errors_.empty() && errors_.back() == error) return;
  // At most 16 messages are held between flushes; later ones are dropped, so a long outage cannot
  // grow the list.
  if (errors_.size() < 16) errors_.push_back(error);
}

// Runs inside the transaction of ApplyAllOnce and leaves rollback to it. A statement that was not
// prepared gives Failed.
GameServicesStore::Outcome GameServicesStore::Apply(const Report& r) {
  auto outcome = [](int rc) {
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return Outcome::Done;
    return IsBusyCode(rc) ? Outcome::Busy : Outcome::Failed;
  };
  auto run = [&](sqlite3_stmt* stmt, auto&& bind) {
    if (!stmt) return Outcome::Failed;
    bind(stmt);
    const Outcome o = outcome(sqlite3_step(stmt));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return o;
  };
  auto text = [](sqlite3_stmt* stmt, int i, const std::string& v) {
    // The text ends at its first NUL; without one, find gives npos and the whole string is bound.
    const std::string_view t = std::string_view(v).substr(0, v.find('\0'));
    // SQLITE_STATIC makes no copy, so the report must outlive the step; run clears the bindings
    // before it returns, leaving no pointer behind.
    sqlite3_bind_text(stmt, i, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
  };
  switch (r.kind) {
    case Report::kScore:
      return run(addScore_, [&](sqlite3_stmt* s) {
        text(s, 1, r.id);
        sqlite3_bind_int64(s, 2, r.number);
        text(s, 3, r.time);
        sqlite3_bind_int64(s, 4, r.reportId);
      });
    case Report::kSteps: {
      // The id is noted in the same transaction as the steps. If adding the steps fails, the
      // rollback removes the note too, so the retry is not mistaken for a repeat. A repeat changes
      // no row and counts as Done.
      const Outcome noted = run(noteSteps_, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, r.reportId); });
      if (noted != Outcome::Done || sqlite3_changes(db_) == 0) return noted;  // taken before
      return run(addSteps_, [&](sqlite3_stmt* s) {
        text(s, 1, r.id);
        sqlite3_bind_int64(s, 2, r.number);
      });
    }
    case Report::kProgress:
      return run(reportProgress_, [&](sqlite3_stmt* s) {
        text(s, 1, r.id);
        sqlite3_bind_double(s, 2, r.progress);
        // The time is bound only for an unlock: 100.0 sends it, 99.5 sends NULL.
        if (r.progress >= 100.0)
          text(s, 3, r.time);
        else
          sqlite3_bind_null(s, 3);
      });
    default:
      // An unknown kind counts as done, so it cannot hold back the reports grouped with it.
      return Outcome::Done;
  }
}

GameServicesStore::Outcome GameServicesStore::ApplyAllOnce(const std::vector<Report>& reports, size_t count) {
  auto failed = [this] {
    // The error is read before any ROLLBACK, which would replace the connection's code and message
    // with its own.
    const int code = sqlite3_extended_errcode(db_);
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    const bool busy = IsBusyCode(code);
    std::lock_guard lock(pendingMutex_);
    failure_ = sqlite3_errmsg(db_);
    failureNoSpace_ = (code & 0xff) == SQLITE_FULL || engine::IsNoSpaceError(sqlite3_system_errno(db_));
    return busy ? Outcome::Busy : Outcome::Failed;
  };
  // IMMEDIATE takes the write lock at once, so a database held by another writer shows up here,
  // before any report is applied.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
  for (size_t i = 0; i < count; ++i) {
    if (Apply(reports[i]) != Outcome::Done) {
      const Outcome o = failed();
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return o;
    }
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const Outcome o = failed();
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return o;
  }
  return Outcome::Done;
}

GameServicesStore::Outcome GameServicesStore::ApplyAll(const std::vector<Report>& reports, size_t count) {
  // A database that is not ready gives Busy, which keeps the reports waiting without an error
  // message.
  if (!db_ || !EnsureReady()) return Outcome::Busy;
  Outcome o = ApplyAllOnce(reports, count);
  // A full disk: what the log holds goes before a report does.
  if (o == Outcome::Failed && writer_) {
    bool noSpace = false;
    {
      std::lock_guard lock(pendingMutex_);
      noSpace = failureNoSpace_;
    }
    if (noSpace) writer_->NoteDiskFull();
    while (noSpace && o == Outcome::Failed && writer_->FreeSpaceForSave()) o = ApplyAllOnce(reports, count);
  }
  if (o == Outcome::Failed) {
    std::string why;
    {
      std::lock_guard lock(pendingMutex_);
      why = failure_;
    }
    KeepError("cannot write to the database (the reports wait and are tried again): " + why);
  }
  return o;
}

void GameServicesStore::RunDiskJob(engine::DiskJob& job) {
  if (job.kind == kResume) {
    ApplyPending();
    return;
  }
  size_t count = 0;
  bool waiting = false;
  {
    std::lock_guard lock(pendingMutex_);
    // The outbox changes places with the writer's own list: both keep their slots.
    std::swap(taken_, outbox_);
    // The count must travel with the list: slots past it hold old reports kept for their room.
    // With five slots and two reports queued, only the first two are new.
    count = outboxCount_;
    outboxCount_ = 0;
    outboxQueued_ = false;
    waiting = !pending_.empty();
  }
  if (count == 0) return;
  if (!waiting && ApplyAll(taken_, count) == Outcome::Done) return;
  // Behind the reports already waiting, so the order holds.
  {
    std::lock_guard lock(pendingMutex_);
    pending_.insert(pending_.end(), taken_.begin(), taken_.begin() + static_cast<std::ptrdiff_t>(count));
  }
  if (waiting) {
    ApplyPending();
  } else {
    WritePendingFile();
    writer_->WantRetry(this);
  }
}

bool GameServicesStore::RetryDiskWork() {
  ApplyPending();
  std::lock_guard lock(pendingMutex_);
  return !pending_.empty() || !ready_;
}

void GameServicesStore::ApplyPending() {
  std::vector<Report> work;
  {
    std::lock_guard lock(pendingMutex_);
    // Works on a copy, so reports can be queued while the disk is busy.
    work = pending_;
  }
  if (work.empty()) return;
  const bool done = ApplyAll(work, work.size()) == Outcome::Done;
  if (done) {
    std::lock_guard lock(pendingMutex_);
    // Erases just the number applied, from the front. A crash before the side file is rewritten
    // leaves applied reports in it, and their ids keep scores and steps from counting twice.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(work.size()));
  }
  WritePendingFile();
  if (writer_ && !done) writer_->WantRetry(this);
}

void GameServicesStore::WritePendingFile() {
  const std::string path = PendingPath();
  if (path.empty()) return;
  std::string text;
  {
    std::lock_guard lock(pendingMutex_);
    for (const Report& r : pending_) AppendPendingLine(text, r);
  }
  auto written = [&](bool current) {
    std::lock_guard lock(pendingMutex_);
    pendingFileCurrent_ = current;
  };
  if (text.empty()) {
    ::unlink(path.c_str());
    written(true);
    return;
  }
  // A whole new file renamed over the old, made here and never through a link.
  static std::atomic<int> counter{0};
  const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    // The data is synced before the rename, so the final name does not come to point at contents
    // that never reached the disk.
    ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  }
  if (!ok) {
    const int error = errno;
    if (fd >= 0) ::unlink(temp.c_str());
    if (engine::IsNoSpaceError(error) && writer_) writer_->NoteDiskFull();
    KeepError(path + ": cannot keep the reports waiting for the database (they are kept in memory): " +
              std::strerror(error));
  }
  written(ok);
}

void GameServicesStore::LoadPendingFile() {
  const std::string path = PendingPath();
  if (path.empty()) return;
  std::string text;
  std::string problem;
  std::error_code ec;
  // symlink_status does not follow links, so a link at this path is ignored, as is a missing file.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return;
  if (!engine::ReadBoundedFile(path, kMaxPendingFileBytes, text, problem)) {
    KeepError(path + ": " + problem);
    return;
  }
  size_t skipped = 0;
  std::vector<Report> loaded = ParsePendingReports(text, skipped);
  if (skipped > 0)
    KeepError(path + ": " + std::to_string(skipped) + " line(s) that are no sound report were left out");
  bool givenIds = false;
  {
    std::lock_guard lock(pendingMutex_);
    for (Report& r : loaded) {
      if (r.reportId != 0) continue;
      r.reportId = ++nextReportId_;
      givenIds = true;
    }
    // Loaded reports go in front, since they are older than whatever this run has added.
    pending_.insert(pending_.begin(), loaded.begin(), loaded.end());
  }
  // A line of an older file goes back to disk with its new id before it is
  // applied, so a kill after the commit cannot apply it twice.
  if (givenIds) WritePendingFile();
}

}  // namespace sdk
