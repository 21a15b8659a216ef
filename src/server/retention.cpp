// SPDX-License-Identifier: MIT
#include "server/retention.h"

#include "server/store.h"

namespace contrail::server {

PrunedReplays PruneReplays(Connection& c, const ReplayRetention& policy, std::int64_t nowMs, int batch) {
  constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
  const std::int64_t rejectedBefore = nowMs - policy.rejectedDays * kDayMs;
  const std::int64_t unrankedBefore = nowMs - policy.unrankedDays * kDayMs;
  PrunedReplays pruned;
  for (;;) {
    // A replay row a worker or another prune holds is left for the next pass.
    const Result r = InTransaction(c, [&](Connection& tx) {
      return tx.Exec(
          "DELETE FROM replays b USING runs r WHERE b.run_id = r.id AND b.run_id IN ("
          "SELECT d.run_id FROM replays d JOIN runs dr ON dr.id = d.run_id "
          "JOIN players p ON p.id = dr.player_id "
          "WHERE NOT dr.hidden AND NOT p.hidden "
          "AND ((dr.status = 'rejected' AND dr.verified < " CONTRAIL_TS(1) ") "
          "OR (dr.status = 'accepted' AND dr.verified < " CONTRAIL_TS(2) ")) "
          "AND NOT EXISTS (SELECT 1 FROM board_entries e WHERE e.run_id = dr.id) "
          "LIMIT $3 FOR UPDATE OF d SKIP LOCKED) "
          "RETURNING r.status",
          {rejectedBefore, unrankedBefore, batch});
    });
    for (int i = 0; i < r.Rows(); ++i) ++(r.Text(i, 0) == "rejected" ? pruned.rejected : pruned.unranked);
    if (r.Rows() < batch) return pruned;
  }
}

}  // namespace contrail::server
