// SPDX-License-Identifier: MIT
#pragma once
/// Verification workers: each takes the oldest waiting run with FOR UPDATE
/// SKIP LOCKED, holds its row for the whole re-simulation and writes the
/// verdict and removes the row in one transaction. A worker that dies leaves
/// the row to the next; no run is verified twice.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace contrail::server {

class Clock;
class Connection;
class Metrics;
class Verifier;

/// A verdict's transaction commits without waiting for its log to reach the
/// disk (the flush was most of a verdict's write time, and all of its slow
/// tail). A database that crashes in the next fraction of a second may lose
/// the last verdicts, but only whole: the verdict, its board entries and the
/// queue row's removal go together, so such a run waits again and is
/// verified again, to the same result, from its replay, which is stored with
/// a full flush when it is posted. Nothing a player sent is ever lost.
void CommitVerdictWithoutWaitingForDisk(Connection& tx);

/// Verifies the oldest waiting run no other worker holds; false when there
/// is none. Throws DbError when the database cannot be reached.
bool VerifyNextRun(Connection& c, Verifier& verifier, const Clock& clock, Metrics* metrics, double cpuSeconds,
                   std::mutex* oneAtATime);

class VerifyWorkers {
 public:
  VerifyWorkers(std::string dbUrl, Verifier& verifier, const Clock& clock, Metrics& metrics, int count,
                double cpuSeconds);
  ~VerifyWorkers();
  void Start();
  /// Ends after the verifications in hand; what waits stays in the database.
  void Stop();
  /// A run was queued here: a sleeping worker looks now.
  void Wake();

 private:
  void Loop();
  std::string dbUrl_;
  Verifier& verifier_;
  const Clock& clock_;
  Metrics& metrics_;
  int count_;
  double cpuSeconds_;
  /// Held around a verifier that cannot run on several threads at once.
  std::mutex oneAtATime_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::thread> threads_;
};

}  // namespace contrail::server
