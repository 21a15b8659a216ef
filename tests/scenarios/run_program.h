// SPDX-License-Identifier: MIT
#pragma once
// Runs the program headless in a fresh data folder and reads back its trace.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace scenarios {

struct Run {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  std::vector<nlohmann::json> trace;
  std::string traceText;
};

inline std::string ReadFile(const std::filesystem::path& p) { return contrail::test::TempFolder::Read(p); }

/// A data folder of its own for one test, emptied first and left behind
/// with the run's trace in it.
inline std::filesystem::path FreshDir(const std::string& name) {
  return contrail::test::TempFolder::Kept("scenario-" + name);
}

/// Runs `contrail --headless` with `args` (script text, if any, in a file of its own).
inline Run RunGame(const std::filesystem::path& dir, const std::string& args,
                   const std::string& script = "") {
  Run r;
  std::string cmd = std::string(CONTRAIL_BINARY) + " --headless --data-dir " + (dir / "data").string();
  if (!script.empty()) {
    std::ofstream(dir / "script.txt") << script;
    cmd += " --script " + (dir / "script.txt").string();
  }
  cmd += " --trace " + (dir / "trace.jsonl").string() + " " + args;
  cmd += " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.out = ReadFile(dir / "out.txt");
  r.err = ReadFile(dir / "err.txt");
  r.traceText = ReadFile(dir / "trace.jsonl");
  std::istringstream lines(r.traceText);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) r.trace.push_back(nlohmann::json::parse(line));
  return r;
}

/// Index of the first trace line at or after `from` matching `pred`, or -1.
template <class Pred>
int Find(const Run& r, Pred pred, int from = 0) {
  for (int i = from; i < static_cast<int>(r.trace.size()); ++i)
    if (pred(r.trace[i])) return i;
  return -1;
}

inline auto Bus(const std::string& event) {
  return [event](const nlohmann::json& j) { return j["ev"] == "bus" && j["event"] == event; };
}
inline auto Popup(const std::string& action, const std::string& title) {
  return [=](const nlohmann::json& j) {
    return j["ev"] == "popup" && j["action"] == action && j["title"] == title;
  };
}
inline auto Ev(const std::string& ev) {
  return [ev](const nlohmann::json& j) { return j["ev"] == ev; };
}

/// The run's `state` lines, in order.
inline std::vector<nlohmann::json> States(const Run& r) {
  std::vector<nlohmann::json> states;
  for (const auto& j : r.trace)
    if (j["ev"] == "state") states.push_back(j);
  return states;
}

}  // namespace scenarios
