// SPDX-License-Identifier: MIT
#pragma once
/// The game's own re-simulation of replays, as the server's verifier.

#include <memory>

#include "server/verifier.h"

namespace contrail::server {

std::unique_ptr<Verifier> MakeGameVerifier();

}  // namespace contrail::server
