// SPDX-License-Identifier: MIT
#include "server/verify_queue.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "server/board.h"
#include "server/clock.h"
#include "server/db.h"
#include "server/metrics.h"
#include "server/store.h"
#include "server/verifier.h"

namespace contrail::server {

// Takes queued runs one at a time, has each replay re-simulated and stores the outcome. Start
// gives each worker thread its own Loop and Connection; Loop calls VerifyNextRun again and again
// and pauses when it finds no run. There the run id leads to the replay bytes, the bytes to a
// Verdict, and the Verdict to the runs row and, for a visible run, to RecordAccepted. The workers
// share the verifier, clock, metrics and stopping_, which ends each Loop between two runs.
void CommitVerdictWithoutWaitingForDisk(Connection& tx) { tx.Exec("SET LOCAL synchronous_commit = off"); }

// The claim on a run is only a row lock that ends with the transaction, so every write must go
// through tx: committed apart, a row could leave the queue without its verdict.
bool VerifyNextRun(Connection& c, Verifier& verifier, const Clock& clock, Metrics* metrics, double cpuSeconds,
                   std::mutex* oneAtATime) {
  return InTransaction(c, [&](Connection& tx) {
    // OF q locks the queue row and not the run. With runs A and B waiting and A held by another
    // worker, SKIP LOCKED hands out B instead of blocking; equal queue times go by run_id.
    const Result next = tx.Exec(
        "SELECT q.run_id, r.player_id FROM verify_queue q JOIN runs r ON r.id = q.run_id "
        "ORDER BY q.queued, q.run_id LIMIT 1 FOR UPDATE OF q SKIP LOCKED");
    if (next.Rows() == 0) return false;
    const std::string run = next.Text(0, 0);
    const std::string player = next.Text(0, 1);
    const Result replay = tx.ExecBinary("SELECT bytes FROM replays WHERE run_id = $1", {run});
    const std::string bytes = replay.Rows() == 1 ? replay.Text(0, 0) : std::string();

    const auto started = std::chrono::steady_clock::now();
    Verdict verdict;
    try {
      // Stays empty when oneAtATime is null; otherwise it is held for Verify alone and released,
      // also on an exception, before the verdict is written.
      std::unique_lock<std::mutex> lock;
      if (oneAtATime) lock = std::unique_lock(*oneAtATime);
      verdict = verifier.Verify(bytes, cpuSeconds);
    } catch (const std::exception& e) {
      // A replay that breaks the re-simulation is refused, never retried
      // forever.
      spdlog::error("run {}: the re-simulation failed: {}", run, e.what());
      verdict = Verdict{false, "unreadable", 0, 0};
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const std::int64_t now = clock.NowMs();
    CommitVerdictWithoutWaitingForDisk(tx);
    if (verdict.accepted) {
      // RETURNING tells in the same statement whether run and player are both visible: a hidden
      // one still gets its accepted status and score but is not passed to RecordAccepted.
      const Result visible = tx.Exec(
          "UPDATE runs r SET status = 'accepted', reason = NULL, score = $2, coins = $3, verified "
          "= " CONTRAIL_TS(4) " FROM players p WHERE r.id = $1 AND p.id = r.player_id "
          "RETURNING NOT r.hidden AND NOT p.hidden",
          {run, static_cast<std::int64_t>(verdict.score), static_cast<std::int64_t>(verdict.coins), now});
      if (visible.Rows() == 1 && visible.Bool(0, 0)) RecordAccepted(tx, player, run, verdict.score, now);
    } else {
      tx.Exec("UPDATE runs SET status = 'rejected', reason = $2, verified = " CONTRAIL_TS(3) " WHERE id = $1",
              {run, verdict.reason, now});
    }
    tx.Exec("DELETE FROM verify_queue WHERE run_id = $1", {run});
    if (metrics) metrics->CountVerdict(verdict.accepted, seconds);
    spdlog::info("run {} {}{}{} in {:.1f} ms", run, verdict.accepted ? "accepted" : "rejected",
                 verdict.accepted ? ", score " + std::to_string(verdict.score) : "",
                 verdict.accepted ? "" : " (" + verdict.reason + ")", seconds * 1000);
    return true;
  });
}

VerifyWorkers::VerifyWorkers(std::string dbUrl, Verifier& verifier, const Clock& clock, Metrics& metrics,
                             int count, double cpuSeconds)
    : dbUrl_(std::move(dbUrl)),
      verifier_(verifier),
      clock_(clock),
      metrics_(metrics),
      count_(count),
      cpuSeconds_(cpuSeconds) {}

VerifyWorkers::~VerifyWorkers() { Stop(); }

void VerifyWorkers::Start() {
  for (int i = 0; i < count_; ++i) threads_.emplace_back([this] { Loop(); });
}

void VerifyWorkers::Stop() {
  stopping_ = true;
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
  // With the list empty, a second Stop, such as the destructor's after an explicit one, has
  // nothing to join.
  threads_.clear();
}

void VerifyWorkers::Wake() { wake_.notify_one(); }

void VerifyWorkers::Loop() {
  std::unique_ptr<Connection> c;
  auto pause = [&](std::chrono::milliseconds ms) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, ms, [&] { return stopping_.load(); });
  };
  bool reported = false;
  // An hour back is more than the ten minutes between sweeps, so the first connected pass sweeps
  // at once.
  auto lastSweep = std::chrono::steady_clock::now() - std::chrono::hours(1);
  while (!stopping_) {
    try {
      if (!c)
        c = std::make_unique<Connection>(dbUrl_);
      else if (!c->Healthy())
        c->Reconnect();
      if (reported) spdlog::info("verification worker: the database is back");
      reported = false;
      // Tickets a day past their end can never be used: every ten minutes
      // each worker removes them (the same statement, whoever runs it).
      if (std::chrono::steady_clock::now() - lastSweep > std::chrono::minutes(10)) {
        lastSweep = std::chrono::steady_clock::now();
        c->Exec("DELETE FROM tickets WHERE expires < " CONTRAIL_TS(1) " - interval '1 day'",
                {clock_.NowMs()});
      }
      const bool did = VerifyNextRun(*c, verifier_, clock_, &metrics_, cpuSeconds_,
                                     verifier_.ThreadSafe() ? nullptr : &oneAtATime_);
      // Other servers queue runs too: an idle worker looks again soon.
      if (!did) pause(std::chrono::milliseconds(200));
    } catch (const DbError& e) {
      // Keeps an outage to one error line: later failures stay quiet until a pass gets beyond
      // connecting and clears the flag.
      if (!reported) spdlog::error("verification worker: {}", e.what());
      reported = true;
      pause(std::chrono::milliseconds(500));
    } catch (const std::exception& e) {
      spdlog::error("verification worker: {}", e.what());
      pause(std::chrono::milliseconds(500));
    }
  }
  verifier_.ThreadDone();
}

}  // namespace contrail::server
