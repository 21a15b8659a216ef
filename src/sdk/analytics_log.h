#pragma once
/// The analytics sink that ships: appends every event as one JSON line (its
/// name, parameters and time) to `analytics.jsonl` in the game's data folder.
/// A file that cannot be written is reported at error level and the game
/// plays on; events are then heard by the listeners only.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"
#include "sdk/analytics.h"

namespace sdk {

class AnalyticsLog : public engine::Component, public Analytics {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  AnalyticsLog() = default;
  /// Copies nothing of the open file.
  AnalyticsLog(const AnalyticsLog& other);
  ~AnalyticsLog() override;

  /// The file the events go to; empty (the default) writes no file.
  void SetPath(std::string path);
  const std::string& Path() const { return path_; }

  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

  /// The line written for an event at `time` (seconds since the epoch, UTC).
  static std::string Line(const std::string& name, const std::vector<AnalyticsParameter>& parameters, double time);

  /// Heard once per parameter of every event, or once with an empty
  /// parameter name (and 0) for an event without any.
  engine::MulticastDelegate<const std::string&, const std::string&, long long> onEvent;

 private:
  bool EnsureOpen();
  void CloseFile();
  /// Appends the line of `Line` to `out` when every name is ASCII (the
  /// game's own names always are); false, with `out` as it was, otherwise.
  static bool AppendPlainLine(std::string& out, const std::string& name,
                              const std::vector<AnalyticsParameter>& parameters, double time);

  std::string line_;  // kept between events, so writing one allocates nothing

  std::string path_;
  std::FILE* file_ = nullptr;
  bool failing_ = false;  // the last write failed and was logged

  ENGINE_COMPONENT(AnalyticsLog)
};

}  // namespace sdk
