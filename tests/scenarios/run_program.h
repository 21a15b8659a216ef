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

namespace scenarios {

struct Run {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  std::vector<nlohmann::json> trace;
  std::string traceText;
};

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A data folder of its own for one test, emptied first.
inline std::filesystem::path FreshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("contrail-scenario-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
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

}  // namespace scenarios
