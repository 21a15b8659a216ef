// SPDX-License-Identifier: MIT
#pragma once
/// The side file of game-services reports that wait for the database
/// (`game_services.db.pending`): one JSON object a line, rewritten whole on
/// every change. The next start reads it back, so its reader takes any
/// bytes: a line that is not a sound report is skipped and counted, never
/// trusted.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

struct PendingReport {
  enum Kind { kScore = 0, kProgress = 1, kSteps = 2 };
  int kind = kScore;
  std::string id;  // board or achievement
  std::string time;
  int64_t number = 0;  // a score (0 or more), or steps
  double progress = 0.0;
  /// Tells this report apart from every other one, across runs, so that a
  /// report already in the database is not applied again (a kill after the
  /// database took the reports and before the side file was emptied). 0:
  /// none yet (a line of an older file); one is given before it is applied.
  int64_t reportId = 0;
};

/// What a report may hold: the limits of the reader, and of what the game
/// queues in the first place.
inline constexpr size_t kMaxReportIdText = 512;
inline constexpr size_t kMaxReportTimeText = 64;
/// The largest side file read back, as for the game's other files: room for
/// some hundred thousand reports of a long run on a full disk.
inline constexpr size_t kMaxPendingFileBytes = 16u << 20;

/// Whether `r` is a report the database may take: a known kind, a score of
/// 0 or more, steps within 32 bits, a finite progress, texts within bounds.
/// `why` names what is wrong.
bool IsSoundReport(const PendingReport& r, std::string& why);

/// Appends the line of `r` (with its newline) to `out`.
void AppendPendingLine(std::string& out, const PendingReport& r);

/// The sound reports of a side file's text, in order; `skipped` counts the
/// lines that are not.
std::vector<PendingReport> ParsePendingReports(std::string_view text, size_t& skipped);

}  // namespace sdk
