#include <csignal>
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

int main(int argc, char** argv) {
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
