/*
 * Finds the running executable's folder through /proc/self/exe and replaces the process with a
 * program from that folder, so whatever follows the exec call runs only when the call has failed.
 */
#include "app/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace contrail::app {

int RunWindowProgram(const char* programName, char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::cerr << "contrail: cannot find this program's folder to start " << programName << ": " << ec.message()
              << '\n';
    return 2;
  }
  const std::string window = (self.parent_path() / programName).string();
  // The new program sees its own path as its name. The pointer borrows the buffer of window, which
  // therefore has to stay alive and unchanged until execv.
  argv[0] = const_cast<char*>(window.c_str());
  ::execv(window.c_str(), argv);
  std::cerr << "contrail: cannot start the window program " << window << ": " << std::strerror(errno)
            << "; to play without a window: contrail --headless --autopilot\n";
  return 2;
}

}  // namespace contrail::app
