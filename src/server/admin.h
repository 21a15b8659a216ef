// SPDX-License-Identifier: MIT
#pragma once
/// `contrail-server admin ...`: an operator's commands on the database.

#include <ostream>
#include <string>
#include <vector>

#include "server/retention.h"

namespace contrail::server {

/// Runs one command; returns the exit status (0 done, 1 nothing to act on or
/// the database failed, 2 a bad command), having printed what happened.
/// `prune-replays` drops what `retention` no longer keeps (retention.h).
int RunAdmin(const std::string& dbUrl, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err, const ReplayRetention& retention = {});

}  // namespace contrail::server
