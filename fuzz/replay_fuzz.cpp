// SPDX-License-Identifier: MIT
// Replays come from other players (a shared link, a dropped file, a posted
// score). Whatever their bytes, the reader either refuses them with a
// message or accepts them, and an accepted replay's body walks to its end
// with the tick count its header states; nothing may crash or read past the
// bytes it was given.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/replay_format.h"

namespace {

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "replay_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace contrail::app;
  // A copy of exactly the input's size, so a read past it is caught.
  std::vector<uint8_t> bytes(data, data + size);
  ParsedReplay replay;
  std::string error;
  const bool ok =
      ParseReplay(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), replay, error);
  Require(ok == error.empty(), "a refusal without a message, or a message on success");
  if (!ok) return 0;
  ReplayBodyReader reader(replay.Body());
  std::vector<ReplayEvent> events;
  uint32_t plain = 0;
  uint64_t ticks = 0;
  bool ended = false;
  while (reader.NextItem(plain, events, error)) {
    Require(!events.empty(), "an item without events");
    ticks += plain + (events.back().tag == ReplayTag::Tick ? 1 : 0);
    ended = events.back().tag == ReplayTag::End;
  }
  Require(error.empty(), "an accepted body that does not read");
  Require(ended, "an accepted body without its end");
  Require(ticks == replay.Header().ticks, "an accepted body whose ticks differ from its header");
  return 0;
}
