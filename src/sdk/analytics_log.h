#pragma once
/// The analytics sink that ships: appends every event as one JSON line (its
/// name, parameters and time) to `analytics.jsonl` in the game's data folder.
/// A file that cannot be written is reported at error level and the game
/// plays on; events are then heard by the listeners only. The file is opened
/// on the main thread (never through a link); the lines are appended by the
/// runtime's disk writer, in order, so an event costs the frame no write.

#include <mutex>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/disk_writer.h"
#include "sdk/analytics.h"

namespace sdk {

class AnalyticsLog : public engine::Component, public Analytics, private engine::DiskSink {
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
  /// Waits until every line logged so far is in the file.
  void Flush() {
    if (writer_) writer_->Drain();
  }

  /// The line written for an event at `time` (seconds since the epoch, UTC).
  static std::string Line(const std::string& name, const std::vector<AnalyticsParameter>& parameters,
                          double time);

  /// Heard once per parameter of every event, or once with an empty
  /// parameter name (and 0) for an event without any.
  engine::MulticastDelegate<const std::string&, const std::string&, long long> onEvent;

 private:
  bool EnsureOpen();
  /// Waits for the lines handed over, then closes the file and reports a
  /// failed write.
  void CloseFile();
  void RunDiskJob(engine::DiskJob& job) override;
  /// Appends the line of `Line` to `out` when every name is ASCII (the
  /// game's own names always are); false, with `out` as it was, otherwise.
  static bool AppendPlainLine(std::string& out, const std::string& name,
                              const std::vector<AnalyticsParameter>& parameters, double time);

  std::string line_;  // kept between events, so writing one allocates nothing

  std::string path_;
  int fd_ = -1;
  engine::DiskWriter* writer_ = nullptr;  // set while lines may be queued
  bool failing_ = false;                  // the last open failed and was logged
  std::mutex writeMutex_;
  std::string writeError_;  // a failed append (writer thread), not reported yet

  ENGINE_COMPONENT(AnalyticsLog)
};

}  // namespace sdk
