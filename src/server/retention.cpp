// SPDX-License-Identifier: MIT
#include "server/retention.h"

#include <string>

#include "server/store.h"

namespace contrail::server {

PrunedReplays PruneReplays(Connection& c, const ReplayRetention& policy, std::int64_t nowMs, int batch) {
  constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
  const std::int64_t rejectedBefore = nowMs - policy.rejectedDays * kDayMs;
  const std::int64_t unrankedBefore = nowMs - policy.unrankedDays * kDayMs;
  PrunedReplays pruned;
  // One pass over the replays in the order of their key, a page at a time:
  // each replay is looked at once however large the table, and each page's
  // deletion commits on its own. Run IDs sort after the empty text.
  std::string after;
  for (;;) {
    const Result page = c.Exec(
        "SELECT max(run_id) FROM (SELECT run_id FROM replays WHERE run_id > $1 ORDER BY run_id LIMIT $2) p",
        {after, batch});
    if (page.IsNull(0, 0)) return pruned;
    const std::string last = page.Text(0, 0);
    const Result r = c.Exec(
        "DELETE FROM replays b USING runs r, players p "
        "WHERE b.run_id > $1 AND b.run_id <= $2 AND r.id = b.run_id AND p.id = r.player_id "
        "AND NOT r.hidden AND NOT p.hidden "
        "AND ((r.status = 'rejected' AND r.verified < " CONTRAIL_TS(3) ") "
        "OR (r.status = 'accepted' AND r.verified < " CONTRAIL_TS(4) ")) "
        "AND NOT EXISTS (SELECT 1 FROM board_entries e WHERE e.run_id = r.id) "
        "RETURNING r.status",
        {after, last, rejectedBefore, unrankedBefore});
    for (int i = 0; i < r.Rows(); ++i) ++(r.Text(i, 0) == "rejected" ? pruned.rejected : pruned.unranked);
    after = last;
  }
}

}  // namespace contrail::server
