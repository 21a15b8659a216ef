// SPDX-License-Identifier: MIT
#pragma once
/// What happens to old replays. Replays are most of the database; the runs
/// themselves (score, coins, verdict, reason) are small and always kept.
///
/// A replay is kept while its run is on a board (any period's entry, past
/// days and weeks included, so every replay a board can serve stays), while
/// the run waits for verification, and while the run or its player is hidden
/// (an operator's hide is undone by an unhide, which may bring the run back).
/// Otherwise it goes once its run was verified longer ago than the policy
/// keeps it: a rejected run's after `rejectedDays`, an accepted run that is on
/// no board (it was beaten, or was never the best) after `unrankedDays`.

#include <cstdint>

#include "server/db.h"

namespace contrail::server {

struct ReplayRetention {
  int rejectedDays = 30;
  int unrankedDays = 30;
};

struct PrunedReplays {
  std::int64_t rejected = 0;
  std::int64_t unranked = 0;
};

/// Drops the replays the policy no longer keeps, as of `nowMs`: one pass over
/// the replays in the order of their key, `batch` at a time, each page's
/// deletion committed on its own (so neither the boards nor the workers wait
/// long on it, and no page is read twice however large the table).
PrunedReplays PruneReplays(Connection& c, const ReplayRetention& policy, std::int64_t nowMs,
                           int batch = 2000);

}  // namespace contrail::server
