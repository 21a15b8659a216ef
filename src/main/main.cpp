// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "app/command_line.h"
#include "app/headless_runner.h"
// The build says which front ends it has (CMakeLists.txt, cmake/web.cmake).
#if CONTRAIL_HAS_DESKTOP
#include "desktop/desktop_runner.h"
#endif
#if CONTRAIL_WEB
#include "web/web_runner.h"
#endif

namespace {

/// Standard input, output and error that the caller closed are opened on
/// /dev/null, read-only, before the program opens anything else: a file the
/// game opens (the folder's lock, a trace) never takes their numbers, so a
/// line meant for standard output never lands in it, and a write to a
/// closed output still fails, as the exit status then reports.
void OccupyClosedStandardStreams() {
#ifndef __EMSCRIPTEN__
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDONLY);
    if (null < 0) std::_Exit(1);  // not even /dev/null: nothing can be trusted
    if (null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  OccupyClosedStandardStreams();
  // A reader that goes away (a closed pipe) makes writes fail with EPIPE,
  // which the program reports, instead of ending it without a word.
  std::signal(SIGPIPE, SIG_IGN);
  bool exitNow = false;
  auto cl = contrail::app::ParseCommandLine(argc, argv, exitNow);
  if (!cl) return 2;
  if (exitNow) return 0;
  if (cl->headless) return contrail::app::RunHeadless(*cl);
#if CONTRAIL_HAS_DESKTOP
  return desktop::RunDesktop(*cl);
#elif CONTRAIL_WEB
  return web::RunWeb(*cl);
#else
  std::cerr << "contrail: this build has no desktop front end; use --headless\n";
  return 2;
#endif
}
