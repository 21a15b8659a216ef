// SPDX-License-Identifier: MIT
#include "reliability/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace contrail::test {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file that does not exist yet sets `ec` and counts as unwritten, so this can be polled before
// the program creates it.
bool Written(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return !ec && size > 0;
}

}  // namespace

// The streams go through files in `scratch`, not pipes, so large output cannot fill a pipe and
// block the program while the parent only polls. A later run in the same folder overwrites them.
ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& scratch,
                         const std::string& input, const ProgramControl& control) {
  const std::string inPath = scratch + "/program.in";
  const std::string outPath = scratch + "/program.out";
  const std::string errPath = scratch + "/program.err";
  {
    std::ofstream in(inPath, std::ios::binary | std::ios::trunc);
    in << input;
  }
  std::vector<std::string> argv{CONTRAIL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers lead into the strings of `argv`, which must stay unchanged until the exec;
  // execv needs the null at the end.
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int in = ::open(inPath.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Seen by the caller as an exit code: 126 when a stream cannot be opened, 127 when the exec
    // fails.
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  // With no signal asked for, this starts true and the sending branch is never taken.
  bool signalled = control.signal == 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!signalled && elapsed >= std::chrono::milliseconds(control.signalAfterMs) &&
        (control.signalOnceWritten.empty() || Written(control.signalOnceWritten))) {
      ::kill(pid, control.signal);
      signalled = true;
    }
    // No break here: the next passes still have to reap the child, which also fills `status`.
    if (elapsed >= std::chrono::seconds(control.killAfterSeconds)) ::kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ProgramResult r;
  // Only one of the two applies: after the SIGKILL above, `exitCode` stays -1 and `signal` is 9.
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  return r;
}

}  // namespace contrail::test
