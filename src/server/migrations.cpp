// SPDX-License-Identifier: MIT
#include "server/migrations.h"

#include <stdexcept>

#include "server/db.h"

namespace contrail::server {

// Everything runs in one transaction, so a script that fails also undoes the scripts before it.
// InTransaction may run the body again after a deadlock, so `applied` lives inside it and starts
// empty each time.
std::vector<std::string> ApplyMigrations(Connection& c, const std::vector<Migration>& migrations) {
  int newest = 0;
  for (const Migration& m : migrations) newest = std::max(newest, m.number);
  return InTransaction(c, [&](Connection& tx) {
    // Servers starting together on one database take turns here.
    tx.Exec("SELECT pg_advisory_xact_lock(7152026)");
    tx.Exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations (number integer PRIMARY KEY, name text NOT NULL, "
        "applied timestamptz NOT NULL DEFAULT now())");
    // A database without migrations reads as 0, so numbers have to start at 1.
    const Result have = tx.Exec("SELECT coalesce(max(number), 0) FROM schema_migrations");
    const int current = static_cast<int>(have.Int(0, 0));
    if (current > newest)
      throw std::runtime_error("the database's schema is at migration " + std::to_string(current) +
                               ", newer than this server's " + std::to_string(newest) +
                               ": run a newer contrail-server");
    std::vector<std::string> applied;
    for (const Migration& m : migrations) {
      // Only the highest recorded number counts, and scripts run in list order: keep the list
      // ascending. At 5, a newly added 4 would be skipped.
      if (m.number <= current) continue;
      tx.ExecScript(m.sql);
      tx.Exec("INSERT INTO schema_migrations (number, name) VALUES ($1, $2)", {m.number, m.name});
      applied.push_back(m.name);
    }
    return applied;
  });
}

}  // namespace contrail::server
