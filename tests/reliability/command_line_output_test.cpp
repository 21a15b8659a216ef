// The command line and the program's outputs under hostile use: numbers that
// are not numbers, files that are folders, a trace or a summary that cannot
// be written, and error lines that must reach standard error.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "reliability/program_run.h"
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
    std::string command = "'" + std::string(CONTRAIL_BINARY) + "'";
    for (const std::string& a : run) command += " '" + a + "'";
    const std::string tail = c.tail;
    const size_t bar = tail.find('|');
    // Standard error goes to a file; the program's own exit status too.
    if (bar != std::string::npos)
      command += " " + tail.substr(0, bar) + " 2>'" + dir.File("err") + "' " + tail.substr(bar);
    else
      command += " " + tail + " 2>'" + dir.File("err") + "'";
    command += "\necho ${PIPESTATUS[0]} > '" + dir.File("rc") + "'\n";
    TempFolder::Write(dir.File("run.sh"), command);
    // A plain fork and exec (not system(), whose shared-memory spawn the
    // thread sanitizer does not follow).
    const std::string script = dir.File("run.sh");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::execl("/bin/bash", "bash", script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string err = TempFolder::Read(dir.File("err"));
    EXPECT_EQ(TempFolder::Read(dir.File("rc")), "1\n") << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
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
