// SPDX-License-Identifier: MIT
#include "server/fake_verifier.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <thread>

namespace contrail::test {

namespace {

// Writes and judges a text form of replay whose result can be worked out by hand.
// FakeReplay::Bytes produces the text, and Parse turns it back into a map of fields for both
// ReadHeader and Verify, so the key names must agree on both sides. ReadHeader reports what is
// known without simulating, while Verify recomputes score and coins and compares them with the
// recorded ones. Parse fails on a wrong first line, a line without a space or a missing required
// key; a repeated key keeps its last value.
bool Parse(std::string_view bytes, std::map<std::string, std::string>& fields) {
  std::istringstream in{std::string(bytes)};
  std::string line;
  if (!std::getline(in, line) || line != "FAKE-REPLAY") return false;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) return false;
    fields[line.substr(0, space)] = line.substr(space + 1);
  }
  for (const char* key : {"seed", "version", "frames", "inputs", "score", "coins"})
    if (!fields.count(key)) return false;
  return true;
}

int Coins(const std::string& inputs) {
  return static_cast<int>(std::count(inputs.begin(), inputs.end(), 'C'));
}

// Counts only the calling thread's CPU time, so sleeping and the work of other threads do not use
// up a spinning replay's budget.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

std::string FakeReplay::Bytes() const {
  std::ostringstream out;
  out << "FAKE-REPLAY\nseed " << seed << "\nversion " << version << "\nframes " << frames << "\ninputs "
      << inputs << "\nscore " << (score >= 0 ? score : frames / 60) << "\ncoins "
      << (coins >= 0 ? coins : Coins(inputs)) << "\n";
  if (sleepMs > 0) out << "sleep_ms " << sleepMs << "\n";
  if (spin) out << "spin 1\n";
  if (expands > 0) out << "expands " << expands << "\n";
  return out.str();
}

server::ReplayRead FakeVerifier::ReadHeader(std::string_view bytes, server::ReplayHeader& header,
                                            std::string& problem) const {
  std::map<std::string, std::string> f;
  if (!Parse(bytes, f)) {
    problem = "not a replay";
    return server::ReplayRead::Unreadable;
  }
  // The limit is 1,048,576 bytes, and exactly that many still pass.
  if (f.count("expands") && std::stoll(f["expands"]) > 1 << 20) return server::ReplayRead::TooLarge;
  header.seed = std::stoull(f["seed"]);
  header.version = f["version"];
  header.sameVersion = header.version == kVersion;
  header.tooLong = std::stoll(f["frames"]) > kMaxFrames;
  return server::ReplayRead::Ok;
}

server::Verdict FakeVerifier::Verify(std::string_view bytes, double cpuSeconds) {
  std::map<std::string, std::string> f;
  if (!Parse(bytes, f)) return {false, "unreadable", 0, 0};
  if (f["version"] != kVersion) return {false, "wrong_version", 0, 0};
  if (f.count("sleep_ms")) std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(f["sleep_ms"])));
  if (f.count("spin")) {
    const double start = ThreadCpuSeconds();
    // Being volatile, the counter must really be written on each pass, so the loop keeps doing
    // work.
    volatile unsigned sink = 0;
    while (ThreadCpuSeconds() - start < cpuSeconds) sink = sink + 1;
    return {false, "unreadable", 0, 0};
  }
  // Integer division drops a part second: 3659 frames still score 60. Bytes divides the same way,
  // so an honest replay always matches.
  const int score = std::stoi(f["frames"]) / 60;
  const int coins = Coins(f["inputs"]);
  if (score != std::stoi(f["score"]) || coins != std::stoi(f["coins"]))
    return {false, "result_differs", 0, 0};
  return {true, "", score, coins};
}

}  // namespace contrail::test
