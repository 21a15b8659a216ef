// SPDX-License-Identifier: MIT
// The server's tests; with --serve, this program is a server or worker
// process with the tests' stand-in verifier, for the tests that kill one.
#include <gtest/gtest.h>

#include <cstring>

#include "server/server_fixture.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) return contrail::test::ServeMain(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
