// SPDX-License-Identifier: MIT
#include "sdk/pending_reports.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace sdk {

bool IsSoundReport(const PendingReport& r, std::string& why) {
  if (r.id.empty() || r.id.size() > kMaxReportIdText) {
    why = "an id that is empty or too long";
    return false;
  }
  if (r.time.size() > kMaxReportTimeText) {
    why = "a time that is too long";
    return false;
  }
  switch (r.kind) {
    case PendingReport::kScore:
      if (r.number < 0) {
        why = "a negative score";
        return false;
      }
      return true;
    case PendingReport::kSteps:
      if (r.number < std::numeric_limits<int32_t>::min() || r.number > std::numeric_limits<int32_t>::max()) {
        why = "steps beyond 32 bits";
        return false;
      }
      return true;
    case PendingReport::kProgress:
      if (!std::isfinite(r.progress)) {
        why = "a progress that is not a finite number";
        return false;
      }
      return true;
    default:
      why = "an unknown kind of report";
      return false;
  }
}

void AppendPendingLine(std::string& out, const PendingReport& r) {
  const nlohmann::json line = {{"kind", r.kind},         {"id", r.id},
                               {"time", r.time},         {"number", r.number},
                               {"progress", r.progress}, {"rid", r.reportId}};
  out += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out += '\n';
}

namespace {

/// A whole number within int64 as JSON holds it: never a float converted
/// (1e300 has no int64), never an unsigned one past the signed range.
bool ReadInt64(const nlohmann::json& line, const char* key, int64_t& out) {
  const auto it = line.find(key);
  if (it == line.end()) return false;
  if (it->is_number_unsigned()) {
    const uint64_t v = it->get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(v);
    return true;
  }
  if (!it->is_number_integer()) return false;
  out = it->get<int64_t>();
  return true;
}

bool ReadText(const nlohmann::json& line, const char* key, std::string& out) {
  const auto it = line.find(key);
  if (it == line.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::vector<PendingReport> ParsePendingReports(std::string_view text, size_t& skipped) {
  std::vector<PendingReport> out;
  skipped = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view lineText = text.substr(start, end - start);
    start = end + 1;
    if (lineText.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const auto line = nlohmann::json::parse(lineText.begin(), lineText.end(), nullptr, false);
    PendingReport r;
    int64_t kind = -1;
    bool ok = !line.is_discarded() && line.is_object() && ReadInt64(line, "kind", kind) &&
              ReadText(line, "id", r.id) && ReadText(line, "time", r.time) &&
              ReadInt64(line, "number", r.number);
    if (ok) {
      const auto progress = line.find("progress");
      ok = progress != line.end() && progress->is_number();
      if (ok) r.progress = progress->get<double>();
    }
    // A line of an older file has no id: it is given one before it is applied.
    if (ok && line.contains("rid")) ok = ReadInt64(line, "rid", r.reportId) && r.reportId >= 0;
    std::string why;
    if (ok) {
      r.kind = kind >= 0 && kind <= PendingReport::kSteps ? static_cast<int>(kind) : -1;
      ok = IsSoundReport(r, why);
    }
    if (!ok) {
      ++skipped;
      continue;
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace sdk
