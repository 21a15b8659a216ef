// SPDX-License-Identifier: MIT
#pragma once
/// The texts the player sees, by key, from one table per language
/// (assets/strings/<tag>.json, described in docs/formats.md). Code asks for
/// a key; the chosen language answers, English where it has no text, and the
/// key itself where English has none either, so a missing text shows as its
/// name and never as nothing. Lookups, plural choices and formatting into a
/// kept string allocate nothing once that string has grown to its size, so
/// labels rewritten every frame cost nothing in play.

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/language.h"

namespace engine {

/// A table that cannot be read or is not of the format; the message names
/// the file and the key.
class StringTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One language's table, read once and never changed.
class StringTable {
 public:
  struct Entry {
    /// A plain text in `forms[Other]`; a count's text in the forms its
    /// language uses.
    std::array<std::string, kPluralCategoryCount> forms;
    uint8_t present = 0;
    bool plural = false;
  };

  /// Parses a table's JSON; `where` names it in errors. Translator notes
  /// (keys starting with "@") are skipped.
  static std::shared_ptr<const StringTable> Parse(std::string_view json, std::string tag,
                                                  const std::string& where);
  /// Reads and parses `file`; throws StringTableError.
  static std::shared_ptr<const StringTable> Load(const std::filesystem::path& file, std::string tag);
  /// The table of language `tag` in `folder` (TAG.json), read at its first
  /// use and kept for the process, shared by every session that speaks it;
  /// throws StringTableError. Safe from several threads.
  static std::shared_ptr<const StringTable> Shared(const std::filesystem::path& folder, std::string_view tag);

  const std::string& Tag() const { return tag_; }
  const Entry* Find(std::string_view key) const;
  const std::map<std::string, Entry, std::less<>>& Entries() const { return entries_; }

 private:
  std::string tag_;
  std::map<std::string, Entry, std::less<>> entries_;
};

/// A named value for a text's {name} placeholder.
struct TextArg {
  std::string_view name;
  std::string_view value;
};

/// Replaces `out` with `pattern`, each {name} in it given by `args` ("{{"
/// and "}}" are braces). A placeholder with no value stays as it is written.
void FormatText(std::string& out, std::string_view pattern, std::initializer_list<TextArg> args);
void FormatText(std::string& out, std::string_view pattern, std::span<const TextArg> args);

/// The texts of the session: English, and the chosen language over it.
class Strings {
 public:
  /// English, the table every lookup falls back to.
  void SetEnglish(std::shared_ptr<const StringTable> english);
  /// The chosen language's table (null, or English's own: English alone).
  void SetLanguage(std::shared_ptr<const StringTable> table);
  /// Where Choose finds the tables.
  void SetFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  /// Speaks language `tag` (one of kLanguageTags), its table read from the
  /// folder. A tag the game does not ship, or a table that cannot be read,
  /// leaves English, with `error` saying why; returns whether `tag` is now
  /// spoken.
  bool Choose(std::string_view tag, std::string& error);

  /// The tag of the language texts come from ("en" with no table chosen).
  std::string_view Language() const;
  /// Changes whenever the language does, for views that keep a text.
  uint32_t Generation() const { return generation_; }

  /// The text of `key`.
  std::string_view Get(std::string_view key) const;
  /// Whether English or the chosen language has a text for `key`.
  bool Has(std::string_view key) const;
  /// The form of `key`'s text for the count `n`, by the language's plural
  /// rules; a plain text serves every count.
  std::string_view Plural(std::string_view key, int64_t n) const;
  /// Replaces `out` with the text of `key`, its placeholders filled.
  void Format(std::string& out, std::string_view key, std::initializer_list<TextArg> args) const;
  /// As Format, with the plural form for `n` (whose digits are given as
  /// {count}, grouped as the language writes numbers) and up to seven more
  /// values.
  void FormatCount(std::string& out, std::string_view key, int64_t n,
                   std::initializer_list<TextArg> args = {}) const;
  /// Appends `n` as the language writes numbers ("1,234", "1.234").
  void AppendNumber(std::string& out, int64_t n) const;

 private:
  const StringTable::Entry* Find(std::string_view key, const StringTable*& from) const;

  std::shared_ptr<const StringTable> english_;
  std::shared_ptr<const StringTable> chosen_;
  std::filesystem::path folder_;
  uint32_t generation_ = 0;
};

/// The text of `key` in the calling thread's session, as a string of its
/// own: for a text that is kept or handed on (a toast, a message).
std::string TextOf(std::string_view key);

}  // namespace engine
