// SPDX-License-Identifier: MIT
// The command line and the program's outputs under hostile use: numbers that
// are not numbers, files that are folders, a trace or a summary that cannot
// be written, and error lines that must reach standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/preferences.h"
#include "reliability/program_run.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

namespace fs = std::filesystem;

struct BadNumber {
  const char* option;
  const char* value;
  const char* bound;  // the readable range the message names
};

// Every number option refuses what is not a number in its range, NaN
// included (it passed every comparison and ran for ever), with exit 2 and a
// message that names the option, a readable range and the value, cut short.
TEST(CommandLineOutput, NumberOptionsRefuseNaNAndNameReadableBounds) {
  const BadNumber cases[] = {
      {"--max-seconds", "nan", "0 or more"},
      {"--max-seconds", "NaN", "0 or more"},
      {"--max-seconds", "-nan", "0 or more"},
      {"--max-seconds", "inf", "0 or more"},
      {"--max-seconds", "-1", "0 or more"},
      {"--max-seconds", "1e999", "0 or more"},
      {"--max-seconds", "3s", "0 or more"},
      {"--games", "nan", "from 1 to 2147483647"},
      {"--games", "0", "from 1 to 2147483647"},
      {"--games", "2.5", "from 1 to 2147483647"},
      {"--games", "1e3", "from 1 to 2147483647"},
      {"--games", "99999999999", "from 1 to 2147483647"},
      {"--seed", "nan", "from 0 to 18446744073709551615"},
      {"--seed", "-1", "from 0 to 18446744073709551615"},
      {"--seed", "1.5", "from 0 to 18446744073709551615"},
      // One past the largest seed was read as the largest.
      {"--seed", "18446744073709551616", "from 0 to 18446744073709551615"},
      {"--seed", "99999999999999999999999", "from 0 to 18446744073709551615"},
      // Decimal only: no hex, no exponent, no leading blank.
      {"--seed", "0x10", "from 0 to 18446744073709551615"},
      {"--games", "0x10", "from 1 to 2147483647"},
      {"--games", " 3", "from 1 to 2147483647"},
      {"--max-seconds", "0x10", "0 or more"},
      {"--max-seconds", "0x1p3", "0 or more"},
  };
  TempFolder dir;
  for (const BadNumber& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    const ProgramResult r = RunProgram(
        {"--headless", "--data-dir", dir.File("data"), "--autopilot", "--games", "1", c.option, c.value},
        dir.Path());
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.option), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.bound), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("'") + c.value + "'"), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 200u) << "the message is not readable: " << r.err;
  }
  // A value far too long is quoted only in part.
  const ProgramResult r = RunProgram(
      {"--headless", "--data-dir", dir.File("data"), "--max-seconds", std::string(100000, '9') + "x"},
      dir.Path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_LT(r.err.size(), 200u);
}

// Numbers in range still work, bounds included.
TEST(CommandLineOutput, NumbersAtTheirBoundsAreAccepted) {
  TempFolder dir;
  const std::vector<std::vector<std::string>> cases = {
      {"--max-seconds", "0"},
      {"--max-seconds", "0.5", "--seed", "0"},
      {"--max-seconds", "1", "--seed", "18446744073709551615"},
  };
  for (const auto& extra : cases) {
    std::vector<std::string> args = {"--headless", "--data-dir", dir.File("data")};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProgramResult r = RunProgram(args, dir.Path());
    EXPECT_EQ(r.exitCode, 0) << extra[1] << ": " << r.err;
  }
}

// Numbers are decimal everywhere: a leading 0 is no octal (010 played 8
// games, and seed 010 played seed 8's game).
TEST(CommandLineOutput, NumbersWithLeadingZerosAreDecimal) {
  TempFolder dir;
  const ProgramResult games = RunProgram(
      {"--headless", "--data-dir", dir.File("games"), "--autopilot", "--games", "010"}, dir.Path());
  EXPECT_EQ(games.exitCode, 0) << games.err;
  EXPECT_NE(games.out.find("summary: 10 games"), std::string::npos) << games.out;
  const auto trace = [&](const std::string& seed) {
    const std::string name = "seed-" + seed;
    const ProgramResult r = RunProgram({"--headless", "--data-dir", dir.File(name), "--autopilot", "--games",
                                        "1", "--seed", seed, "--trace", dir.File(name + ".jsonl")},
                                       dir.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return TempFolder::Read(dir.File(name + ".jsonl"));
  };
  const std::string ten = trace("10");
  EXPECT_TRUE(trace("010") == ten) << "seed 010 is not seed 10";
  EXPECT_FALSE(trace("8") == ten);
}

/// Runs the program with `args` by a shell, `tail` after them on the line
/// (redirections, a pipe); the program's own exit status and its standard
/// error.
struct ShellRun {
  int exitCode = -1;
  std::string err;
};
ShellRun RunByShell(const TempFolder& dir, const std::vector<std::string>& args, const std::string& tail) {
  std::string command = "'" + std::string(CONTRAIL_BINARY) + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  // Standard error goes to a file; the program's own exit status too.
  command += " 2>'" + dir.File("err") + "' " + tail + "\necho ${PIPESTATUS[0]} > '" + dir.File("rc") + "'\n";
  TempFolder::Write(dir.File("run.sh"), command);
  // A plain fork and exec (not system(), whose shared-memory spawn the
  // thread sanitizer does not follow).
  const std::string script = dir.File("run.sh");
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::execl("/bin/bash", "bash", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ShellRun r;
  r.err = TempFolder::Read(dir.File("err"));
  const std::string rc = TempFolder::Read(dir.File("rc"));
  if (!rc.empty()) r.exitCode = std::stoi(rc);
  return r;
}

// A trace into a named pipe that no program reads is an output that cannot
// be written: exit 1 at once, with a message, never a hang in the open that
// holds the folder's lock. A pipe with a reader gets every line.
TEST(CommandLineOutput, ATraceIntoAPipeWithNoReaderEndsWithExit1) {
  TempFolder dir;
  const std::string fifo = dir.File("trace.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ProgramControl control;
  control.killAfterSeconds = 20;
  const ProgramResult r =
      RunProgram({"--headless", "--data-dir", dir.File("data"), "--max-seconds", "1", "--trace", fifo},
                 dir.Path(), "", control);
  EXPECT_EQ(r.signal, 0) << "the open hung";
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find(fifo + ": cannot write the trace: no program reads the named pipe"), std::string::npos)
      << r.err;
  // The folder was left free.
  EXPECT_EQ(
      RunProgram({"--headless", "--data-dir", dir.File("data"), "--max-seconds", "1"}, dir.Path()).exitCode,
      0);

  // With a reader the trace goes through. The test is the reader, and opens
  // its end before the program starts, so the program always finds it there;
  // a second of play writes a couple of kilobytes, well within the pipe's
  // buffer, which is read once the program has ended.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const ProgramResult read =
      RunProgram({"--headless", "--data-dir", dir.File("data"), "--max-seconds", "1", "--trace", fifo},
                 dir.Path(), "", control);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<size_t>(n));
  ::close(reader);
  EXPECT_EQ(read.exitCode, 0) << read.err;
  EXPECT_NE(got.find(R"({"t":0.017,"ev":)"), std::string::npos) << got;
}

// With standard output closed, the program's own files never take its
// number: the summary or a trace to standard output fails with exit 1 and a
// message, and the lock file stays empty.
TEST(CommandLineOutput, AClosedStandardOutputIsAnOutputThatCannotBeWritten) {
  TempFolder dir;
  const struct {
    const char* name;
    std::vector<std::string> extra;
    const char* says;
  } cases[] = {
      {"summary", {"--autopilot", "--games", "1"}, "cannot print the summary"},
      {"trace", {"--max-seconds", "1", "--trace", "-"}, "standard output: cannot write the trace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--headless", "--data-dir", dir.File("data")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ShellRun r = RunByShell(dir, args, ">&-");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(TempFolder::Read(dir.File("data/contrail.lock")), "") << "written into the lock file";
  }
  // Closed standard input and error are harmless.
  EXPECT_EQ(RunByShell(dir, {"--headless", "--data-dir", dir.File("data"), "--max-seconds", "1"}, "<&- 2>&-")
                .exitCode,
            0);
}

// SIGTERM and SIGINT end a headless run as a normal end does: the frame
// under way finishes, the game saves, the autopilot prints the summary of
// the games it finished, and the status is 128 + the signal's number.
TEST(CommandLineOutput, AStopSignalEndsAHeadlessRunCleanly) {
  const struct {
    const char* name;
    int signal;
    std::vector<std::string> extra;
  } cases[] = {
      {"SIGTERM, autopilot", SIGTERM, {"--autopilot", "--games", "1000000"}},
      {"SIGINT, autopilot", SIGINT, {"--autopilot", "--games", "1000000"}},
      {"SIGTERM, at the clock's pace", SIGTERM, {}},
      {"SIGINT, a script", SIGINT, {"--script", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    ProgramControl control;
    control.signal = c.signal;
    control.signalAfterMs = 400;
    control.signalOnceWritten = dir.File("t.jsonl");
    control.killAfterSeconds = 30;
    std::vector<std::string> args = {"--headless", "--data-dir", dir.File("data"), "--trace",
                                     dir.File("t.jsonl")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProgramResult r =
        RunProgram(args, dir.Path(), "wait 1\nclick AcceptPolicyButton\nwait 100000\n", control);
    EXPECT_EQ(r.signal, 0) << "ended by the signal itself";
    EXPECT_EQ(r.exitCode, 128 + c.signal) << r.err;
    const std::string trace = TempFolder::Read(dir.File("t.jsonl"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n') << "the trace ends in a cut line";
    FreshRuntime checker;
    engine::Preferences prefs;
    prefs.Open(dir.File("data/prefs.json"));
    EXPECT_EQ(prefs.GetInt("IsFirstLaunch"), 1) << "nothing was saved";
    if (c.extra.empty() || c.extra[0] != "--autopilot") continue;
    // The balance the game last announced, that of the game under way too.
    const std::string announced = R"("event":"CoinAdded","payload":)";
    const size_t last = trace.rfind(announced);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(prefs.GetInt("Coin"), std::stoi(trace.substr(last + announced.size()))) << "coins went unsaved";
    const size_t at = r.out.find("summary:");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_GE(prefs.GetInt("Coin"), std::stoi(r.out.substr(r.out.find("coins ", at) + 6)));
  }
}

// A folder given where a file is expected is a bad file: exit 2 with a
// message naming it, for the designer data as for a script.
TEST(CommandLineOutput, AFolderGivenAsAFileIsABadFile) {
  TempFolder dir;
  fs::create_directories(dir.File("folder"));
  for (const char* option : {"--scene", "--script"}) {
    SCOPED_TRACE(option);
    const ProgramResult r =
        RunProgram({"--headless", "--data-dir", dir.File("data"), option, dir.File("folder")}, dir.Path());
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(dir.File("folder")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("folder"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
  }
}

// Inputs beyond their size limits get the clear error of a bad file instead
// of being read whole: designer data, a script, a script line.
TEST(CommandLineOutput, OversizedInputsAreRefused) {
  TempFolder dir;
  {
    std::FILE* f = std::fopen(dir.File("huge.json").c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::ftruncate(fileno(f), 17 << 20), 0);  // a sparse 17 MB file
    std::fclose(f);
    std::FILE* g = std::fopen(dir.File("huge.txt").c_str(), "w");
    ASSERT_EQ(::ftruncate(fileno(g), 17 << 20), 0);
    std::fclose(g);
  }
  TempFolder::Write(dir.File("long-line.txt"), "frames 1\nclick " + std::string(5000, 'x') + "\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    const char* says;
  } cases[] = {
      {"designer data", {"--scene", dir.File("huge.json")}, "", "larger than 16 MB"},
      {"script file", {"--script", dir.File("huge.txt")}, "", "larger than 16 MB"},
      {"script on standard input",
       {"--script", "-"},
       std::string((16 << 20) + 10, '\n'),
       "larger than 16 MB"},
      {"script line", {"--script", dir.File("long-line.txt")}, "", ":2: the line is longer than 4096"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--headless", "--data-dir", dir.File("data")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = RunProgram(args, dir.Path(), c.input);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 400);
  }
}

// A trace that cannot be written, or a summary that cannot be printed, ends
// the run with a message and exit 1: never a silent exit 0 or SIGPIPE.
TEST(CommandLineOutput, AnOutputThatCannotBeWrittenEndsWithExit1AndAMessage) {
  TempFolder dir;
  const std::vector<std::string> run = {"--headless",  "--data-dir", dir.File("data"),
                                        "--autopilot", "--games",    "1"};
  const struct {
    const char* name;
    const char* tail;  // what follows the program on the shell line
    const char* says;
  } cases[] = {
      {"trace on a full disk", "--trace /dev/full", "/dev/full: cannot write the trace"},
      {"trace into a closed pipe", "--trace - | true", "cannot write the trace: Broken pipe"},
      {"summary on a full disk", "> /dev/full", "cannot print the summary"},
      {"summary into a closed pipe", "| true", "cannot print the summary: Broken pipe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ShellRun r = RunByShell(dir, run, c.tail);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// Error lines of the log reach standard error in a headless run too (here
// a damaged preferences file set aside), not only the trace.
TEST(CommandLineOutput, HeadlessErrorLinesGoToStandardError) {
  TempFolder dir;
  fs::create_directories(dir.File("data"));
  TempFolder::Write(dir.File("data/prefs.json"), "{not json");
  const ProgramResult r = RunProgram(
      {"--headless", "--data-dir", dir.File("data"), "--max-seconds", "0.1", "--trace", "-"}, dir.Path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("prefs.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kept it as"), std::string::npos) << r.err;
  // The trace on standard output stays trace lines only.
  EXPECT_EQ(r.out.find("contrail:"), std::string::npos);
  EXPECT_NE(r.out.find(R"("level":"error")"), std::string::npos);
}

}  // namespace
}  // namespace contrail::test
