// SPDX-License-Identifier: MIT
#pragma once
/// The preferences store: 32-bit ints, floats and texts by key, kept in one
/// JSON file that is replaced atomically on every save.
///
/// A key lives in exactly one kind; setting it under another kind moves it.
/// Without Open the store lives in memory only (tests). Main thread only,
/// except the writing itself when a DiskWriter is attached: the main thread
/// then hands a finished text over (the latest one wins when saves come
/// faster than the disk takes them) and the writer thread writes it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/disk_writer.h"
#include "engine/preferences_text.h"

namespace engine {

class Preferences final : private DiskSink {
 public:
  /// The largest preferences file read: a real one holds a few hundred bytes.
  static constexpr size_t kMaxFileBytes = 16u << 20;
  /// The most keys the store keeps besides the game's own (a real file
  /// holds a few dozen in all). Past it, a file's other keys are kept aside
  /// in FILE.overflow-N, a preferences file of their own, and a new key that
  /// is not the game's is refused with an error. A value nested deeper than the
  /// file's own two objects is damage, found without reading further.
  static constexpr size_t kMaxKeys = 10000;

  Preferences() = default;
  /// Saves what is still unsaved, so a normal shutdown keeps the last changes.
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  /// Hands the writing to `writer` (null: every save writes at once, on the
  /// caller's thread). Call before Open.
  void SetWriter(DiskWriter* writer) { writer_ = writer; }
  /// An integer below `min` under `key` is a damaged value: on Open the file
  /// is kept aside as it is, the value is dropped and an error is logged.
  /// Call before Open.
  void SetLowerBound(std::string key, int32_t min) {
    readRules_.lowerBounds.emplace_back(std::move(key), min);
  }
  /// The keys the game itself stores, which the bound on keys never sets
  /// aside or refuses. Call before Open.
  void SetGameKeys(std::function<bool(std::string_view)> isGameKey) {
    readRules_.isGameKey = std::move(isGameKey);
  }

  /// Binds the store to `filePath` and loads it. A missing file gives an empty
  /// store (its folder is created); a file that is not a preferences file is
  /// renamed aside to FILE.damaged-N, an error is logged, and the store starts
  /// empty. Whatever the store held before is replaced.
  void Open(const std::string& filePath);
  /// Loads `filePath` into the store, which stays memory-only: nothing is
  /// written, set aside or logged. False (and an empty store) when the file
  /// is missing or not a preferences file. For a look at the file before
  /// the game opens it (the desktop's remembered window).
  bool Peek(const std::string& filePath);
  /// The bound file, empty when memory-only.
  const std::string& FilePath() const { return path_; }

  bool HasKey(std::string_view key) const;
  /// The stored value, or `def` when the key is missing or of another kind.
  int32_t GetInt(std::string_view key, int32_t def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  std::string GetString(std::string_view key, const std::string& def = "") const;

  void SetInt(std::string_view key, int32_t value);
  /// JSON has no infinities or NaN: such a value is refused with an error and
  /// the key keeps what it had.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// Writes the store now if anything changed and waits until it is on disk
  /// (with a writer, behind everything handed to it before). Returns false
  /// when the write failed (the error is logged; the data stays in memory
  /// and a later save tries again). Also reports a failure of the background
  /// saves since the last report.
  bool Save();
  /// Called by the scene at the end of every frame. With a writer, hands the
  /// changes over and returns at once (unless a durable save was asked for
  /// this frame); without, writes them. After a failed write the automatic
  /// retries are spaced out, so a full disk costs no work per frame.
  void SaveIfDirty();
  /// Starts writing the changes now without waiting for the disk (without a
  /// writer: Save).
  void SaveInBackground();
  /// The changes of this frame matter too much to wait for the background
  /// (a purchase, a choice the player made): the end-of-frame save of this
  /// frame is a full Save.
  void RequestDurableSave() { durableRequested_ = true; }
  /// The shutdown's last save: writes what is unsaved (a text that failed
  /// before is tried once more) and waits for the disk. False when something
  /// is still not on disk, with the last write's error in `why` and whether
  /// the disk is full in `noSpace`; logs nothing (the caller says what is lost).
  bool SaveBeforeExit(std::string& why, bool& noSpace);
  /// Changes not yet handed over or written.
  bool IsDirty() const { return dirty_; }
  /// Waits until everything handed to the writer is on disk (or failed).
  void Flush();

 private:
  using Value = PreferenceValue;
  using Map = PreferenceMap;

  void Put(std::string_view key, Value value);
  /// Builds saveText_ from the values.
  void BuildText();
  /// Writes `text` to a new file of its own beside the bound one and renames
  /// it over (any thread: uses no member the main thread changes).
  bool WriteFile(const std::string& text, std::string& error);
  void RunDiskJob(DiskJob& job) override;
  /// Writer side: writes `text`; on a full disk, once more after the
  /// writer's other clients gave their room up.
  bool WriteMakingRoom(const std::string& text, std::string& error);
  bool RetryDiskWork() override;
  /// Logs a failure of the background saves not reported yet.
  void ReportBackgroundFailure();
  /// Gives saveText_ to the writer (main thread).
  void HandOver();
  void RemoveStaleTemporaries();
  /// Writes `text` beside the file as PATH.KIND-N (the first N free, never
  /// through a link) and syncs it; the copy's path, or empty when it failed.
  std::string WriteAside(const char* kind, const std::string& text) const;
  void KeepCopyAside(const std::string& text, const std::string& what);
  /// Writes the keys past the bound to FILE.overflow-N (or, failing that,
  /// leaves the file as it is for this run).
  void KeepOverflowAside(const std::string& text, size_t count);
  void SetAside(const std::string& what);

  bool IsGameKey(std::string_view key) const { return readRules_.isGameKey && readRules_.isGameKey(key); }

  Map values_;
  /// Keys of values_ that are not the game's own.
  size_t otherKeys_ = 0;
  std::string path_;
  std::string folderPath_;  // synced after the rename
  std::string saveText_;    // kept between saves, so a save allocates nothing
  bool dirty_ = false;
  bool durableRequested_ = false;
  DiskWriter* writer_ = nullptr;
  PreferencesReadRules readRules_{{}, kMaxKeys, {}};

  /// Shared with the writer thread, under handOffMutex_.
  std::mutex handOffMutex_;
  std::string handedText_;       // the latest text handed over, not yet taken
  std::string writingText_;      // the text being written (writer thread)
  bool handedQueued_ = false;    // a job is queued that will take handedText_
  std::string failedText_;       // the last text whose write failed (writer thread)
  std::string backgroundError_;  // a background failure not reported yet
  bool lastWriteFailed_ = false;
  bool lastWriteNoSpace_ = false;         // that failure was a full disk
  std::atomic<uint64_t> tempCounter_{0};  // the last temporary's number
  std::string tempName_;  // used by one thread at a time: the writer's, or without one the caller's
  int writeErrno_ = 0;    // the last failed WriteFile's errno; likewise
  /// False while the file on disk must not be replaced (a damaged file that
  /// could not be moved aside).
  bool writable_ = false;
  int retryCountdown_ = 0;
};

}  // namespace engine
