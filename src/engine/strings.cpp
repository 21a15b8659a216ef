// SPDX-License-Identifier: MIT
#include "engine/strings.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/bounded_file.h"
#include "engine/runtime.h"

namespace engine {

namespace {

/// A table is a few kilobytes; anything near this is not one.
constexpr size_t kMaxTableBytes = 4u << 20;

// Turns a language's JSON into a table that stays unchanged, caches tables by file path for the
// whole process, and answers keys from the chosen table before the English one. Parse and Load
// report trouble through Fail, whose StringTableError Strings::Choose catches to go back to
// English. Lookups in a session pass through Strings::Find, which also tells which table the text
// came from, since plural rules depend on it; FormatText then fills the placeholders.
[[noreturn]] void Fail(const std::string& where, const std::string& key, const std::string& what) {
  throw StringTableError(where + (key.empty() ? "" : ": " + key) + ": " + what);
}

}  // namespace

std::shared_ptr<const StringTable> StringTable::Parse(std::string_view json, std::string tag,
                                                      const std::string& where) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(json.begin(), json.end());
  } catch (const nlohmann::json::parse_error& e) {
    Fail(where, "", std::string("not JSON: ") + e.what());
  }
  if (!doc.is_object()) Fail(where, "", "the table must be one JSON object of texts by key");
  auto table = std::make_shared<StringTable>();
  table->tag_ = std::move(tag);
  for (const auto& [key, value] : doc.items()) {
    if (key.empty()) Fail(where, key, "a key must not be empty");
    // Skipped before its value is looked at, so a note may hold any JSON. The empty check above
    // has to come first, as front() needs a character.
    if (key.front() == '@') continue;
    Entry entry;
    if (value.is_string()) {
      // A plain text takes the Other slot, so Get and the fallback in Plural read both kinds of
      // entry the same way.
      entry.forms[static_cast<size_t>(PluralCategory::Other)] = value.get<std::string>();
      entry.present = 1u << static_cast<unsigned>(PluralCategory::Other);
    } else if (value.is_object()) {
      entry.plural = true;
      for (const auto& [name, form] : value.items()) {
        const std::optional<PluralCategory> category = PluralCategoryFromName(name);
        if (!category)
          Fail(where, key, "\"" + name + "\" is not a plural category (zero, one, two, few, many, other)");
        if (!form.is_string()) Fail(where, key + "." + name, "a plural form must be a text");
        entry.forms[static_cast<size_t>(*category)] = form.get<std::string>();
        entry.present |= static_cast<uint8_t>(1u << static_cast<unsigned>(*category));
      }
      // Get reads this form without checking present, and Plural falls back to it, so a table
      // without it is refused here.
      if (!(entry.present & (1u << static_cast<unsigned>(PluralCategory::Other))))
        Fail(where, key, "a text with plural forms must have \"other\"");
    } else {
      Fail(where, key, "a value must be a text or an object of plural forms");
    }
    table->entries_.emplace(key, std::move(entry));
  }
  return table;
}

std::shared_ptr<const StringTable> StringTable::Load(const std::filesystem::path& file, std::string tag) {
  std::string text, problem;
  if (!ReadBoundedFile(file.string(), kMaxTableBytes, text, problem)) Fail(file.string(), "", problem);
  return Parse(text, std::move(tag), file.string());
}

std::shared_ptr<const StringTable> StringTable::Shared(const std::filesystem::path& folder,
                                                       std::string_view tag) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::shared_ptr<const StringTable>> tables;
  const std::filesystem::path file = folder / (std::string(tag) + ".json");
  // Held through the load as well, so threads asking for the same new table read its file once and
  // the others wait.
  std::lock_guard lock(mutex);
  std::shared_ptr<const StringTable>& table = tables[file];
  // A table that failed stays unread, so the next ask reads it again.
  if (!table) table = Load(file, std::string(tag));
  return table;
}

const StringTable::Entry* StringTable::Find(std::string_view key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void FormatText(std::string& out, std::string_view pattern, std::initializer_list<TextArg> args) {
  FormatText(out, pattern, std::span<const TextArg>(args.begin(), args.size()));
}

void FormatText(std::string& out, std::string_view pattern, std::span<const TextArg> args) {
  // Cleared before pattern is read, so neither pattern nor a value may point into out.
  out.clear();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // Doubled braces are taken before placeholders: "{{name}}" comes out as "{name}" and is not
    // looked up.
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      const size_t close = pattern.find('}', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view name = pattern.substr(i + 1, close - i - 1);
        const TextArg* arg = nullptr;
        for (const TextArg& a : args)
          if (a.name == name) {
            arg = &a;
            break;
          }
        if (arg) {
          out += arg->value;
          // The loop's own step then passes the closing brace. The value is not scanned again, so
          // braces in it stay as they are.
          i = close;
          continue;
        }
      }
    }
    // An unknown or unclosed placeholder loses nothing: its "{" is copied here and the following
    // characters are scanned as ordinary text.
    out += c;
  }
}

void Strings::SetEnglish(std::shared_ptr<const StringTable> english) {
  english_ = std::move(english);
  ++generation_;
}

void Strings::SetLanguage(std::shared_ptr<const StringTable> table) {
  // English's own table is stored as null, so Find does not search it twice.
  chosen_ = table == english_ ? nullptr : std::move(table);
  ++generation_;
}

bool Strings::Choose(std::string_view tag, std::string& error) {
  // Checked before the tag becomes part of a file name in StringTable::Shared.
  if (!IsLanguageTag(tag)) {
    error = "the game has no texts in \"" + std::string(tag) + "\"";
    SetLanguage(nullptr);
    return false;
  }
  if (tag == kFallbackLanguage) {
    SetLanguage(nullptr);
    return true;
  }
  try {
    // If Shared throws, SetLanguage has not run yet, and the handler below drops the earlier
    // language too.
    SetLanguage(StringTable::Shared(folder_, tag));
    return true;
  } catch (const StringTableError& e) {
    error = e.what();
    SetLanguage(nullptr);
    return false;
  }
}

std::string_view Strings::Language() const {
  return chosen_ ? std::string_view(chosen_->Tag()) : kFallbackLanguage;
}

const StringTable::Entry* Strings::Find(std::string_view key, const StringTable*& from) const {
  for (const StringTable* table : {chosen_.get(), english_.get()}) {
    if (!table) continue;
    if (const StringTable::Entry* e = table->Find(key)) {
      from = table;
      return e;
    }
  }
  return nullptr;
}

std::string_view Strings::Get(std::string_view key) const {
  const StringTable* from = nullptr;
  const StringTable::Entry* e = Find(key, from);
  // The view points into the table or, for a missing key, into the caller's own key, so it lasts
  // no longer than whichever it came from.
  return e ? std::string_view(e->forms[static_cast<size_t>(PluralCategory::Other)]) : key;
}

bool Strings::Has(std::string_view key) const {
  const StringTable* from = nullptr;
  return Find(key, from) != nullptr;
}

std::string_view Strings::Plural(std::string_view key, int64_t n) const {
  const StringTable* from = nullptr;
  const StringTable::Entry* e = Find(key, from);
  if (!e) return key;
  // The rules of the table the text came from: English's forms when the
  // chosen language lacks the key.
  const uint64_t count = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  // The sign is dropped by unsigned negation, which also holds for the lowest int64_t: -3 picks
  // the form for 3.
  const auto category = static_cast<size_t>(CardinalCategory(from->Tag(), count));
  // The bit tells a form the table gave from an unset slot, which would otherwise show as an empty
  // text.
  if (e->present & (1u << category)) return e->forms[category];
  return e->forms[static_cast<size_t>(PluralCategory::Other)];
}

void Strings::Format(std::string& out, std::string_view key, std::initializer_list<TextArg> args) const {
  FormatText(out, Get(key), args);
}

void Strings::FormatCount(std::string& out, std::string_view key, int64_t n,
                          std::initializer_list<TextArg> args) const {
  std::array<char, 48> digits{};
  size_t length = 0;
  {
    // Small enough for the string's own buffer: no allocation.
    std::string grouped;
    // Grouped for the chosen language even when the text itself falls back to English.
    engine::AppendNumber(grouped, Language(), n);
    // Copied out because grouped ends with this block, while the count view is used until
    // FormatText returns. copy adds no terminator, so length is kept.
    length = grouped.copy(digits.data(), digits.size());
  }
  const std::string_view count(digits.data(), length);
  // The count first, so a caller's own {count} loses to it.
  std::array<TextArg, 8> all{};
  // One of the eight slots goes to the count; arguments after the seventh are left out.
  size_t used = 0;
  all[used++] = {"count", count};
  for (const TextArg& a : args)
    if (used < all.size()) all[used++] = a;
  FormatText(out, Plural(key, n), std::span<const TextArg>(all.data(), used));
}

std::string TextOf(std::string_view key) { return std::string(Runtime::Get().GetStrings().Get(key)); }

// The engine:: qualifier is needed, since inside the class the plain name finds this member
// instead of the free function.
void Strings::AppendNumber(std::string& out, int64_t n) const { engine::AppendNumber(out, Language(), n); }

}  // namespace engine
