#include "server/game_verifier.h"

namespace contrail::server {

namespace {

/// Until the game reads replays, no replay can be verified: each is refused
/// as unreadable, so no score ever reaches a board unchecked.
class UnavailableVerifier : public Verifier {
 public:
  std::string Version() const override { return CONTRAIL_VERSION; }
  ReplayRead ReadHeader(std::string_view, ReplayHeader&, std::string& problem) const override {
    problem = "this server cannot read replays";
    return ReplayRead::Unreadable;
  }
  Verdict Verify(std::string_view, double) override { return Verdict{false, "unreadable", 0, 0}; }
  bool ThreadSafe() const override { return true; }
};

}  // namespace

std::unique_ptr<Verifier> MakeGameVerifier() { return std::make_unique<UnavailableVerifier>(); }

}  // namespace contrail::server
