#pragma once
/// The preferences store: 32-bit ints, floats and texts by key, kept in one
/// JSON file that is replaced atomically on every save.
///
/// A key lives in exactly one kind; setting it under another kind moves it.
/// Without Open the store lives in memory only (tests). Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Preferences {
 public:
  Preferences() = default;
  /// Saves what is still unsaved, so a normal shutdown keeps the last changes.
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  /// Binds the store to `filePath` and loads it. A missing file gives an empty
  /// store (its folder is created); a file that is not a preferences file is
  /// renamed aside to FILE.damaged-N, an error is logged, and the store starts
  /// empty. Whatever the store held before is replaced.
  void Open(const std::string& filePath);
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

  /// Writes the store now if anything changed. Returns false when the write
  /// failed (the error is logged; the data stays in memory and a later save
  /// tries again).
  bool Save();
  /// Called by the scene at the end of every frame. After a failed write the
  /// automatic retries are spaced out, so a full disk costs no work per frame.
  void SaveIfDirty();
  /// Changes not yet on disk.
  bool IsDirty() const { return dirty_; }

 private:
  using Value = std::variant<int32_t, float, std::string>;
  using Map = std::map<std::string, Value, std::less<>>;

  void Put(std::string_view key, Value value);
  bool WriteFile(const std::string& text, std::string& error) const;
  /// Writes the document into saveText_ without building a JSON tree, the
  /// same text the tree would give. False (nothing written) for values it
  /// leaves to the tree: floats, and text beyond ASCII.
  bool WriteSimpleDocument();
  void SetAside(const std::string& what);

  Map values_;
  std::string path_;
  std::string tempPath_;    // path_ + ".tmp", written then renamed over path_
  std::string folderPath_;  // synced after the rename
  std::string saveText_;    // kept between saves, so a save allocates nothing
  bool dirty_ = false;
  /// False while the file on disk must not be replaced (a damaged file that
  /// could not be moved aside).
  bool writable_ = false;
  int retryCountdown_ = 0;
};

}  // namespace engine
