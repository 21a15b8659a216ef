// SPDX-License-Identifier: MIT
#pragma once
/// The page's transport for the online services: the browser's fetch. Games
/// made after UseFetchTransport call the services through it.

namespace web {

void UseFetchTransport();

}  // namespace web
