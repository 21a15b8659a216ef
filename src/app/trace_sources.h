// SPDX-License-Identifier: MIT
#pragma once
/// Connects the trace writer to everything that writes trace lines besides the
/// bus and the log: the ad network, game services, analytics, popups, sound,
/// and the application services. Disconnects when destroyed.

#include <memory>

#include "app/trace_writer.h"
#include "content/game_scene.h"
#include "engine/runtime.h"

namespace contrail::app {

class TraceSources {
 public:
  TraceSources(TraceWriter& trace, engine::Runtime& runtime, const content::GameScene& scene);
  ~TraceSources();
  TraceSources(const TraceSources&) = delete;
  TraceSources& operator=(const TraceSources&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline std::unique_ptr<TraceSources> AttachTraceSources(TraceWriter& trace, engine::Runtime& runtime,
                                                        const content::GameScene& scene) {
  return std::make_unique<TraceSources>(trace, runtime, scene);
}

}  // namespace contrail::app
