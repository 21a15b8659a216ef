// SPDX-License-Identifier: MIT
#pragma once
/// The schema's numbered migrations (src/server/migrations/NNN_what.sql,
/// compiled in), applied at start in one transaction.

#include <string>
#include <vector>

namespace contrail::server {

class Connection;

struct Migration {
  int number;
  const char* name;
  const char* sql;
};

const std::vector<Migration>& EmbeddedMigrations();

/// Brings the database up to the newest migration; returns the log of what
/// it applied. Throws std::runtime_error for a database whose schema is newer
/// than this server's (it is left untouched).
std::vector<std::string> ApplyMigrations(Connection& c, const std::vector<Migration>& migrations);

}  // namespace contrail::server
