// SPDX-License-Identifier: MIT
#include "app/online_transport.h"

#include <utility>

namespace contrail::app {

namespace {
// Null until a front end registers its maker; MakeTransport looks at it on each call, so a change
// reaches only transports made afterwards.
TransportMaker frontEndMaker = nullptr;
}

void UseTransport(TransportMaker maker) { frontEndMaker = maker; }

std::unique_ptr<OnlineTransport> MakeTransport(std::string baseUrl, TransportLimits limits) {
  return frontEndMaker ? frontEndMaker(std::move(baseUrl), limits)
                       : MakeCurlTransport(std::move(baseUrl), limits);
}

}  // namespace contrail::app
