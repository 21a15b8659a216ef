// SPDX-License-Identifier: MIT
// contrail-server: the online game services. See docs/server.md.
#include <signal.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "server/admin.h"
#include "server/config.h"
#include "server/game_verifier.h"
#include "server/server.h"
#include "server/verify_queue.h"

using namespace contrail::server;

namespace {

/// Blocks SIGTERM and SIGINT in every thread (started after this), so one
/// thread takes them with sigwait.
sigset_t BlockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

/// An installed server verifies with the designer data its own package
/// carries (/usr/share/contrail-server beside /usr/bin), whatever game may be
/// installed next to it; CONTRAIL_DATA_DIR still names another folder.
void UseOwnDesignerData() {
  namespace fs = std::filesystem;
  if (const char* given = std::getenv("CONTRAIL_DATA_DIR"); given && *given) return;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  const fs::path own = (self.parent_path() / ".." / "share" / "contrail-server").lexically_normal();
  if (fs::is_regular_file(own / "assets" / "scene.json", ec)) setenv("CONTRAIL_DATA_DIR", own.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedConfig parsed = ParseConfig(argc, argv);
  if (!parsed.run) return parsed.exitStatus;
  const Config& config = parsed.config;
  if (config.admin) return RunAdmin(config.db, config.adminArgs, std::cout, std::cerr, config.retention);

  UseOwnDesignerData();
  const sigset_t stopSignals = BlockStopSignals();
  try {
    std::unique_ptr<Verifier> verifier = MakeGameVerifier();
    if (config.workerOnly) {
      PrepareDatabase(config.db);
      Clock clock;
      Metrics metrics;
      VerifyWorkers workers(config.db, *verifier, clock, metrics, config.workers, config.verifyCpuSeconds);
      workers.Start();
      spdlog::info("contrail-server: {} verification worker(s) on the database", config.workers);
      int signal = 0;
      sigwait(&stopSignals, &signal);
      spdlog::info("contrail-server: stopping after the verifications in hand");
      workers.Stop();
      return 0;
    }
    Server server(config, *verifier);
    server.Start();
    spdlog::info("contrail-server: listening on http://{}:{}/ ({} verification thread(s))", config.listenHost,
                 server.Port(), config.workers);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    spdlog::info("contrail-server: stopping (answering the requests in flight; waiting runs stay queued)");
    server.Stop();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "contrail-server: " << e.what() << "\n";
    return 1;
  }
}
