#include "app/autopilot.h"

#include "app/script_runner.h"

namespace contrail::app {

Autopilot::Autopilot(GameSession& session, int games) : session_(session), games_(games) {}

void Autopilot::Run() {
  while (!session_.ShouldStop() && static_cast<int>(results_.size()) < games_) session_.Frame(kHeadlessFrame);
}

void Autopilot::PrintSummary(std::ostream& out) const { out << "games " << results_.size() << "\n"; }

}  // namespace contrail::app
