// SPDX-License-Identifier: MIT
#pragma once
/// Writes trace lines: one compact JSON object a line, each starting with the
/// game-loop time and the kind of line.

#include <cstdio>
#include <string>

#include "app/json_line.h"
#include "core/bus_observer.h"
#include "engine/log.h"

namespace contrail::app {

class TraceWriter final : public BusObserver {
 public:
  /// Writes to `out` (not owned); flushes after every line so a crash loses nothing written.
  explicit TraceWriter(std::FILE* out);
  ~TraceWriter() override;

  /// A line with "t" and "ev" filled in; add the rest, then Write it.
  JsonLine Begin(const char* ev) const;
  void Write(const JsonLine& line);

  /// Listens to the bus and the log from now on.
  void Attach();
  void Detach();

  void OnRaise(const char* enumeration, const char* payloadType, const char* eventName,
               const std::string& payloadText) override;
  void OnLog(engine::LogLevel level, const std::string& text);

  /// A line could not be written (a full disk, a closed pipe): what went
  /// wrong, or empty. After a failure no further line is written.
  const std::string& Failure() const { return failure_; }

 private:
  std::FILE* out_;
  std::string failure_;
  bool attached_ = false;
  bool haveScore_ = false;
  std::string lastScore_;
};

}  // namespace contrail::app
