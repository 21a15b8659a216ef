// SPDX-License-Identifier: MIT
#pragma once
/// The analytics sink that ships: appends every event as one JSON line (its
/// name, parameters and time) to `analytics.jsonl` in the game's data folder.
/// A file that cannot be written is reported at error level and the game
/// plays on; events are then heard by the listeners only. The file is opened
/// on the main thread (never through a link); the lines are appended by the
/// runtime's disk writer, in order, so an event costs the frame no write:
/// each group of the writer's appends its lines in one write, after the
/// saves of the same group, and the file is synced at most once a second
/// (and when it closes).
///
/// The log gives way to the saves. It keeps to `kMaxFileBytes`, moving a
/// full file to `analytics.jsonl.1` (one older file is kept) and starting
/// anew; it writes nothing that would leave less than `kReservedBytes` free
/// on the disk; and when a save finds the disk full, the older file goes,
/// then the lines of this one, before the save is tried again. A last line
/// that a crash or a full disk cut short is cut off when the log opens.

#include <cstdint>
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
  /// The size past which the file is moved aside and a new one started.
  static constexpr size_t kMaxFileBytes = 1u << 20;
  /// The room on the disk that the log leaves to the saves.
  static constexpr uint64_t kReservedBytes = 1u << 20;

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
  void EndDiskGroup() override;
  int DiskGroupOrder() const override { return 1; }  // after the saves
  bool ReleaseDiskSpace() override;
  /// Writer side: cuts a torn last line off the file as it was found.
  void CutTornLine();
  /// Writer side: the file moved aside and a new one opened.
  bool Rotate();
  void KeepWriteError(const std::string& error);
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
  std::string writeError_;     // a failed append (writer thread), not reported yet
  std::string outbox_;         // under writeMutex_: lines handed over, not yet taken
  bool outboxQueued_ = false;  // under writeMutex_: a job that takes them is queued

  // Writer side, while the file is open.
  std::string groupText_;  // the lines of the group running
  uint64_t fileBytes_ = 0;
  bool checked_ = false;   // the torn line is looked for once per opening
  bool unsynced_ = false;  // written since the last sync
  double lastSync_ = 0.0;  // steady seconds
  uint64_t dropped_ = 0;   // under writeMutex_: lines left out for the saves' room
  bool emptied_ = false;   // under writeMutex_: the file given up to a save

  ENGINE_COMPONENT(AnalyticsLog)
};

}  // namespace sdk
