// SPDX-License-Identifier: MIT
#include "server/admin.h"

#include "server/clock.h"
#include "server/db.h"
#include "server/secrets.h"
#include "server/server.h"
#include "server/store.h"

namespace contrail::server {

// Checks an operator's command completely before it touches the database, then runs it on a
// connection of its own. A mistyped command therefore returns 2 with no database contact. Past the
// checks, the command lists rejections, prunes replays or changes the hidden mark of one player or
// run, and reports to `out`. An ID that matches nothing, or an exception on the way, is reported
// to `err` and returns 1.
int RunAdmin(const std::string& dbUrl, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err, const ReplayRetention& retention) {
  const std::string usage =
      "usage: contrail-server admin hide-player ID | unhide-player ID | hide-run ID | unhide-run ID | "
      "rejections [COUNT] | prune-replays";
  if (args.empty()) {
    err << usage << "\n";
    return 2;
  }
  const std::string& command = args[0];
  const bool hides = command == "hide-player" || command == "unhide-player" || command == "hide-run" ||
                     command == "unhide-run";
  // The four hide commands have the same shape and are checked together: exactly one ID follows,
  // and it must be well formed before it reaches SetPlayerHidden or SetRunHidden.
  if (hides && (args.size() != 2 || !IsIdentifier(args[1]))) {
    err << "contrail-server admin " << command << ": expected one ID ([A-Za-z0-9_-], 1 to 64 characters)\n";
    return 2;
  }
  int count = 20;
  if (command == "rejections") {
    if (args.size() > 2 ||
        (args.size() == 2 && (args[1].empty() || args[1].size() > 6 ||
                              args[1].find_first_not_of("0123456789") != std::string::npos))) {
      err << "contrail-server admin rejections: COUNT is a whole number from 1 to 999999\n";
      return 2;
    }
    // At most six digits get this far, so std::stoi stays within int; a COUNT of 0 is raised to 1.
    if (args.size() == 2) count = std::max(1, std::stoi(args[1]));
  } else if (command == "prune-replays") {
    if (args.size() != 1) {
      err << "contrail-server admin prune-replays: takes no arguments (--keep-rejected-days and "
             "--keep-unranked-days come before admin)\n";
      return 2;
    }
  } else if (!hides) {
    err << "contrail-server admin: unknown command '" << command.substr(0, 40) << "'\n" << usage << "\n";
    return 2;
  }
  try {
    PrepareDatabase(dbUrl);
    Connection c(dbUrl);
    if (command == "rejections") {
      const std::vector<Rejection> list = RecentRejections(c, count);
      if (list.empty()) out << "no rejected runs\n";
      for (const Rejection& r : list)
        out << FormatTime(r.verified) << "  run " << r.run << "  player " << r.player << "  " << r.reason
            << "\n";
      return 0;
    }
    if (command == "prune-replays") {
      const PrunedReplays pruned = PruneReplays(c, retention, Clock().NowMs());
      out << "dropped " << pruned.rejected << " replays of rejected runs verified over "
          << retention.rejectedDays << " days ago and " << pruned.unranked
          << " of accepted runs on no board verified over " << retention.unrankedDays << " days ago\n";
      return 0;
    }
    // The command's own text selects the action: unhide-run does not start with "hide", so `hide`
    // is false, and it has no "player" in it, so a run is changed.
    const bool hide = command.rfind("hide", 0) == 0;
    const bool player = command.find("player") != std::string::npos;
    const bool found = player ? SetPlayerHidden(c, args[1], hide) : SetRunHidden(c, args[1], hide);
    if (!found) {
      err << "contrail-server admin: there is no " << (player ? "player " : "run ") << args[1] << "\n";
      return 1;
    }
    out << (player ? "player " : "run ") << args[1] << (hide ? " hidden" : " shown again") << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << "contrail-server admin: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace contrail::server
