// SPDX-License-Identifier: MIT
#pragma once
/// `contrail-server admin ...`: an operator's commands on the database.

#include <ostream>
#include <string>
#include <vector>

namespace contrail::server {

/// Runs one command; returns the exit status (0 done, 1 nothing to act on or
/// the database failed, 2 a bad command), having printed what happened.
int RunAdmin(const std::string& dbUrl, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err);

}  // namespace contrail::server
